#include "platform/widgets/NumericEdit.h"

#include "platform/text/NumberFormat.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPalette>

#include <cmath>
#include <limits>

namespace stumpex {

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, &NumericEdit::OnTextEdited);
    ShowFormatted();
}

void NumericEdit::SetDisplayFormat(const QString& pattern)
{
    FFormat = pattern;
    FDecimals = FIntegersOnly ? 0 : PatternDecimals(pattern);
    FValue = RoundToDecimals(FValue, FDecimals);
    FFocused && !isReadOnly() ? ShowPlain() : ShowFormatted();
}

void NumericEdit::SetIntegersOnly(bool value)
{
    FIntegersOnly = value;
    SetDisplayFormat(FFormat);
}

void NumericEdit::SetRange(double minimum, double maximum)
{
    FHasRange = true;
    FMinimum = minimum;
    FMaximum = maximum;
}

void NumericEdit::ClearRange()
{
    FHasRange = false;
}

void NumericEdit::SetResultBox()
{
    setReadOnly(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Text, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    setAutoFillBackground(true);
}

void NumericEdit::SetValue(double value)
{
    FEditing = false;
    FValue = RoundToDecimals(value, FDecimals);
    FFocused && !isReadOnly() ? ShowPlain() : ShowFormatted();
    emit ValueChanged();
}

void NumericEdit::SetMoney(Money value)
{
    SetValue(static_cast<double>(value.ToReal()));
}

double NumericEdit::Value() const
{
    return FValue;
}

std::int32_t NumericEdit::IntValue() const
{
    const double rounded = std::round(FValue);
    if (!(rounded > std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (rounded >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

std::optional<Money> NumericEdit::MoneyValue() const
{
    // The held value has at most the box's decimals; its decimal digits at four places are the
    // units of money, read as an integer so no binary fraction creeps in.
    if (!std::isfinite(FValue))
        return std::nullopt;
    QString digits = FormatFixed(static_cast<long double>(FValue), 4, QLocale::c());
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    digits.remove(u'.');
    bool ok = false;
    const qint64 units = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Money::FromUnits(negative ? -units : units);
}

void NumericEdit::Commit()
{
    if (isReadOnly())
        return;
    if (FEditing) {
        const std::optional<double> typed = ParseTyped(text());
        const double fallback = FHasRange ? FMinimum : 0.0;
        FValue = RoundToDecimals(typed ? Limited(*typed) : fallback, FDecimals);
        FEditing = false;
        emit ValueChanged();
    }
    FFocused ? ShowPlain() : ShowFormatted();
    emit Committed();
}

double NumericEdit::RoundToDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return 0.0;
    const QString text = FormatFixed(static_cast<long double>(value), decimals, QLocale::c());
    bool ok = false;
    const double rounded = text.toDouble(&ok);
    return ok ? rounded : value;
}

std::optional<double> NumericEdit::ParseTyped(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))
            continue;
        plain += c == u',' ? QChar(u'.') : c;
    }
    if (plain.count(u'.') > 1)
        return std::nullopt;
    const std::optional<double> value = ParseReal(plain, QLocale::c());
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

int NumericEdit::PatternDecimals(const QString& pattern)
{
    const QString first = pattern.section(u';', 0, 0);
    const qsizetype point = first.indexOf(u'.');
    if (point < 0)
        return 0;
    int decimals = 0;
    for (qsizetype i = point + 1; i < first.size() && (first[i] == u'0' || first[i] == u'#'); ++i)
        ++decimals;
    return decimals;
}

void NumericEdit::focusInEvent(QFocusEvent* event)
{
    FFocused = true;
    if (!isReadOnly() && !FEditing)
        ShowPlain();
    QLineEdit::focusInEvent(event);
    if (!isReadOnly() && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void NumericEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu takes the focus for a moment; the entry is not finished then.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    FFocused = false;
    if (!isReadOnly())
        Commit();
    ShowFormatted();
}

void NumericEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Enter finishes the entry as Tab does, without closing the dialog.
        Commit();
        selectAll();
        event->accept();
        return;
    }
    if (FIntegersOnly && (event->text() == QStringLiteral(",") || event->text() == QStringLiteral("."))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumericEdit::ShowFormatted()
{
    setText(FormatPattern(static_cast<long double>(FValue), FFormat));
}

void NumericEdit::ShowPlain()
{
    QString plain = FormatFixed(static_cast<long double>(FValue), FDecimals);
    const QChar separator = QLocale().decimalPoint().front();
    if (FDecimals > 0) {
        while (plain.endsWith(u'0'))
            plain.chop(1);
        if (plain.endsWith(separator))
            plain.chop(1);
    }
    setText(plain);
}

void NumericEdit::OnTextEdited(const QString& typed)
{
    FEditing = true;
    const std::optional<double> value = ParseTyped(typed);
    FValue = value ? RoundToDecimals(*value, FDecimals) : 0.0;
    emit ValueChanged();
}

double NumericEdit::Limited(double value) const
{
    if (!FHasRange)
        return value;
    if (value < FMinimum)
        return FMinimum;
    if (value > FMaximum)
        return FMaximum;
    return value;
}

} // namespace stumpex

/*
 * A right-aligned line edit that holds a double, FValue, and shows it in two ways: through the
 * display pattern while unfocused or read-only, and as plain digits with the locale's separator
 * while being edited. A validator refuses characters foreign to the box's kind of number and
 * reports the reason through EntryNote. Each accepted edit updates FValue at once. Commit runs on
 * Enter or when the box loses focus: it clamps the value to the range, rounds it to the pattern's
 * decimals and reports any value it puts in place of the entry through EntryChanged. FShowing
 * marks the box's own setText calls, so only user input is checked.
 */
#include "platform/widgets/NumericEdit.h"

#include "platform/text/NumberFormat.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPalette>
#include <QScopedValueRollback>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace stumpex {

// Lets into the box only what its kind of number is made of, as the user types or pastes. The
// texts the box shows itself (a formatted value with brackets and group separators) are let be.
class NumberKindValidator : public QValidator
{
public:
    explicit NumberKindValidator(NumericEdit* box) : QValidator(box), FBox(box) {}

    State validate(QString& input, int&) const override
    {
        // Text the box sets itself passes unchecked; an integers-only box allows no decimals
        // whatever its pattern.
        if (FBox->FShowing ||
            NumericEdit::IsNumberOfKind(input, FBox->FIntegersOnly ? 0 : FBox->FDecimals, FBox->NegativesAllowed()))
            return Acceptable;
        // Every refusal is reported, so a paste that fails is never dropped without a word.
        FBox->NoteRefused(input);
        return Invalid;
    }

private:
    NumericEdit* FBox;
};

namespace {

bool IsBlank(QChar c)
{
    // Besides ordinary spaces, the no-break and narrow no-break spaces count as blanks, since
    // locales use them as group separators.
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool IsBlankText(const QString& text)
{
    return std::all_of(text.begin(), text.end(), IsBlank);
}

} // namespace

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberKindValidator(this));
    connect(this, &QLineEdit::textEdited, this, &NumericEdit::OnTextEdited);
    ShowFormatted();
}

bool NumericEdit::IsNumberOfKind(const QString& text, int decimals, bool negatives)
{
    // Blanks are skipped anywhere and only ASCII digits count. A minus is allowed only before any
    // digit or separator and only once, so "-5" passes while "5-" and "--5" fail. An empty text, a
    // lone minus or a lone separator passes, so the user can type their way towards a number.
    bool digitOrSeparatorSeen = false;
    bool separatorSeen = false;
    for (QChar c : text) {
        if (IsBlank(c))
            continue;
        if (c.isDigit() && c.unicode() < 128) {
            digitOrSeparatorSeen = true;
        } else if (c == u'-') {
            if (!negatives || digitOrSeparatorSeen || text.count(u'-') > 1)
                return false;
        } else if (c == u',' || c == u'.') {
            if (decimals == 0 || separatorSeen)
                return false;
            separatorSeen = true;
            digitOrSeparatorSeen = true;
            continue;
        } else {
            return false;
        }
        // After the separator each digit uses up one of the allowed decimals: with 2, "1,25"
        // passes and "1,255" fails at its third digit.
        if (separatorSeen && c.isDigit() && --decimals < 0)
            return false;
    }
    return true;
}

namespace {

// Whether a text would be a number of the box's kind but for the digits after its separator.
bool OnlyTooManyDecimals(const QString& text, int decimals, bool negatives)
{
    // With the decimal limit lifted, a text that passes then fails only by its count of decimals.
    return decimals > 0 && NumericEdit::IsNumberOfKind(text, std::numeric_limits<int>::max(), negatives);
}

// "1 знака", "2 знаков", "4 знаков": a count of digits after "не больше".
QString NotMoreThanDigits(int count)
{
    // 1, 21 and 101 take the singular form; 11, 111, 2 and 4 take the other.
    const bool one = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral("%1 %2").arg(count).arg(one ? QStringLiteral("знака") : QStringLiteral("знаков"));
}

} // namespace

QString NumericEdit::Title() const
{
    // A label such as "Price:" gives the title "Price"; trailing colons and blanks are removed.
    QString title = accessibleName().trimmed();
    while (title.endsWith(u':'))
        title.chop(1);
    return title.trimmed();
}

void NumericEdit::NoteRefused(const QString& input)
{
    const int decimals = FIntegersOnly ? 0 : FDecimals;
    const QString where = Title().isEmpty() ? QStringLiteral("Здесь") : QStringLiteral("В поле «%1»").arg(Title());
    if (OnlyTooManyDecimals(input, decimals, NegativesAllowed())) {
        emit EntryNote(QStringLiteral("%1 не больше %2 после запятой: лишние не вставлены.")
                           .arg(where, NotMoreThanDigits(decimals)));
        return;
    }
    QString what = QStringLiteral("только цифры");
    if (decimals > 0 && NegativesAllowed())
        what += QStringLiteral(", одну запятую и минус в начале");
    else if (decimals > 0)
        what += QStringLiteral(" и одну запятую");
    else if (NegativesAllowed())
        what += QStringLiteral(" и минус в начале");
    emit EntryNote(QStringLiteral("%1 можно ввести %2.").arg(where, what));
}

void NumericEdit::SetDisplayFormat(const QString& pattern)
{
    FFormat = pattern;
    // The held value is rounded again to the new decimals, so it never keeps more digits than the
    // box can show.
    FDecimals = FIntegersOnly ? 0 : PatternDecimals(pattern);
    FValue = RoundToDecimals(FValue, FDecimals);
    FFocused && !isReadOnly() ? ShowPlain() : ShowFormatted();
}

void NumericEdit::SetIntegersOnly(bool value)
{
    FIntegersOnly = value;
    // Running SetDisplayFormat again works out the decimals anew: 0 while integers only, otherwise
    // the pattern's.
    SetDisplayFormat(FFormat);
}

void NumericEdit::SetRange(double minimum, double maximum)
{
    // The range takes effect only when an entry is committed; the value already held is left as it
    // is.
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
    // The tool-tip colours mark the box as a read-only result.
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Text, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    setAutoFillBackground(true);
}

void NumericEdit::SetValue(double value)
{
    // A value set by the program ends any entry in progress, so a later Commit does not read the
    // typed text over it.
    FEditing = false;
    FValue = RoundToDecimals(value, FDecimals);
    FFocused && !isReadOnly() ? ShowPlain() : ShowFormatted();
    emit ValueChanged();
}

void NumericEdit::SetMoney(Money value)
{
    // Rounded by the money's own decimal digits, as the report prints it: 30.1450 shows 30,15, not
    // what the nearest binary fraction (30.14499...) would round to. A half goes away from zero
    // whatever the digits before it.
    const QString digits = FormatFixed(value, std::clamp(FDecimals, 0, 4), QLocale::c());
    bool ok = false;
    const double rounded = digits.toDouble(&ok);
    // If the formatted digits do not read back as a number, the money's real value is used
    // unrounded.
    SetValue(ok ? rounded : static_cast<double>(value.ToReal()));
}

double NumericEdit::Value() const
{
    return FValue;
}

std::int32_t NumericEdit::IntValue() const
{
    const double rounded = std::round(FValue);
    // Written as a negated comparison so that a NaN also gives the minimum; 3e9 gives the maximum.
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
    // 30.15 becomes "30.1500" and then 301500 units; -0.5 becomes "-0.5000", loses its sign and
    // point to give "05000", and ends as -5000 units.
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
        const QString typedText = text();
        const std::optional<double> typed = ParseTyped(typedText);
        // A text that reads as no number falls back to the range's minimum, or to 0 without a
        // range.
        const double fallback = FHasRange ? FMinimum : 0.0;
        FValue = RoundToDecimals(typed ? Limited(*typed) : fallback, FDecimals);
        FEditing = false;
        // What the box puts in place of the entry is said, never done in silence.
        const auto shown = [this](double value) { return FormatPattern(static_cast<long double>(value), FFormat); };
        const QString where = Title().isEmpty() ? QStringLiteral("Здесь") : QStringLiteral("В поле «%1»").arg(Title());
        QString note;
        // Blank text counts as emptied. With FEmptyKeeps set, the value from before the entry
        // began comes back; FValueBefore was taken at the entry's first keystroke.
        const bool emptied = !typed && IsBlankText(typedText);
        if (emptied && FEmptyKeeps) {
            FValue = FValueBefore;
            note = QStringLiteral("%1 пусто: оставлено %2.").arg(where, shown(FValue));
        } else if (emptied) {
            note = QStringLiteral("%1 пусто: поставлено %2.").arg(where, shown(FValue));
        } else if (!typed) {
            note = QStringLiteral("%1 нет числа: поставлено %2.").arg(where, shown(FValue));
        } else if (FHasRange && *typed > FMaximum) {
            note = QStringLiteral("%1 не больше %2: поставлено %2 вместо %3.")
                       .arg(where, shown(FMaximum), shown(*typed));
        } else if (FHasRange && *typed < FMinimum) {
            note = QStringLiteral("%1 не меньше %2: поставлено %2 вместо %3.")
                       .arg(where, shown(FMinimum), shown(*typed));
        }
        // ValueChanged always follows a commit; then exactly one of EntryChanged with its note or
        // EntryAccepted is emitted.
        emit ValueChanged();
        if (!note.isEmpty())
            emit EntryChanged(note);
        else
            emit EntryAccepted();
    }
    FFocused ? ShowPlain() : ShowFormatted();
    emit Committed();
}

double NumericEdit::RoundToDecimals(double value, int decimals)
{
    // A value that is not finite becomes 0. Rounding goes through decimal text rather than
    // arithmetic on the binary value, and a text that does not read back leaves the value as it
    // was.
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
        // Blanks are dropped and a comma turns into a point, so "1 234,5" reads as 1234.5, while
        // "1,2.3" holds two points and gives nothing.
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
    // Only the part before the first ';' counts, and its decimals are the run of '0' and '#' after
    // the point: "#,##0.00;(#,##0.00)" gives 2, and a pattern without a point gives 0.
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
    // Focus coming back from a context menu keeps the user's selection instead of selecting all.
    if (!isReadOnly() && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void NumericEdit::focusOutEvent(QFocusEvent* event)
{
    // A focus loss for any other reason ends the entry: the value is committed and then shown
    // formatted, also on a read-only box.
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
        // Enter finishes the entry as Tab does; it closes the dialog only where the box lets it on.
        Commit();
        selectAll();
        // An ignored event goes on to the parent, where a dialog's default button can take it; an
        // accepted one stops here.
        if (FEnterPassesOn) {
            event->ignore();
            return;
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumericEdit::ShowText(const QString& text)
{
    // setText never emits textEdited, so the box's own texts do not start an entry; the rollback
    // clears FShowing again however setText returns.
    QScopedValueRollback showing(FShowing, true);
    setText(text);
}

void NumericEdit::ShowFormatted()
{
    ShowText(FormatPattern(static_cast<long double>(FValue), FFormat));
}

void NumericEdit::ShowPlain()
{
    // This uses the user's locale rather than the C locale, so the separator is the one they type.
    // Trailing zeros and a bare separator are dropped only when there are decimals: with 2
    // decimals 12.50 shows "12,5" in a comma locale and 12.00 shows "12", while an integer box
    // keeps "100".
    QString plain = FormatFixed(static_cast<long double>(FValue), FDecimals);
    const QChar separator = QLocale().decimalPoint().front();
    if (FDecimals > 0) {
        while (plain.endsWith(u'0'))
            plain.chop(1);
        if (plain.endsWith(separator))
            plain.chop(1);
    }
    ShowText(plain);
}

void NumericEdit::OnTextEdited(const QString& typed)
{
    // The value before the entry is taken only at its first edit, so restoring an emptied box goes
    // back past every keystroke of the entry.
    if (!FEditing)
        FValueBefore = FValue;
    FEditing = true;
    const std::optional<double> value = ParseTyped(typed);
    // An emptied box that keeps its value reads as that value while it is empty.
    const double none = FEmptyKeeps && IsBlankText(typed) ? FValueBefore : 0.0;
    // A text that is not yet a number, such as "-" or ",", reads as 0 until more is typed, or as
    // the earlier value while an emptied box keeps it.
    FValue = value ? RoundToDecimals(*value, FDecimals) : none;
    emit ValueChanged();
}

double NumericEdit::Limited(double value) const
{
    // Clamps into the range: with a range of 1 to 10, 0 gives 1 and 12 gives 10.
    if (!FHasRange)
        return value;
    if (value < FMinimum)
        return FMinimum;
    if (value > FMaximum)
        return FMaximum;
    return value;
}

} // namespace stumpex

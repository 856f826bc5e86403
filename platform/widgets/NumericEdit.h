#pragma once

#include "platform/values/Money.h"

#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <optional>

namespace stumpex {

// The numeric entry box of every dialog. While it does not have the focus it shows its value by
// a display pattern of the formatting module (",0.###;(,0)"); while it has the focus it shows a
// plain number to edit. Both "," and "." are taken as the decimal separator when typing.
//
// The value is held as the pattern shows it: a value put in, or typed, is rounded to the
// pattern's decimals (half away from zero, as the formatter rounds), so reading the box gives
// exactly what the user sees. An enforced range is applied when the focus leaves (or Enter is
// pressed): a value outside goes to the nearer limit, a text that is not a number to the
// minimum (0 without a range). An emptied box takes 0, or where 0 makes no sense (see
// SetEmptyKeepsValue) keeps the value it had; either way it says so.
//
// The box takes only the characters of its kind as they are typed or pasted: digits, one decimal
// separator where it has decimals and no more digits after it than the box's decimals, a minus in
// front only where negatives are allowed. What it
// refuses, and a value it brings to a limit, is said for the dialog's status line;
// the field is named there by the box's accessible name (the text of its label). EntryNote says
// what was refused as typed, EntryChanged what replaced an entry as it ended.
class NumericEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit NumericEdit(QWidget* parent = nullptr);

    // The display pattern; its first section's decimals are the decimals the box holds.
    void SetDisplayFormat(const QString& pattern);
    const QString& DisplayFormat() const { return FFormat; }
    int Decimals() const { return FDecimals; }

    // Whole numbers only: typing a decimal separator is refused, the value has no decimals.
    void SetIntegersOnly(bool value);
    bool IntegersOnly() const { return FIntegersOnly; }

    // The enforced range; without one any value is kept.
    void SetRange(double minimum, double maximum);
    void ClearRange();
    bool HasRange() const { return FHasRange; }
    double Minimum() const { return FMinimum; }
    double Maximum() const { return FMaximum; }

    // Whether a minus may be typed; on at first. A range that starts at 0 or above allows none.
    void SetNegativesAllowed(bool allowed) { FNegatives = allowed; }
    bool NegativesAllowed() const { return FNegatives && (!FHasRange || FMinimum < 0); }

    // An emptied box keeps the value it had before the entry instead of taking 0 (a coefficient,
    // where 0 would make every figure 0).
    void SetEmptyKeepsValue(bool value) { FEmptyKeeps = value; }
    bool EmptyKeepsValue() const { return FEmptyKeeps; }

    // Enter, once the entry is taken, goes on to the dialog (which presses its default button)
    // instead of only finishing the entry.
    void SetEnterPassesOn(bool value) { FEnterPassesOn = value; }

    // A box whose value the program shows: read-only, with a tooltip-coloured background.
    void SetResultBox();

    // Rounds the value to the box's decimals (the range is not applied: the program's own values
    // are shown as they are) and shows it.
    void SetValue(double value);
    void SetMoney(Money value);
    // The held value; while the user is typing, the typed number rounded as it would be held
    // (a text that is not a number reads as 0 until it is committed).
    double Value() const;
    // The value as a whole number (saturated to 32 bits).
    std::int32_t IntValue() const;
    // The held value as money, from its decimal digits (value × 10,000 exactly, never through
    // sums of doubles); empty when the value is beyond the range of money.
    std::optional<Money> MoneyValue() const;

    // Applies the range to what was typed, holds the result and shows it; runs when the focus
    // leaves and on Enter. Emits Committed.
    void Commit();

    // Rounds a value to a count of decimals as the formatting module does.
    static double RoundToDecimals(double value, int decimals);
    // Reads a typed number: blanks and thousands separators ignored, "," or "." as separator.
    static std::optional<double> ParseTyped(const QString& text);
    // The decimals of the first section of a display pattern.
    static int PatternDecimals(const QString& pattern);
    // Whether a text is (the start of) a number a box of this kind takes: digits and blanks, at most
    // one decimal separator ("," or ".") when it has decimals and at most `decimals` digits after
    // it, a minus in front when negatives are allowed.
    static bool IsNumberOfKind(const QString& text, int decimals, bool negatives);

signals:
    // The value changed: typed, put in by the program or committed.
    void ValueChanged();
    // The user finished an entry (focus left or Enter): the moment to recalculate.
    void Committed();
    // A key or a paste was refused; nothing changed, the text says what.
    void EntryNote(const QString& note);
    // The entry was replaced as it ended (brought to a limit, or no number at all); the text says
    // by what.
    void EntryChanged(const QString& note);
    // An entry ended and was taken as typed.
    void EntryAccepted();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class NumberKindValidator;

    void ShowFormatted();
    void ShowPlain();
    void ShowText(const QString& text);
    // A key or a paste put in what the box does not take.
    void NoteRefused(const QString& input);
    QString Title() const;
    void OnTextEdited(const QString& text);
    double Limited(double value) const;

    QString FFormat = QStringLiteral("0.##");
    int FDecimals = 2;
    bool FIntegersOnly = false;
    bool FHasRange = false;
    bool FNegatives = true;
    bool FEmptyKeeps = false;
    bool FEnterPassesOn = false;
    double FValueBefore = 0.0; // the value when the entry began
    bool FShowing = false; // the box itself puts a text in: not the user's
    double FMinimum = 0.0;
    double FMaximum = 0.0;
    double FValue = 0.0;
    bool FEditing = false; // the text is the user's, not yet committed
    bool FFocused = false; // shows the plain number
};

} // namespace stumpex

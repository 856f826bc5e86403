/*
 * Tests NumericEdit, a line edit that holds a number. Typed text becomes a value when the box is
 * left, rounded to the decimals of the display format and held inside the range. Values put in by
 * the program are rounded the same way and read back as exact Money. Enter and Leave send focus
 * events straight to the box. With the focus the box shows a plain number; without it, the
 * formatted text. TypedCase rows drive one parameterised test through the same enter, select, type
 * and leave steps. Further tests cover commit on Return, the read-only result box, PatternDecimals
 * and the EntryNote and EntryChanged messages.
 */
#include "platform/widgets/NumericEdit.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using stumpex::Money;
using stumpex::NumericEdit;
using namespace Qt::StringLiterals;

namespace {

// The expected texts use U+00A0 between digit groups, so 100000 in ",0.0###" is expected as "100",
// NBSP, "000,0".
const QChar Nbsp(0x00A0); // the Russian thousands separator

// Sends the focus-out event straight to the box with a Tab reason, so no window has to be shown or
// active.
void Leave(NumericEdit& box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &out);
}

void Enter(NumericEdit& box)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &in);
}

// One row: the display pattern, the integers-only flag, whether to set the range minimum..maximum,
// the keys typed, and the value and text expected after leaving.
struct TypedCase
{
    const char* name;
    QString pattern;
    bool integers;
    bool ranged;
    double minimum;
    double maximum;
    QString typed;
    double held;
    QString shown;
};

class NumericEditTyping : public ::testing::TestWithParam<TypedCase>
{
};

} // namespace

TEST_P(NumericEditTyping, LeavingTheBoxHoldsTheRoundedLimitedValue)
{
    const TypedCase& c = GetParam();
    NumericEdit box;
    box.SetIntegersOnly(c.integers);
    box.SetDisplayFormat(c.pattern);
    if (c.ranged)
        box.SetRange(c.minimum, c.maximum);
    // Entering first puts the box in its editing form. selectAll makes the typed keys replace the
    // text that is there.
    Enter(box);
    box.selectAll();
    QTest::keyClicks(&box, c.typed);
    Leave(box);
    EXPECT_DOUBLE_EQ(box.Value(), c.held) << c.name;
    EXPECT_EQ(box.text(), c.shown) << c.name;
}

// Examples: "0,125" in two decimals has its 5 refused, so 0.12 is held, not 0.13. "1,5" in a
// whole-number box loses the comma and becomes 15. "1,2.3" keeps only the first separator and
// becomes 1,23. Test names are "case" plus the index, because the descriptive names contain
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericEditTyping,
    ::testing::Values(
        TypedCase{"volume above the range", u",0.0###;(,0)"_s, false, true, 0, 100000, u"200000"_s, 100000,
                  QStringLiteral("100") + Nbsp + QStringLiteral("000,0")},
        TypedCase{"age below the range", u",0;(,0)"_s, true, true, 1, 256, u"0"_s, 1, u"1"_s},
        TypedCase{"age above the range", u",0;(,0)"_s, true, true, 1, 256, u"300"_s, 256, u"256"_s},
        TypedCase{"discount above the range", u",0.0##;(,0)"_s, false, true, 0, 49.9, u"60"_s, 49.9,
                  u"49,9"_s},
        TypedCase{"an emptied ranged box", u",0;(,0)"_s, true, true, 1, 256, u"\b"_s, 1, u"1"_s},
        TypedCase{"letters are refused as typed", u",0.###;(,0)"_s, false, false, 0, 0, u"x1y"_s, 1, u"1"_s},
        TypedCase{"empty text without a range", u",0.###;(,0)"_s, false, false, 0, 0, u""_s, 0, u"0"_s},
        TypedCase{"comma as separator", u",0.00;(,0)"_s, false, false, 0, 0, u"1234,56"_s, 1234.56,
                  QStringLiteral("1") + Nbsp + QStringLiteral("234,56")},
        TypedCase{"digits past the decimals are refused as typed", u",0.00;(,0)"_s, false, false, 0, 0,
                  u"1234,5678"_s, 1234.56, QStringLiteral("1") + Nbsp + QStringLiteral("234,56")},
        TypedCase{"point as separator", u",0.###;(,0)"_s, false, false, 0, 0, u"2.5"_s, 2.5, u"2,5"_s},
        TypedCase{"a third decimal is not rounded in", u",0.00;(,0)"_s, false, false, 0, 0, u"0,125"_s, 0.12,
                  u"0,12"_s},
        TypedCase{"negative shown in brackets", u",0.###;(,0)"_s, false, false, 0, 0, u"-7"_s, -7, u"(7)"_s},
        TypedCase{"whole box refuses the separator", u"0;(0)"_s, true, false, 0, 0, u"1,5"_s, 15, u"15"_s},
        TypedCase{"a second separator is refused as typed", u",0.###;(,0)"_s, false, true, 0, 5, u"1,2.3"_s, 1.23,
                  u"1,23"_s}),
    [](const ::testing::TestParamInfo<TypedCase>& param) { return "case" + std::to_string(param.index); });

TEST(NumericEdit, ValuePutInIsHeldAsTheFormatShowsItAndReadsBackAsExactMoney)
{
    NumericEdit box;
    box.SetDisplayFormat(u",0.00;(,0)"_s);
    // 1234.5678 rounds to 1234.57 by the two decimals. The Units value 12345700 shows that Money
    // counts ten-thousandths.
    box.SetValue(1234.5678);
    EXPECT_DOUBLE_EQ(box.Value(), 1234.57);
    EXPECT_EQ(box.text(), QStringLiteral("1") + Nbsp + QStringLiteral("234,57"));
    ASSERT_TRUE(box.MoneyValue().has_value());
    EXPECT_EQ(box.MoneyValue()->Units(), 12345700);

    // Twelve whole digits and two decimals still come back to the last unit.
    box.SetValue(123456789012.34);
    ASSERT_TRUE(box.MoneyValue().has_value());
    EXPECT_EQ(box.MoneyValue()->Units(), 1234567890123400);

    // The amount is given directly in units, so it reads back as 2900 rather than through the
    // inexact double.
    box.SetMoney(Money::FromUnits(2900)); // 0.29, which as a double is 0.28999...
    EXPECT_EQ(box.MoneyValue()->Units(), 2900);
}

// Money put into a box of two decimals is rounded by its own digits, as the report prints it: a
// half kopeck goes away from zero, whatever binary fraction the amount would be as a double.
TEST(NumericEdit, MoneyEndingInHalfAKopeckRoundsAwayFromZeroWhateverItsBinaryFraction)
{
    NumericEdit box;
    box.SetDisplayFormat(u",0.00;(,0)"_s);
    // Each pair is in ten-thousandths: 101250 is 10.1250 and rounds to 10.13, which is 101300.
    // -1450 goes to -1500, away from zero. 301449 is 30.1449 and rounds down to 301400.
    const struct
    {
        std::int64_t units;
        std::int64_t shown; // units after rounding to kopecks
    } cases[] = {
        {101250, 101300}, {915750, 915800}, {4550, 4600}, {1450, 1500},
        {301450, 301500}, {10050, 10100},   {-1450, -1500}, {301449, 301400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        box.SetMoney(Money::FromUnits(c.units));
        ASSERT_TRUE(box.MoneyValue().has_value());
        EXPECT_EQ(box.MoneyValue()->Units(), c.shown);
    }
}

TEST(NumericEdit, MoneyBeyondItsRangeIsReportedNotCapped)
{
    NumericEdit box;
    box.SetDisplayFormat(u",0.00;(,0)"_s);
    // 1e15 × 10000 lies beyond a 64-bit count of units, so MoneyValue is empty rather than capped.
    box.SetValue(1e15);
    EXPECT_FALSE(box.MoneyValue().has_value());
    box.SetValue(-1e15);
    EXPECT_FALSE(box.MoneyValue().has_value());
    // 922337203685478 × 10000 exceeds the int64 maximum of 9223372036854775807. 92233720368547 ×
    // 10000 = 922337203685470000 fits.
    box.SetValue(922337203685478.0);
    EXPECT_FALSE(box.MoneyValue().has_value()) << "one rouble above the largest money";
    box.SetValue(92233720368547.0);
    ASSERT_TRUE(box.MoneyValue().has_value());
    EXPECT_EQ(box.MoneyValue()->Units(), 922337203685470000);
}

TEST(NumericEdit, WithTheFocusItShowsAPlainNumberAndWhileTypingReadsTheTypedValue)
{
    NumericEdit box;
    box.SetDisplayFormat(u",0.0000;(,0)"_s);
    box.SetValue(12345.5);
    // With the focus the text drops the grouping and the trailing zeros of ",0.0000", giving
    // "12345,5".
    Enter(box);
    EXPECT_EQ(box.text(), u"12345,5"_s);
    box.SetValue(3);
    EXPECT_EQ(box.text(), u"3"_s);

    QSignalSpy changed(&box, &NumericEdit::ValueChanged);
    box.selectAll();
    QTest::keyClicks(&box, u"2,1234"_s);
    // Six keys are typed, so there should be at least six ValueChanged signals. Value already
    // reads 2.1234 before the box is left.
    EXPECT_GE(changed.count(), 6);
    EXPECT_DOUBLE_EQ(box.Value(), 2.1234);
    Leave(box);
    EXPECT_EQ(box.text(), u"2,1234"_s);
}

TEST(NumericEdit, EnterCommitsLikeTabAndDoesNotCloseTheDialog)
{
    QDialog dialog;
    auto* box = new NumericEdit(&dialog);
    box->SetIntegersOnly(true);
    box->SetDisplayFormat(u",0;(,0)"_s);
    box->SetRange(1, 256);
    auto* ok = new QPushButton(u"OK"_s, &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(box);
    layout->addWidget(ok);
    dialog.show();
    Enter(*box);

    QSignalSpy committed(box, &NumericEdit::Committed);
    box->selectAll();
    QTest::keyClicks(box, u"300"_s);
    // Return commits once and caps 300 at 256. The dialog stays visible with result Rejected, so
    // the default OK button was not pressed.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(committed.count(), 1);
    EXPECT_EQ(box->IntValue(), 256);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(NumericEdit, ResultBoxIsReadOnlyOnATooltipBackgroundAndIgnoresTheRange)
{
    NumericEdit box;
    box.SetDisplayFormat(u",0.###;(,0)"_s);
    box.SetRange(0, 10);
    // Made a result box after SetRange, so 25.5 above the maximum of 10 is still held as is.
    box.SetResultBox();
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_EQ(box.palette().color(QPalette::Base), box.palette().color(QPalette::ToolTipBase));
    box.SetValue(25.5);
    Enter(box);
    EXPECT_EQ(box.text(), u"25,5"_s) << "a result box keeps its display format with the focus";
    Leave(box);
    EXPECT_DOUBLE_EQ(box.Value(), 25.5);
}

TEST(NumericEdit, PatternDecimals)
{
    // Counts the 0 and # after the point in the first section: ",0.0##" gives 3, and "0;(0)" with
    // no point gives 0.
    EXPECT_EQ(NumericEdit::PatternDecimals(u",0.###;(,0)"_s), 3);
    EXPECT_EQ(NumericEdit::PatternDecimals(u"0;(0)"_s), 0);
    EXPECT_EQ(NumericEdit::PatternDecimals(u",0.0000;(,0)"_s), 4);
    EXPECT_EQ(NumericEdit::PatternDecimals(u",0.0##;(,0)"_s), 3);
    EXPECT_EQ(NumericEdit::PatternDecimals(u"#,##0.00"_s), 2);
}

// What the box refuses, and a value it brings to a limit, is said naming the field; what the
// program puts in (brackets, group separators) is never refused.
TEST(NumericEdit, RefusalsAndLimitsAreSaidNamingTheField)
{
    NumericEdit age;
    // The notes quote the accessible name without its trailing colon, as «Возраст, лет».
    age.setAccessibleName(u"Возраст, лет:"_s);
    age.SetIntegersOnly(true);
    age.SetDisplayFormat(u",0;(,0)"_s);
    age.SetRange(1, 256);
    QSignalSpy notes(&age, &NumericEdit::EntryNote);
    QSignalSpy changes(&age, &NumericEdit::EntryChanged);
    Enter(age);
    age.selectAll();
    // 'a', ',' and '-' are each refused as typed, giving three notes. What remains is "300".
    QTest::keyClicks(&age, u"3a,0-0"_s);
    EXPECT_EQ(age.text(), u"300"_s);
    ASSERT_EQ(notes.count(), 3);
    EXPECT_EQ(notes.at(0).at(0).toString(), u"В поле «Возраст, лет» можно ввести только цифры."_s);
    // insert stands for a paste. It is refused whole, so not even the 1 is taken.
    age.insert(u"1x"_s); // a paste with a letter in it is refused whole
    EXPECT_EQ(age.text(), u"300"_s);
    // EntryChanged comes only when the box is left and a value is corrected.
    EXPECT_EQ(changes.count(), 0) << "nothing typed was changed yet";
    Leave(age);
    EXPECT_EQ(age.IntValue(), 256);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), u"В поле «Возраст, лет» не больше 256: поставлено 256 вместо 300."_s);

    changes.clear();
    Enter(age);
    age.selectAll();
    QTest::keyClicks(&age, u"0"_s);
    Leave(age);
    // 0 is raised to the minimum, 1, and said with both numbers.
    EXPECT_EQ(age.IntValue(), 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), u"В поле «Возраст, лет» не меньше 1: поставлено 1 вместо 0."_s);

    // Left without typing, nothing is said.
    notes.clear();
    changes.clear();
    Enter(age);
    // Entering and leaving without typing sends neither kind of message.
    Leave(age);
    EXPECT_EQ(notes.count() + changes.count(), 0);

    NumericEdit free;
    free.SetDisplayFormat(u",0.###;(,0)"_s);
    QSignalSpy freeNotes(&free, &NumericEdit::EntryNote);
    // The negative section "(,0)" has no decimals, so -12345.5 shows as (12 346). A value the
    // program sets is never refused, so there is no note.
    free.SetValue(-12345.5);
    EXPECT_EQ(free.text(), u"(12"_s + Nbsp + u"346)"_s) << "the negative section of the format has no decimals";
    EXPECT_EQ(freeNotes.count(), 0);
    Enter(free);
    free.selectAll();
    // Only 'e' is refused, giving one note. The point is taken as the separator, leaving "-1.53".
    QTest::keyClicks(&free, u"-1.5e3"_s);
    EXPECT_EQ(free.text(), u"-1.53"_s);
    ASSERT_EQ(freeNotes.count(), 1);
    EXPECT_EQ(freeNotes.at(0).at(0).toString(), u"Здесь можно ввести только цифры, одну запятую и минус в начале."_s);
    // Once negatives are not allowed, the leading minus is no longer taken.
    free.SetNegativesAllowed(false);
    free.selectAll();
    QTest::keyClicks(&free, u"-2"_s);
    EXPECT_EQ(free.text(), u"2"_s);
}

TEST(NumericEdit, DigitsPastTheDecimalsAreRefusedAsTypedOrPastedAndSaid)
{
    NumericEdit volume;
    volume.setAccessibleName(u"Крупная:"_s);
    volume.SetDisplayFormat(u",0.000;(,0)"_s);
    QSignalSpy notes(&volume, &NumericEdit::EntryNote);
    Enter(volume);
    volume.selectAll();
    // Three decimals: the 5 of "23,4175" is refused with one note.
    QTest::keyClicks(&volume, u"23,4175"_s);
    EXPECT_EQ(volume.text(), u"23,417"_s);
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), u"В поле «Крупная» не больше 3 знаков после запятой: лишние не вставлены."_s);
    volume.selectAll();
    // A paste with too many decimals is refused whole, giving a second note.
    volume.insert(u"1,23456"_s); // a paste is refused whole
    EXPECT_EQ(volume.text(), u"23,417"_s);
    EXPECT_EQ(notes.count(), 2);
    // Typing over a selected decimal is taken: the count stays.
    volume.setSelection(5, 1);
    QTest::keyClicks(&volume, u"8"_s);
    EXPECT_EQ(volume.text(), u"23,418"_s);
    Leave(volume);
    EXPECT_DOUBLE_EQ(volume.Value(), 23.418);

    // One decimal: "знака".
    NumericEdit one;
    // No accessible name here, so the note says "Здесь" instead of naming a field, and uses
    // "знака" for a count of one.
    one.SetDisplayFormat(u"0.0"_s);
    QSignalSpy oneNotes(&one, &NumericEdit::EntryNote);
    Enter(one);
    QTest::keyClicks(&one, u"1,25"_s);
    ASSERT_EQ(oneNotes.count(), 1);
    EXPECT_EQ(oneNotes.at(0).at(0).toString(), u"Здесь не больше 1 знака после запятой: лишние не вставлены."_s);

    // Values the program puts in are rounded to the format, not refused.
    volume.SetValue(23.4175);
    EXPECT_DOUBLE_EQ(volume.Value(), 23.418);
}

TEST(NumericEdit, AnEmptiedBoxTakesZeroOrKeepsItsValueAndSaysWhich)
{
    const struct
    {
        const char* name;
        bool keeps;
        double held;
        QString said;
    } cases[] = {
        {"a discount", false, 0, u"В поле «Скидка, %» пусто: поставлено 0,0."_s},
        {"a coefficient", true, 1.25, u"В поле «Скидка, %» пусто: оставлено 1,25."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NumericEdit box;
        box.setAccessibleName(u"Скидка, %:"_s);
        box.SetDisplayFormat(u",0.0##;(,0)"_s);
        box.SetRange(0, 10000);
        // Decides what the emptied box holds: 0 when false, or its current value 1.25 when true.
        // The EntryChanged text says which one.
        box.SetEmptyKeepsValue(c.keeps);
        box.SetValue(1.25);
        QSignalSpy changes(&box, &NumericEdit::EntryChanged);
        QSignalSpy accepted(&box, &NumericEdit::EntryAccepted);
        Enter(box);
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Backspace);
        EXPECT_DOUBLE_EQ(box.Value(), c.held) << "while it is empty";
        Leave(box);
        EXPECT_DOUBLE_EQ(box.Value(), c.held);
        ASSERT_EQ(changes.count(), 1);
        EXPECT_EQ(changes.at(0).at(0).toString(), c.said);
        // The emptied box sends no EntryAccepted. The typed 2,5 later sends exactly one, while
        // EntryChanged stays at one.
        EXPECT_EQ(accepted.count(), 0);

        // A number typed afterwards is taken as typed, and said to be.
        Enter(box);
        box.selectAll();
        QTest::keyClicks(&box, u"2,5"_s);
        Leave(box);
        EXPECT_DOUBLE_EQ(box.Value(), 2.5);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_EQ(accepted.count(), 1);
    }
}

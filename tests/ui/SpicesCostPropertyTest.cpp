#include "CutDialogTestSupport.h"

#include "model/CostItem.h"
#include "support/ShownText.h"
#include "ui/SpicesCostProperty.h"

#include <QLabel>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

class TimberCostDialogTest : public CutDialogsTest
{
protected:
    std::vector<NumericEdit*> Volumes() const
    {
        return {FDialog.VolumeBigEdit, FDialog.VolumeMedEdit, FDialog.VolumeSmlEdit,
                FDialog.VolumeFireWoodEdit, FDialog.VolumeCrownEdit};
    }
    std::vector<NumericEdit*> Rates() const
    {
        return {FDialog.TaxesBigEdit, FDialog.TaxesMedEdit, FDialog.TaxesSmlEdit, FDialog.TaxesFireWoodEdit,
                FDialog.TaxesCrownEdit};
    }
    std::vector<double> RateValues() const
    {
        std::vector<double> values;
        for (NumericEdit* box : Rates())
            values.push_back(box->Value());
        return values;
    }
    QString Status() const { return FDialog.LoadTaxesStatusL->text(); }

    TFormSpicesCostProperty FDialog;
};

// A rate table of our own: pine with two-decimal rates, spruce with a rate of three decimals,
// and a malformed entry for spruce in class 3.
const QByteArray TestTable = "[100100]\r\n1=12.34;5.6;7;0.5\r\n[100200]\r\n1=1.234;2;3;4\r\n3=12,5;x;1;1\r\n";

} // namespace

TEST_F(TimberCostDialogTest, NewCalculationOpensWithEveryBoxAtZero)
{
    TCostItem fresh;
    fresh.Volume().SetBig(7); // hidden while the calculation is not present
    FDialog.SetValues(fresh, u"Скидок и надбавок нет."_s, 100100, 1);
    for (NumericEdit* box : Volumes())
        EXPECT_EQ(box->Value(), 0.0);
    for (NumericEdit* box : Rates())
        EXPECT_EQ(box->Value(), 0.0);
    EXPECT_EQ(FDialog.CostEdit->MoneyValue(), Money::Zero());
    EXPECT_EQ(FDialog.InfoL->text(), u"Скидок и надбавок нет."_s);
    EXPECT_EQ(Status(), u"    "_s);
    EXPECT_TRUE(FDialog.CostEdit->isReadOnly());
    EXPECT_TRUE(FDialog.VolumeTimberEdit->isReadOnly());
    EXPECT_TRUE(FDialog.VolumeTotalEdit->isReadOnly());
}

TEST_F(TimberCostDialogTest, TypedVolumesAndRatesAreValuedAsTheUserTypes)
{
    struct Case
    {
        double coefficient;
        std::int64_t costUnits;
    };
    for (const Case c : {Case{1.0, 260 * 10000}, Case{0.8, 208 * 10000}}) {
        TCostItem cost;
        cost.SetTaxesCoef(c.coefficient);
        FDialog.SetValues(cost, {}, 100100, 1);
        TypeInto(FDialog.VolumeBigEdit, u"10"_s);
        TypeInto(FDialog.VolumeMedEdit, u"5"_s);
        TypeInto(FDialog.VolumeSmlEdit, u"2"_s);
        TypeInto(FDialog.TaxesBigEdit, u"20"_s);
        TypeInto(FDialog.TaxesMedEdit, u"10"_s);
        TypeInto(FDialog.TaxesSmlEdit, u"5"_s);
        EXPECT_EQ(FDialog.VolumeTimberEdit->Value(), 17.0);
        EXPECT_EQ(FDialog.VolumeTotalEdit->Value(), 17.0);
        ASSERT_TRUE(FDialog.CostEdit->MoneyValue());
        EXPECT_EQ(FDialog.CostEdit->MoneyValue()->Units(), c.costUnits) << "coefficient " << c.coefficient;
    }

    // While a key is being typed (before the box is left) the cost already follows.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(FDialog.VolumeFireWoodEdit, &in);
    FDialog.VolumeFireWoodEdit->selectAll();
    QTest::keyClicks(FDialog.VolumeFireWoodEdit, u"4"_s);
    EXPECT_EQ(FDialog.VolumeTotalEdit->Value(), 21.0);
    EXPECT_EQ(FDialog.VolumeTimberEdit->Value(), 17.0) << "firewood is no commercial timber";
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(FDialog.VolumeFireWoodEdit, &out);
    TypeInto(FDialog.VolumeCrownEdit, u"1,5"_s);
    EXPECT_EQ(FDialog.VolumeTotalEdit->Value(), 22.5);
    EXPECT_EQ(FDialog.VolumeTimberEdit->Value(), 17.0) << "neither is crown wood";
}

TEST_F(TimberCostDialogTest, GetValuesGivesVolumesAndRatesAndLeavesTheCoefficientAlone)
{
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100100, 1);
    TypeInto(FDialog.VolumeCrownEdit, u"200000"_s);
    TypeInto(FDialog.VolumeSmlEdit, u"1,23456"_s);
    TypeInto(FDialog.TaxesFireWoodEdit, u"3,456"_s);
    EXPECT_EQ(FDialog.VolumeCrownEdit->Value(), 100000.0);

    TCostItem target;
    target.SetHasValue(true);
    target.SetTaxesCoef(0.5);
    FDialog.GetValues(target);
    EXPECT_EQ(target.Volume().Crown(), 100000.0);
    // Digits past a box's decimals were refused as typed: nothing was rounded.
    EXPECT_EQ(target.Volume().Sml(), 1.2345);
    EXPECT_EQ(target.Taxes().FireWood().Units(), 34500);
    EXPECT_EQ(target.TaxesCoef(), 0.5);
}

TEST_F(TimberCostDialogTest, FetchingRatesTwiceCorrectsThenConfirms)
{
    UseRateTable(u"Test.txt"_s, TestTable);
    MessageScript noMessages;
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100100, 1);
    FDialog.GetTaxesBtn->click();
    EXPECT_EQ(Status(), u"Таксы: исправлено"_s);
    EXPECT_EQ(RateValues(), (std::vector<double>{12.34, 5.6, 7, 0.5, 0.5}))
        << "crown wood at the firewood rate";
    FDialog.GetTaxesBtn->click();
    EXPECT_EQ(Status(), u"Таксы: ОК"_s);

    // Rates typed that already are the table's are confirmed at once.
    TCostItem typed;
    typed.SetHasValue(true);
    typed.Taxes().SetBig(Money::FromUnits(123400));
    typed.Taxes().SetMed(Money::FromUnits(56000));
    typed.Taxes().SetSml(Money::FromUnits(70000));
    typed.Taxes().SetFireWood(Money::FromUnits(5000));
    typed.Taxes().SetCrown(Money::FromUnits(5000));
    TFormSpicesCostProperty other;
    other.SetValues(typed, {}, 100100, 1);
    other.GetTaxesBtn->click();
    EXPECT_EQ(other.LoadTaxesStatusL->text(), u"Таксы: ОК"_s);
}

TEST_F(TimberCostDialogTest, ARateWithMoreDecimalsIsShownRoundedAndNeverConfirmed)
{
    UseRateTable(u"Test.txt"_s, TestTable);
    MessageScript noMessages;
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100200, 1);
    FDialog.GetTaxesBtn->click();
    EXPECT_EQ(FDialog.TaxesBigEdit->Value(), 1.23);
    FDialog.GetTaxesBtn->click();
    EXPECT_EQ(Status(), u"Таксы: исправлено"_s);
}

// Rates of the table that end in half a kopeck are shown rounded away from zero, every one, as the
// report prints them; the cost is worked out from the rates shown.
TEST_F(TimberCostDialogTest, RatesEndingInHalfAKopeckAreShownRoundedUpEveryOne)
{
    UseRateTable(u"Test.txt"_s, "[100100]\r\n1=10.125;20.135;30.145;0.005\r\n");
    MessageScript noMessages;
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100100, 1);
    for (NumericEdit* volume : {FDialog.VolumeBigEdit, FDialog.VolumeMedEdit, FDialog.VolumeSmlEdit,
                                FDialog.VolumeFireWoodEdit})
        TypeInto(volume, u"1"_s);
    FDialog.GetTaxesBtn->click();
    EXPECT_EQ(RateValues(), (std::vector<double>{10.13, 20.14, 30.15, 0.01, 0.01}));
    EXPECT_EQ(FDialog.CostEdit->MoneyValue(), Money::FromUnits(604300)) << "10,13 + 20,14 + 30,15 + 0,01, no crown wood";
}

TEST_F(TimberCostDialogTest, RatesNotInTheTableLeaveTheBoxesAsTheyWere)
{
    UseRateTable(u"Test.txt"_s, TestTable);
    MessageScript noMessages;
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100300, 1);
    TypeInto(FDialog.TaxesMedEdit, u"9"_s);
    FDialog.GetTaxesBtn->click();
    EXPECT_EQ(Status(), u"Таксы: НЕ НАЙДЕНЫ"_s);
    EXPECT_EQ(RateValues(), (std::vector<double>{0, 9, 0, 0, 0}));
}

TEST_F(TimberCostDialogTest, ADamagedRateTableIsNamedAndNothingTypedIsLost)
{
    UseRateTable(u"Test.txt"_s, TestTable);
    MessageScript messages({MessageButton::Ok});
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100200, 3);
    TypeInto(FDialog.VolumeBigEdit, u"3"_s);
    TypeInto(FDialog.TaxesBigEdit, u"7"_s);
    FDialog.GetTaxesBtn->click();
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_TRUE(messages.Asked()[0].text.contains(u"Test.txt"_s)) << messages.Asked()[0].text.toStdString();
    EXPECT_EQ(messages.Asked()[0].icon, MessageIcon::Error);
    EXPECT_EQ(RateValues(), (std::vector<double>{7, 0, 0, 0, 0}));
    EXPECT_EQ(FDialog.VolumeBigEdit->Value(), 3.0);
    EXPECT_EQ(Status(), u"    "_s);
}

TEST_F(TimberCostDialogTest, AMissingRateTableSaysNotFoundAndNamesTheFile)
{
    UseRateTable(u"Missing.txt"_s, QByteArray());
    MessageScript messages({MessageButton::Ok});
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100100, 1);
    FDialog.GetTaxesBtn->click();
    EXPECT_EQ(Status(), u"Таксы: НЕ НАЙДЕНЫ"_s);
    ASSERT_EQ(messages.Asked().size(), 1u);
    // The table by its name and file, and the three places it was looked for; no single folder
    // where it never was.
    const QString told = messages.Asked()[0].text;
    EXPECT_TRUE(told.contains(u"«Проба» (файл Missing.txt)"_s)) << told.toStdString();
    EXPECT_TRUE(told.contains(u"ни в папке пользователя, ни в папке организации, ни в папке программы"_s))
        << told.toStdString();
    EXPECT_FALSE(told.contains(ProgramFile(u"Taxes"_s))) << told.toStdString();
}

TEST_F(TimberCostDialogTest, TheShippedTableGivesTheRatesOfPine)
{
    MessageScript noMessages;
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100100, 1);
    FDialog.GetTaxesBtn->click();
    EXPECT_EQ(Status(), u"Таксы: исправлено"_s);
    EXPECT_EQ(RateValues(), (std::vector<double>{34.67, 24.75, 12.38, 0.79, 0.79}));
}

TEST_F(TimberCostDialogTest, ACostBeyondMoneyIsAnErrorInTheDialogAndOkIsRefused)
{
    TCostItem cost;
    cost.SetTaxesCoef(TCostItem::MaxTaxesCoef);
    FDialog.SetValues(cost, {}, 100100, 1);
    TypeInto(FDialog.VolumeBigEdit, u"100000"_s);
    TypeInto(FDialog.TaxesBigEdit, u"100000"_s);
    EXPECT_FALSE(FDialog.CostValid());
    EXPECT_TRUE(FDialog.CostEdit->text().isEmpty()) << "no capped figure is shown";
    EXPECT_FALSE(FDialog.CostErrorL->isHidden());
    EXPECT_FALSE(FDialog.CostErrorL->text().isEmpty());

    MessageScript messages({MessageButton::Ok});
    FDialog.accept();
    EXPECT_EQ(FDialog.result(), QDialog::Rejected);
    ASSERT_EQ(messages.Asked().size(), 1u);

    // Back within range, the cost shows again and the error goes.
    TypeInto(FDialog.TaxesBigEdit, u"1"_s);
    EXPECT_TRUE(FDialog.CostValid());
    EXPECT_TRUE(FDialog.CostErrorL->isHidden());
}

// A volume brought to the box's limit as it is left for OK is said, and OK waits once so that it is
// read; a letter is refused as it is typed and said.
TEST_F(TimberCostDialogTest, ALimitedVolumeIsSaidAndOkWaitsOnceForItToBeRead)
{
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100100, 1);
    FDialog.show();
    TypeInto(FDialog.VolumeMedEdit, u"5x"_s);
    EXPECT_EQ(FDialog.VolumeMedEdit->Value(), 5.0);
    EXPECT_EQ(FDialog.EntryStatusL->text(),
              u"В поле «Средняя деловая (м.куб.)» можно ввести только цифры и одну запятую."_s);
    TypeInto(FDialog.VolumeBigEdit, u"200000"_s);
    EXPECT_EQ(FDialog.VolumeBigEdit->Value(), 100000.0);
    EXPECT_EQ(FDialog.EntryStatusL->text(), u"В поле «Крупная деловая (м.куб.)» не больше 100\u00A0000,0: "
                                            u"поставлено 100\u00A0000,0 вместо 200\u00A0000,0."_s);
    FDialog.OkBtn->click();
    EXPECT_TRUE(FDialog.isVisible());
    FDialog.OkBtn->click();
    EXPECT_FALSE(FDialog.isVisible());
    EXPECT_EQ(FDialog.result(), QDialog::Accepted);
}

// Enter presses "OK", the default button, from a box as from anywhere else in the dialog; an entry
// it had to change is read first.
TEST_F(TimberCostDialogTest, EnterPressesOkOnceTheEntryIsTaken)
{
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100100, 1);
    FDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FDialog));
    FDialog.VolumeBigEdit->setFocus();
    FDialog.VolumeBigEdit->selectAll();
    QTest::keyClicks(FDialog.VolumeBigEdit, u"200000"_s);
    QTest::keyClick(FDialog.VolumeBigEdit, Qt::Key_Return);
    EXPECT_TRUE(FDialog.isVisible()) << "the volume brought to the limit is read first";
    EXPECT_EQ(FDialog.VolumeBigEdit->Value(), 100000.0);
    QTest::keyClick(FDialog.VolumeBigEdit, Qt::Key_Return);
    EXPECT_FALSE(FDialog.isVisible());
    EXPECT_EQ(FDialog.result(), QDialog::Accepted);

    FDialog.SetValues(cost, {}, 100100, 1);
    FDialog.show();
    FDialog.TaxesMedEdit->setFocus();
    FDialog.TaxesMedEdit->selectAll();
    QTest::keyClicks(FDialog.TaxesMedEdit, u"12,5"_s);
    QTest::keyClick(FDialog.TaxesMedEdit, Qt::Key_Enter);
    EXPECT_FALSE(FDialog.isVisible());
    EXPECT_EQ(FDialog.result(), QDialog::Accepted);
    TCostItem back;
    FDialog.GetValues(back);
    EXPECT_EQ(back.Taxes().Med(), Money::FromUnits(125000));
}

// A note about a changed entry goes when that box takes a good entry; another box's good entry
// leaves it.
TEST_F(TimberCostDialogTest, TheNoteOfALimitedValueGoesWhenTheValueIsCorrected)
{
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100100, 1);
    TypeInto(FDialog.VolumeBigEdit, u"200000"_s);
    ASSERT_TRUE(FDialog.EntryStatusL->text().startsWith(u"В поле «Крупная деловая (м.куб.)» не больше"_s));
    TypeInto(FDialog.VolumeMedEdit, u"3"_s);
    EXPECT_TRUE(FDialog.EntryStatusL->text().startsWith(u"В поле «Крупная деловая (м.куб.)» не больше"_s));
    TypeInto(FDialog.VolumeBigEdit, u"12,5"_s);
    EXPECT_EQ(FDialog.EntryStatusL->text(), QString());
}

// The table every other part calls chosen is the one read: a table the settings' list does not
// name, chosen under its file name from the user's folder.
TEST_F(TimberCostDialogTest, RatesComeFromATableChosenUnderItsFileNameInTheUsersFolder)
{
    FTemp.Write(u"data/Taxes/Taxes2026.txt"_s, "[100100]\r\n1=50.00;40.00;30.00;20.00\r\n");
    FOptions->SetTaxesSelected(u"Taxes2026.txt"_s);
    MessageScript noMessages;
    TCostItem cost;
    FDialog.SetValues(cost, {}, 100100, 1);
    FDialog.GetTaxesBtn->click();
    EXPECT_EQ(Status(), u"Таксы: исправлено"_s);
    EXPECT_EQ(RateValues(), (std::vector<double>{50, 40, 30, 20, 20}));
}

// The discounts and surcharges name catalog entries, which a catalog edited or imported may spell
// as markup: the dialog's lines show them as they are.
TEST_F(TimberCostDialogTest, TheStatusLinesShowCatalogNamesAsTheyAre)
{
    for (const QString& outside : OutsideTexts()) {
        const QString info = u"Тип леса: %1\nНадбавка 10%"_s.arg(outside);
        TCostItem cost;
        FDialog.SetValues(cost, info, 100100, 1);
        EXPECT_EQ(FDialog.InfoL->text(), info);
        for (const QLabel* line : {FDialog.InfoL, FDialog.LoadTaxesStatusL, FDialog.CostErrorL, FDialog.EntryStatusL})
            EXPECT_EQ(line->textFormat(), Qt::PlainText) << line->objectName().toStdString();
    }
}

/*
 * Tests for the species line dialog, TFormSpicesProperty: each test fills a line with SetValue and
 * FInfo, types into boxes or clicks buttons, then reads the line back with GetValue or checks the
 * boxes. Add, Edit and Delete open, reopen or drop a timber cost calculation in
 * TFormSpicesCostProperty. Those modal dialogs are answered by callbacks from AnswerNextDialog,
 * which must be registered before the click that opens them. MessageScript supplies scripted
 * answers to message boxes in order and records each one asked, so tests can count and read them.
 */
#include "CutDialogTestSupport.h"

#include "model/Cut.h"
#include "model/SpicesItem.h"
#include "platform/widgets/LookupList.h"
#include "ui/SpicesCostProperty.h"
#include "ui/SpicesProperty.h"

#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// The characteristics of a default cut give the coefficient 1 for pine and spruce (no discount,
// no surcharge), so the costs below are volume × rate.
class SpeciesLineDialogTest : public CutDialogsTest
{
protected:
    // A default TInfo is passed to every SetValue, so each test prices lines with the same
    // characteristics and coefficient.
    TInfo FInfo;
};

// Fills the timber cost dialog that is about to open and confirms it.
void AnswerCost(std::function<void(TFormSpicesCostProperty&)> fill)
{
    // The callback takes ownership of fill because it runs later, when a click opens the cost
    // dialog, after AnswerCost has returned.
    AnswerNextDialog([fill = std::move(fill)](QDialog* dialog) {
        auto* cost = qobject_cast<TFormSpicesCostProperty*>(dialog);
        // If a different dialog opens, the test fails and that dialog is rejected, so it closes
        // and the test does not stay on it.
        if (!cost) {
            ADD_FAILURE() << "not the timber cost dialog";
            dialog->reject();
            return;
        }
        fill(*cost);
        // Confirming with OK hands the calculation back to the line dialog, which then takes its
        // price and harvest from it.
        cost->OkBtn->click();
    });
}

} // namespace

// An empty TSpicesItem opens on the species «Сосна», with every figure at zero.
TEST_F(SpeciesLineDialogTest, ANewLineShowsPineAndZerosAndOffersANewCalculation)
{
    TFormSpicesProperty dialog;
    TSpicesItem line;
    dialog.SetValue(line, FInfo);
    EXPECT_EQ(dialog.SpicesBox->currentText(), u"Сосна"_s);
    for (NumericEdit* box : {dialog.VolumeAllowedEdit, dialog.VolumeActualEdit, dialog.VolumeOverEdit,
                             dialog.PriceEdit, dialog.AveragePriceEdit, dialog.ToPayEdit})
        EXPECT_EQ(box->Value(), 0.0) << box->objectName().toStdString();
    // With no calculation on the line, only Add is offered; Edit and Delete need one to exist.
    EXPECT_TRUE(dialog.AddBtn->isEnabled());
    EXPECT_FALSE(dialog.EditBtn->isEnabled());
    EXPECT_FALSE(dialog.DeleteBtn->isEnabled());
    // Overage, average price and sum to pay are derived from the other boxes, so the user cannot
    // type into them.
    for (NumericEdit* box : {dialog.VolumeOverEdit, dialog.AveragePriceEdit, dialog.ToPayEdit})
        EXPECT_TRUE(box->isReadOnly());
}

TEST_F(SpeciesLineDialogTest, ResultsFollowWhenABoxIsLeft)
{
    struct Case
    {
        QString allowed, actual, price;
        double over;
        std::int64_t averageUnits, toPayUnits;
    };
    // Overage is actual minus allowed, never below zero: 12.5 − 10 = 2.5, and 8 − 10 gives 0.
    // Average is price over allowed, 1000 / 10 = 100, and when nothing is allowed it is price over
    // actual, 100 / 4 = 25. To pay is overage × average: 2.5 × 100 = 250 and 4 × 25 = 100. Money
    // has 10000 units to the rouble, so 100 / 3 gives 333333 units, and 1 × 33.3333 gives the
    // same.
    const Case cases[] = {
        {u"10"_s, u"12,5"_s, u"1000"_s, 2.5, 100 * 10000, 250 * 10000},
        {u"10"_s, u"8"_s, u"1000"_s, 0, 100 * 10000, 0},
        {u"0"_s, u"4"_s, u"100"_s, 4, 25 * 10000, 100 * 10000}, // nothing allowed: priced on the harvest
        {u"3"_s, u"4"_s, u"100"_s, 1, 333333, 333333},
    };
    for (const Case& c : cases) {
        TFormSpicesProperty dialog;
        TSpicesItem line;
        dialog.SetValue(line, FInfo);
        TypeInto(dialog.VolumeAllowedEdit, c.allowed);
        TypeInto(dialog.VolumeActualEdit, c.actual);
        TypeInto(dialog.PriceEdit, c.price);
        EXPECT_EQ(dialog.VolumeOverEdit->Value(), c.over) << c.allowed.toStdString();
        EXPECT_EQ(dialog.AveragePriceEdit->MoneyValue()->Units(), c.averageUnits) << c.allowed.toStdString();
        EXPECT_EQ(dialog.ToPayEdit->MoneyValue()->Units(), c.toPayUnits) << c.allowed.toStdString();
    }
}

// A key a box refused is told in the status line until that box takes an entry: then the note is
// no longer true and goes. Another box's entry leaves it.
TEST_F(SpeciesLineDialogTest, ANoteOfARefusedKeyGoesOnceItsBoxTakesAnEntry)
{
    TFormSpicesProperty dialog;
    TSpicesItem line;
    dialog.SetValue(line, FInfo);
    // Letters are refused as they are typed, and the refusal is noted in the status line.
    TypeInto(dialog.VolumeAllowedEdit, u"abc"_s);
    ASSERT_TRUE(dialog.EntryStatusL->text().contains(u"можно ввести только цифры"_s))
        << dialog.EntryStatusL->text().toStdString();
    TypeInto(dialog.VolumeActualEdit, u"5"_s);
    EXPECT_FALSE(dialog.EntryStatusL->text().isEmpty()) << "another box's entry";
    // Once the box that refused a key takes a good entry, its note is dropped; the earlier entry
    // in another box did not drop it.
    TypeInto(dialog.VolumeAllowedEdit, u"4"_s);
    EXPECT_EQ(dialog.EntryStatusL->text(), QString());
    EXPECT_EQ(dialog.VolumeAllowedEdit->Value(), 4.0);
}

TEST_F(SpeciesLineDialogTest, AConfirmedCalculationBecomesThePriceAndTheHarvest)
{
    struct Case
    {
        QString big, sml, rateBig, rateSml;
        std::int64_t priceUnits; // the price box keeps two decimals of the cost
        double actual;
    };
    // In the first case, 12.5 × 120 = 1500 becomes the price and 12.5 the harvest. In the second,
    // the harvest 1.0001 + 0.0001 = 1.0002 is shown as 1.0.
    const Case cases[] = {
        {u"12,5"_s, u"0"_s, u"120"_s, u"0"_s, 1500 * 10000, 12.5},
        // 1.0001 × 1234.45 + 0.0001 × 0.01 = 1234.573446 → cost 1234.5734 → price 1234.57
        {u"1,0001"_s, u"0,0001"_s, u"1234,45"_s, u"0,01"_s, 12345700, 1.0},
    };
    for (const Case& c : cases) {
        TFormSpicesProperty dialog;
        TSpicesItem line;
        dialog.SetValue(line, FInfo);
        TypeInto(dialog.VolumeAllowedEdit, u"10"_s);
        // The callback captures shownCost by reference and writes it while the cost dialog is
        // still open, so it can be checked after the click.
        Money shownCost;
        AnswerCost([&](TFormSpicesCostProperty& cost) {
            TypeInto(cost.VolumeBigEdit, c.big);
            TypeInto(cost.VolumeSmlEdit, c.sml);
            TypeInto(cost.TaxesBigEdit, c.rateBig);
            TypeInto(cost.TaxesSmlEdit, c.rateSml);
            shownCost = cost.CostEdit->MoneyValue().value_or(Money::Zero());
        });
        dialog.AddBtn->click();
        EXPECT_EQ(dialog.PriceEdit->MoneyValue()->Units(), c.priceUnits);
        EXPECT_EQ(dialog.VolumeActualEdit->Value(), c.actual);
        // Once a calculation is confirmed, Add is switched off and Edit and Delete are switched
        // on.
        EXPECT_FALSE(dialog.AddBtn->isEnabled());
        EXPECT_TRUE(dialog.EditBtn->isEnabled());
        EXPECT_TRUE(dialog.DeleteBtn->isEnabled());

        TSpicesItem result;
        dialog.GetValue(result);
        EXPECT_TRUE(result.Cost().HasValue());
        EXPECT_EQ(result.Cost().Volume().Big(), c.big == u"12,5"_s ? 12.5 : 1.0001);
        EXPECT_EQ(result.Price().Units(), c.priceUnits);
        // The line allows 10. So the overage is 12.5 − 10 = 2.5, the average is 1500 / 10 = 150,
        // and the sum to pay is 2.5 × 150 = 375.
        if (c.priceUnits == 1500 * 10000) {
            EXPECT_EQ(shownCost.Units(), 1500 * 10000);
            EXPECT_EQ(dialog.VolumeOverEdit->Value(), 2.5);
            EXPECT_EQ(dialog.AveragePriceEdit->MoneyValue()->Units(), 150 * 10000);
            EXPECT_EQ(dialog.ToPayEdit->MoneyValue()->Units(), 375 * 10000);
        } else {
            // The price and the cost box are held to two decimals, 1234.57, while the stored cost
            // keeps 1234.5734.
            EXPECT_EQ(shownCost.Units(), 12345700) << "the cost box shows two decimals";
            EXPECT_EQ(result.Cost().Cost().Units(), 12345734) << "the calculation itself keeps four";
        }
    }
}

// The harvested volume a calculation gives is all of it: firewood and crown wood count, not only
// the commercial timber.
TEST_F(SpeciesLineDialogTest, TheHarvestOfACalculationIsTheTotalWithFirewoodAndCrownWood)
{
    TFormSpicesProperty dialog;
    TSpicesItem line;
    dialog.SetValue(line, FInfo);
    AnswerCost([](TFormSpicesCostProperty& cost) {
        TypeInto(cost.VolumeBigEdit, u"10"_s);
        TypeInto(cost.VolumeFireWoodEdit, u"3"_s);
        TypeInto(cost.VolumeCrownEdit, u"2,5"_s);
        TypeInto(cost.TaxesBigEdit, u"10"_s);
    });
    dialog.AddBtn->click();
    // The harvest is the total volume, 10 + 3 + 2.5 = 15.5, while Timber counts only the
    // commercial wood, 10.
    EXPECT_EQ(dialog.VolumeActualEdit->Value(), 15.5);
    TSpicesItem result;
    dialog.GetValue(result);
    EXPECT_EQ(result.Actual(), 15.5);
    EXPECT_EQ(result.Cost().Volume().Timber(), 10.0);
}

TEST_F(SpeciesLineDialogTest, ChangingTheSpeciesAfterACalculationAsksBeforeOk)
{
    TFormSpicesProperty dialog;
    TSpicesItem line;
    dialog.SetValue(line, FInfo);
    AnswerCost([](TFormSpicesCostProperty& cost) { TypeInto(cost.VolumeBigEdit, u"1"_s); });
    dialog.AddBtn->click();
    // The species is changed after the calculation was made for the old one.
    dialog.SpicesBox->SetKey(100200);

    // The first answer, No, keeps the dialog open. The second, Yes, lets OK accept it.
    MessageScript messages({MessageButton::No, MessageButton::Yes});
    dialog.OKBtn->click();
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].text,
              u"Расчет стоимости древесины выполнялся для другой породы. Продолжить?"_s);
    EXPECT_EQ(messages.Asked()[0].caption, u"Подтверждение"_s);
    EXPECT_EQ(messages.Asked()[0].defaultButton, MessageButton::Yes);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Without a calculation the species may change freely.
    TFormSpicesProperty plain;
    plain.SetValue(line, FInfo);
    plain.SpicesBox->SetKey(100200);
    plain.OKBtn->click();
    EXPECT_EQ(plain.result(), QDialog::Accepted);
    // Both recorded questions came from the first dialog; the dialog without a calculation asked
    // nothing.
    EXPECT_EQ(messages.Asked().size(), 2u);
}

TEST_F(SpeciesLineDialogTest, DroppingTheCalculationKeepsPriceAndHarvest)
{
    TFormSpicesProperty dialog;
    TSpicesItem line;
    dialog.SetValue(line, FInfo);
    AnswerCost([](TFormSpicesCostProperty& cost) {
        TypeInto(cost.VolumeBigEdit, u"2"_s);
        TypeInto(cost.TaxesBigEdit, u"50"_s);
    });
    dialog.AddBtn->click();
    // Delete drops only the calculation. The price it gave, 2 × 50 = 100, and the harvest of 2
    // stay in their boxes.
    dialog.DeleteBtn->click();
    EXPECT_TRUE(dialog.AddBtn->isEnabled());
    EXPECT_FALSE(dialog.EditBtn->isEnabled());
    EXPECT_EQ(dialog.PriceEdit->Value(), 100.0);
    EXPECT_EQ(dialog.VolumeActualEdit->Value(), 2.0);
    TSpicesItem result;
    dialog.GetValue(result);
    EXPECT_FALSE(result.Cost().HasValue());
    EXPECT_EQ(result.Price().Units(), 100 * 10000);

    // A later calculation starts from zeros.
    AnswerCost([](TFormSpicesCostProperty& cost) {
        EXPECT_EQ(cost.VolumeBigEdit->Value(), 0.0);
        EXPECT_EQ(cost.TaxesBigEdit->Value(), 0.0);
    });
    dialog.AddBtn->click();
}

TEST_F(SpeciesLineDialogTest, CancelLeavesTheCallersLineExactlyAsItWas)
{
    TSpicesItem line;
    line.SetSpicesID(100200);
    line.SetSpices(u"Ель"_s);
    line.SetAllowed(4);
    line.SetActual(6);
    line.SetPrice(Money::FromUnits(4000000));
    line.Cost().SetHasValue(true);
    line.Cost().Volume().SetBig(6);
    line.Cost().Taxes().SetBig(Money::FromUnits(66667));
    line.Cost().SetTaxesCoef(1.0);

    // The nested AnswerCost is registered inside this callback, before the AddBtn click that opens
    // the cost dialog from within the line dialog.
    AnswerNextDialog([](QDialog* dialog) {
        auto* form = qobject_cast<TFormSpicesProperty*>(dialog);
        ASSERT_NE(form, nullptr);
        TypeInto(form->VolumeAllowedEdit, u"1"_s);
        form->DeleteBtn->click();
        AnswerCost([](TFormSpicesCostProperty& cost) { TypeInto(cost.VolumeBigEdit, u"9"_s); });
        form->AddBtn->click();
        form->CancelBtn->click();
    });
    // ShowSpicesProperty returns false on Cancel. The delete, edit and new calculation made inside
    // the dialog must not reach the caller's line.
    EXPECT_FALSE(ShowSpicesProperty(line, FInfo));
    EXPECT_EQ(line.SpicesID(), 100200);
    EXPECT_EQ(line.Allowed(), 4.0);
    EXPECT_EQ(line.Actual(), 6.0);
    EXPECT_EQ(line.Price().Units(), 4000000);
    EXPECT_TRUE(line.Cost().HasValue());
    EXPECT_EQ(line.Cost().Volume().Big(), 6.0);
    EXPECT_EQ(line.Cost().Taxes().Big().Units(), 66667);
}

TEST_F(SpeciesLineDialogTest, FiguresBeyondMoneyAreSaidAndTheLineIsNotAccepted)
{
    // A tiny allowed volume makes the average price, and with it the sum to pay, enormous.
    TSpicesItem tiny;
    // The average is 1000 / 0.00000002 = 5×10^10 per cubic metre, and the overage of about 100000
    // turns the sum to pay out of range. With actual equal to allowed, the overage and the sum to
    // pay are zero, and the average alone is within range.
    tiny.SetAllowed(0.00000002);
    tiny.SetActual(100000);
    tiny.SetPrice(Money::FromUnits(1000 * 10000));
    EXPECT_FALSE(TFormSpicesProperty::LineRangeError(tiny).isEmpty());
    tiny.SetActual(0.00000002);
    EXPECT_TRUE(TFormSpicesProperty::LineRangeError(tiny).isEmpty());

    TFormSpicesProperty dialog;
    TSpicesItem line;
    dialog.SetValue(line, FInfo);
    // Nothing is allowed, so the average is 10^12 / 0.001 = 10^15, out of range. The box is then
    // left empty and an error is shown, instead of a capped figure.
    TypeInto(dialog.VolumeActualEdit, u"0,001"_s);
    TypeInto(dialog.PriceEdit, u"1000000000000"_s);
    EXPECT_FALSE(dialog.ErrorL->isHidden());
    EXPECT_TRUE(dialog.AveragePriceEdit->text().isEmpty());
    MessageScript messages({MessageButton::Ok});
    dialog.OKBtn->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.Asked().size(), 1u);

    // 1000 / 0.001 = 10^6 is back within range, so the error goes and OK accepts the line.
    TypeInto(dialog.PriceEdit, u"1000"_s);
    EXPECT_TRUE(dialog.ErrorL->isHidden());
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A catalog that lacks the line's species (damaged, or older than the document) must not cost
// the line its species: the box shows the stored code as such, OK keeps code and name, and only
// a species the user picks replaces them.
TEST_F(SpeciesLineDialogTest, ASpeciesTheCatalogDoesNotListKeepsItsCodeAndName)
{
    TFormSpicesProperty dialog;
    TSpicesItem line;
    line.SetSpicesID(999999);
    line.SetSpices(u"Неизвестная"_s);
    dialog.SetValue(line, FInfo);
    // An unlisted code selects no item. The placeholder names the code, and Key still returns the
    // stored code while KeyListed reports that the catalog lacks it.
    EXPECT_EQ(dialog.SpicesBox->currentIndex(), -1);
    EXPECT_EQ(dialog.SpicesBox->placeholderText(), u"код 999999 (нет в справочнике)"_s);
    EXPECT_EQ(dialog.SpicesBox->Key(), 999999);
    EXPECT_FALSE(dialog.SpicesBox->KeyListed());
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    TSpicesItem result;
    dialog.GetValue(result);
    EXPECT_EQ(result.SpicesID(), 999999);
    EXPECT_EQ(result.Spices(), u"Неизвестная"_s);

    // A species the user picks replaces both.
    ASSERT_GT(dialog.SpicesBox->count(), 2);
    const QString picked = dialog.SpicesBox->itemText(2);
    dialog.SpicesBox->setCurrentIndex(2);
    // activated is emitted by hand, because QComboBox emits it only on a user's choice and not on
    // setCurrentIndex.
    emit dialog.SpicesBox->activated(2);
    EXPECT_TRUE(dialog.SpicesBox->placeholderText().isEmpty());
    dialog.GetValue(result);
    EXPECT_NE(result.SpicesID(), 999999);
    EXPECT_EQ(result.Spices(), picked);
}

TEST_F(SpeciesLineDialogTest, CancellingTheTimberCostDialogKeepsTheLinesCalculation)
{
    // The stored calculation is 3 × 50 = 150, matching the line's price.
    TSpicesItem line;
    line.SetAllowed(2);
    line.SetActual(3);
    line.SetPrice(Money::FromUnits(150 * 10000));
    line.Cost().SetHasValue(true);
    line.Cost().Volume().SetBig(3);
    line.Cost().Taxes().SetBig(Money::FromUnits(50 * 10000));

    TFormSpicesProperty dialog;
    dialog.SetValue(line, FInfo);
    AnswerNextDialog([](QDialog* costDialog) {
        auto* cost = qobject_cast<TFormSpicesCostProperty*>(costDialog);
        ASSERT_NE(cost, nullptr);
        EXPECT_EQ(cost->VolumeBigEdit->Value(), 3.0);
        TypeInto(cost->VolumeBigEdit, u"30"_s);
        TypeInto(cost->TaxesBigEdit, u"1"_s);
        // Cancel in the cost dialog must leave the line's calculation, price and harvest as they
        // were before Edit.
        cost->CancelBtn->click();
    });
    dialog.EditBtn->click();
    EXPECT_EQ(dialog.PriceEdit->Value(), 150.0);
    EXPECT_EQ(dialog.VolumeActualEdit->Value(), 3.0);
    TSpicesItem result;
    dialog.GetValue(result);
    EXPECT_TRUE(result.Cost().HasValue());
    EXPECT_EQ(result.Cost().Volume().Big(), 3.0);
    EXPECT_EQ(result.Cost().Taxes().Big().Units(), 50 * 10000);
}

// Every species of the shipped catalog shows whole in the box, at the size the dialog opens with:
// "Ива кустарниковая" lost its last letter under the arrow.
TEST_F(SpeciesLineDialogTest, EveryShippedSpeciesNameShowsWholeInTheBox)
{
    TFormSpicesProperty dialog;
    TSpicesItem line;
    dialog.SetValue(line, FInfo);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The edit field's rectangle is taken from the style, which leaves out the drop-down arrow, so
    // each name must fit the space that is actually drawn.
    QStyleOptionComboBox option;
    option.initFrom(dialog.SpicesBox);
    option.editable = dialog.SpicesBox->isEditable();
    const QRect field = dialog.SpicesBox->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                  QStyle::SC_ComboBoxEditField, dialog.SpicesBox);
    const QFontMetrics metrics = dialog.SpicesBox->fontMetrics();
    ASSERT_GT(dialog.SpicesBox->count(), 10);
    for (int i = 0; i < dialog.SpicesBox->count(); ++i) {
        const QString name = dialog.SpicesBox->itemText(i);
        EXPECT_LE(metrics.horizontalAdvance(name), field.width()) << name.toStdString();
    }
}

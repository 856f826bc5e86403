#include "CutDialogTestSupport.h"

#include "model/Cut.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/LookupList.h"
#include "ui/ItemProperty.h"
#include "ui/NameListBox.h"
#include "ui/SimpleProperty.h"
#include "ui/SpicesProperty.h"

#include <QTabWidget>
#include <QTest>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TSpicesItem> Line(std::int32_t code, const QString& name, double allowed, double actual,
                                  std::int64_t priceUnits)
{
    auto line = std::make_unique<TSpicesItem>();
    line->SetSpicesID(code);
    line->SetSpices(name);
    line->SetAllowed(allowed);
    line->SetActual(actual);
    line->SetPrice(Money::FromUnits(priceUnits));
    return line;
}

// A cut in the Baranovichi district (1-1-1), where the register gives compartments 1-129 class 1
// and 130-155 class 2.
std::unique_ptr<TCut> BaranovichiCut()
{
    auto cut = std::make_unique<TCut>();
    cut->Location().SetGPLHOID(1);
    cut->Location().SetForestryID(1);
    cut->Location().SetSubForestryID(1);
    cut->Location().SetCompartment(u"12"_s);
    cut->Location().SetStand(u"7"_s);
    cut->Location().SetCut(u"3"_s);
    cut->Ticket().SetCustomer(u"ООО «Лесэкспорт»"_s);
    cut->Ticket().SetNumber(u"А-118"_s);
    cut->Ticket().SetIssueDate(QDate(2024, 5, 14));
    cut->Ticket().SetYear(2024);
    cut->SetCalcDate(QDate(2025, 2, 3));
    cut->SetPersonPosition(u"инженер"_s);
    cut->SetPersonName(u"Ковалев И. П."_s);
    cut->SetNote(u"Первая строка\nвторая строка"_s);
    TInfo& info = cut->Info();
    info.SetCutKind(2);
    info.SetForestCategory(1);
    info.SetForestType(7);
    info.SetAge(95);
    info.SetTaxesRank(1);
    info.SetHardAccessed(true);
    info.SetPolluted(false);
    info.SetBuilding(true);
    info.SetInspectionDate(QDate(2025, 1, 20));
    info.SetDiscount(12.5);
    info.SetUserCoefficient(1.25);
    info.SetMainSpices(100200);
    cut->AddItem(Line(100100, u"Сосна"_s, 10, 12.5, 1000 * 10000));
    auto costed = Line(100200, u"Ель"_s, 5, 8, 1234 * 10000);
    costed->Cost().SetHasValue(true);
    costed->Cost().Volume().SetBig(8);
    costed->Cost().Taxes().SetBig(Money::FromUnits(154250));
    cut->AddItem(std::move(costed));
    return cut;
}

class CutDialogTest : public CutDialogsTest
{
protected:
    void SetUp() override
    {
        CutDialogsTest::SetUp();
        FDialog = std::make_unique<TFormItemProperty>();
    }
    void TearDown() override
    {
        FDialog.reset();
        CutDialogsTest::TearDown();
    }
    QString RankStatus() const { return FDialog->RankCheckedL->text(); }

    std::unique_ptr<TFormItemProperty> FDialog;
};

} // namespace

TEST_F(CutDialogTest, WhatIsLoadedIsReadBackWithTheCatalogNames)
{
    const auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    EXPECT_EQ(RankStatus(), u"Разряд такс: Не проверено"_s);
    EXPECT_EQ(FDialog->GPLHOEdit->currentText(), u"Брестское ГПЛХО"_s);
    EXPECT_EQ(FDialog->SubForestryEdit->currentText(), u"Барановичское лесничество"_s);
    EXPECT_EQ(FDialog->MainSpicesEdit->currentText(), u"Ель"_s);

    TCut back;
    FDialog->GetValues(back);
    EXPECT_EQ(back.Location().GPLHOID(), 1);
    EXPECT_EQ(back.Location().GPLHO(), u"Брестское ГПЛХО"_s);
    EXPECT_EQ(back.Location().Forestry(), u"Барановичский лесхоз"_s);
    EXPECT_EQ(back.Location().SubForestryID(), 1);
    EXPECT_EQ(back.Location().SubForestry(), u"Барановичское лесничество"_s);
    EXPECT_EQ(back.Location().Compartment(), u"12"_s);
    EXPECT_EQ(back.Location().Stand(), u"7"_s);
    EXPECT_EQ(back.Location().Cut(), u"3"_s);
    EXPECT_EQ(back.Ticket().Customer(), u"ООО «Лесэкспорт»"_s);
    EXPECT_EQ(back.Ticket().Number(), u"А-118"_s);
    EXPECT_EQ(back.Ticket().IssueDate(), QDate(2024, 5, 14));
    EXPECT_EQ(back.Ticket().Year(), 2024);
    EXPECT_EQ(back.CalcDate(), QDate(2025, 2, 3));
    EXPECT_EQ(back.PersonPosition(), u"инженер"_s);
    EXPECT_EQ(back.PersonName(), u"Ковалев И. П."_s);
    EXPECT_EQ(back.Note(), u"Первая строка\nвторая строка"_s);
    const TInfo& info = back.Info();
    EXPECT_EQ(info.CutKind(), 2);
    EXPECT_EQ(info.ForestCategory(), 1);
    EXPECT_EQ(info.ForestType(), 7);
    EXPECT_EQ(info.Age(), 95);
    EXPECT_EQ(info.TaxesRank(), 1);
    EXPECT_TRUE(info.HardAccessed());
    EXPECT_FALSE(info.Polluted());
    EXPECT_TRUE(info.Building());
    EXPECT_EQ(info.InspectionDate(), QDate(2025, 1, 20));
    EXPECT_EQ(info.Discount(), 12.5);
    EXPECT_EQ(info.UserCoefficient(), 1.25);
    EXPECT_EQ(info.MainSpices(), 100200);
    EXPECT_EQ(back.Count(), 0) << "untouched lines are not replaced";
}

TEST_F(CutDialogTest, ConfirmingWithoutTouchingTheLinesKeepsThemAsLoaded)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->GetValues(*cut);
    ASSERT_EQ(cut->Count(), 2);
    EXPECT_TRUE(cut->Items(1).Cost().HasValue());
    EXPECT_EQ(cut->Items(1).Cost().Taxes().Big().Units(), 154250);
    EXPECT_EQ(DMSpices->Spices().TotalCount(), 2);
}

TEST_F(CutDialogTest, TheRateClassCheckHasFourOutcomes)
{
    struct Case
    {
        const char* name;
        std::optional<int> district;
        QString compartment;
        int rankBefore;
        QString status;
        int rankAfter;
    };
    const Case cases[] = {
        {"agrees", 1, u"12"_s, 1, u"OK"_s, 1},
        {"corrected", 1, u"140"_s, 1, u"Исправлено"_s, 2},
        {"not in the register", 1, u"900"_s, 3, u"Не найден"_s, 3},
        {"no district", std::nullopt, u"12"_s, 4, u"Не выбран лесхоз или лесничество"_s, 4},
    };
    for (const Case& c : cases) {
        auto cut = BaranovichiCut();
        cut->Location().SetCompartment(c.compartment);
        cut->Info().SetTaxesRank(c.rankBefore);
        FDialog->SetValues(*cut);
        FDialog->SubForestryEdit->SetKey(c.district);
        FDialog->TaxesRankCheckBtn->click();
        EXPECT_EQ(RankStatus(), u"Разряд такс: "_s + c.status) << c.name;
        EXPECT_EQ(FDialog->TaxesRankEdit->IntValue(), c.rankAfter) << c.name;
    }
}

TEST_F(CutDialogTest, ADamagedRegisterIsNamedAndTheDialogKeepsWhatWasTyped)
{
    FTemp.Write(u"program/TaxesRanks.txt"_s, "[1-1-1]\r\n1=1-x\r\n");
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->CompartmentEdit->setText(u"77"_s);
    MessageScript messages({MessageButton::Ok});
    FDialog->TaxesRankCheckBtn->click();
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_TRUE(messages.Asked()[0].text.contains(u"TaxesRanks.txt"_s))
        << messages.Asked()[0].text.toStdString();
    EXPECT_EQ(FDialog->CompartmentEdit->text(), u"77"_s);
    EXPECT_EQ(RankStatus(), u"Разряд такс: Не проверено"_s);
}

TEST_F(CutDialogTest, OkWithAnEmptyLocationBoxStaysOpenAndShowsWhichOne)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->PCSpices->setCurrentIndex(2);
    FDialog->show();
    FDialog->ForestryEdit->SetKey(std::nullopt);
    MessageScript noMessages;
    FDialog->OkBtn->click();
    EXPECT_TRUE(FDialog->isVisible());
    EXPECT_EQ(FDialog->PCSpices->currentIndex(), 0);
    EXPECT_EQ(FDialog->LocationMissingL->text(), u"Не выбрано: лесхоз"_s);
    EXPECT_FALSE(FDialog->ForestryEdit->styleSheet().isEmpty());
    EXPECT_TRUE(FDialog->GPLHOEdit->styleSheet().isEmpty());

    FDialog->ForestryEdit->SetKey(2);
    FDialog->SubForestryEdit->SetKey(1);
    EXPECT_TRUE(FDialog->LocationMissingL->text().isEmpty());
    FDialog->OkBtn->click();
    EXPECT_FALSE(FDialog->isVisible());
    EXPECT_EQ(FDialog->result(), QDialog::Accepted);
}

TEST_F(CutDialogTest, PickingAnAssociationChoosesItsFirstEnterprise)
{
    auto cut = BaranovichiCut();
    cut->Location().SetForestryID(3);
    FDialog->SetValues(*cut);
    const int row = FDialog->GPLHOEdit->findText(u"Витебское ГПЛХО"_s);
    ASSERT_GE(row, 0);
    FDialog->GPLHOEdit->setCurrentIndex(row);
    emit FDialog->GPLHOEdit->activated(row);
    EXPECT_EQ(FDialog->GPLHOEdit->Key(), 2);
    EXPECT_EQ(FDialog->ForestryEdit->Key(), 1);
}

TEST_F(CutDialogTest, CancelAsksOnlyAfterLineChangesAndNoKeepsTheChanges)
{
    auto cut = BaranovichiCut();
    {
        MessageScript noMessages;
        FDialog->SetValues(*cut);
        FDialog->show();
        FDialog->CustomerEditBox->setEditText(u"Другой"_s);
        TypeInto(FDialog->AgeEdit, u"40"_s);
        FDialog->CancelBtn->click();
        EXPECT_FALSE(FDialog->isVisible());
    }

    FDialog->SetValues(*cut);
    FDialog->show();
    FDialog->SpicesDeleteBtn->click(); // no question for the line itself
    EXPECT_EQ(DMSpices->Spices().TotalCount(), 1);
    MessageScript messages({MessageButton::No, MessageButton::Yes});
    FDialog->CancelBtn->click();
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].text, u"Данные были изменены. Закрыть без сохранения?"_s);
    EXPECT_EQ(messages.Asked()[0].defaultButton, MessageButton::No);
    EXPECT_TRUE(FDialog->isVisible());
    EXPECT_EQ(DMSpices->Spices().TotalCount(), 1);
    QTest::keyClick(FDialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(FDialog->isVisible());
    EXPECT_EQ(cut->Count(), 2) << "the caller's record is untouched";
}

TEST_F(CutDialogTest, DeletingLinesDisablesEditAndDeleteWhenNoneIsLeft)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    EXPECT_TRUE(FDialog->SpicesEditBtn->isEnabled());
    FDialog->SpicesDeleteBtn->click();
    FDialog->SpicesDeleteBtn->click();
    EXPECT_FALSE(FDialog->SpicesEditBtn->isEnabled());
    EXPECT_FALSE(FDialog->SpicesDeleteBtn->isEnabled());
    EXPECT_TRUE(FDialog->SpicesAddBtn->isEnabled());
    FDialog->GetValues(*cut);
    EXPECT_EQ(cut->Count(), 0);
}

TEST_F(CutDialogTest, AddedAndEditedLinesReachTheRecordAndTheSpeciesDialogSeesTheTypedCharacteristics)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->SpicesGrid->SetCurrentRow(0);
    AnswerNextDialog([](QDialog* dialog) {
        auto* form = qobject_cast<TFormSpicesProperty*>(dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->SpicesBox->currentText(), u"Сосна"_s);
        TypeInto(form->PriceEdit, u"2000"_s);
        form->OKBtn->click();
    });
    FDialog->SpicesEditBtn->click();

    TypeInto(FDialog->AgeEdit, u"300"_s);
    TypeInto(FDialog->DiscountEdit, u"60"_s);
    AnswerNextDialog([](QDialog* dialog) {
        auto* form = qobject_cast<TFormSpicesProperty*>(dialog);
        ASSERT_NE(form, nullptr);
        form->SpicesBox->SetKey(302600);
        TypeInto(form->VolumeAllowedEdit, u"3"_s);
        TypeInto(form->VolumeActualEdit, u"4"_s);
        TypeInto(form->PriceEdit, u"90"_s);
        form->OKBtn->click();
    });
    FDialog->SpicesAddBtn->click();

    FDialog->GetValues(*cut);
    EXPECT_EQ(cut->Info().Age(), 256);
    EXPECT_EQ(cut->Info().Discount(), 49.9);
    ASSERT_EQ(cut->Count(), 3);
    EXPECT_EQ(cut->Items(0).Price().Units(), 2000 * 10000);
    EXPECT_EQ(cut->Items(2).Spices(), u"Береза"_s);
    EXPECT_EQ(cut->Items(2).ToPay().Units(), 300000);
    EXPECT_EQ(cut->Items(1).Cost().Taxes().Big().Units(), 154250) << "the costed line keeps its calculation";
}

TEST_F(CutDialogTest, NameListButtonsProposeEditAndDeleteTogetherWithTheList)
{
    auto cut = BaranovichiCut();
    cut->Ticket().SetCustomer(QString());
    FDialog->SetValues(*cut);

    // An empty box proposes "Новая строка".
    AnswerNextDialog([](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), u"Новая строка"_s);
        EXPECT_EQ(dialog->windowTitle(), u"Добавить"_s);
        edit->setText(u"СПК «Рассвет»"_s);
        dialog->accept();
    });
    FDialog->AddCustomerBtn->click();
    EXPECT_EQ(FDialog->CustomerEditBox->currentText(), u"СПК «Рассвет»"_s);
    EXPECT_TRUE(DMForestry->Customers().Values().contains(u"СПК «Рассвет»"_s));

    // A typed name that is not in the list is proposed as it stands.
    FDialog->CustomerEditBox->setEditText(u"ИП Сидоров"_s);
    AnswerNextDialog([](QDialog* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), u"ИП Сидоров"_s);
        dialog->accept();
    });
    FDialog->AddCustomerBtn->click();
    EXPECT_GE(FDialog->CustomerEditBox->findText(u"ИП Сидоров"_s), 0);

    // Edit and delete do nothing for a text that is not an entry.
    const QStringList before = DMForestry->Customers().Values();
    FDialog->CustomerEditBox->setEditText(u"нет такого"_s);
    MessageScript noMessages;
    FDialog->EditCustomerBtn->click();
    FDialog->DeleteCustomerBtn->click();
    EXPECT_EQ(DMForestry->Customers().Values(), before);

    // Edit renames the entry in both.
    FDialog->CustomerEditBox->setEditText(u"ИП Сидоров"_s);
    AnswerNextDialog([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Свойства"_s);
        dialog->findChild<QLineEdit*>()->setText(u"ИП Сидоров А. А."_s);
        dialog->accept();
    });
    FDialog->EditCustomerBtn->click();
    EXPECT_TRUE(DMForestry->Customers().Values().contains(u"ИП Сидоров А. А."_s));
    EXPECT_FALSE(DMForestry->Customers().Values().contains(u"ИП Сидоров"_s));
    EXPECT_LT(FDialog->CustomerEditBox->findText(u"ИП Сидоров"_s), 0);
}

TEST_F(CutDialogTest, DeleteOfANameAsksAndRemovesItFromBoxAndList)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    DMForestry->Persons().AddValue(u"Петров"_s);
    AssignTo(DMForestry->Persons(), *FDialog->PersonBox);
    FDialog->PersonBox->setEditText(u"Петров"_s);
    MessageScript messages({MessageButton::No, MessageButton::Yes});
    FDialog->SpeedButton6->click();
    EXPECT_TRUE(DMForestry->Persons().Values().contains(u"Петров"_s));
    FDialog->SpeedButton6->click();
    ASSERT_EQ(messages.Asked().size(), 2u);
    EXPECT_EQ(messages.Asked()[1].text, u"Удалить строку Петров из списка?"_s);
    EXPECT_FALSE(DMForestry->Persons().Values().contains(u"Петров"_s));
    EXPECT_LT(FDialog->PersonBox->findText(u"Петров"_s), 0);
}

TEST_F(CutDialogTest, EveryFieldIsReachedWithTabInReadingOrder)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->SetFirstPageActive();
    FDialog->show();
    QApplication::setActiveWindow(FDialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(FDialog.get()));
    QWidget* expected[] = {FDialog->CustomerEditBox,   FDialog->AddCustomerBtn,   FDialog->EditCustomerBtn,
                           FDialog->DeleteCustomerBtn, FDialog->GPLHOEdit,        FDialog->ForestryEdit,
                           FDialog->SubForestryEdit,   FDialog->CompartmentEdit,  FDialog->StandEdit,
                           FDialog->CutEdit,           FDialog->TicketNumberEdit, FDialog->TicketDateEdit,
                           FDialog->YearEdit,          FDialog->PositionBox,      FDialog->SpeedButton1,
                           FDialog->SpeedButton2,      FDialog->SpeedButton3,     FDialog->PersonBox,
                           FDialog->SpeedButton4,      FDialog->SpeedButton5,     FDialog->SpeedButton6,
                           FDialog->CalcDateBox};
    expected[0]->setFocus(Qt::TabFocusReason);
    auto holds = [](QWidget* widget, QWidget* focus) {
        return focus && (focus == widget || widget->isAncestorOf(focus));
    };
    for (std::size_t i = 0; i + 1 < std::size(expected); ++i) {
        ASSERT_TRUE(holds(expected[i], QApplication::focusWidget())) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(holds(expected[i + 1], QApplication::focusWidget()))
            << "after " << expected[i]->objectName().toStdString() << " came "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : "nothing");
    }
    FDialog->hide();
}

TEST_F(CutDialogTest, ALongCustomerShowsFromItsStartAcrossThePageWithTheWholeNameAsToolTip)
{
    const QString name = u"Общество с ограниченной ответственностью «Лесная компания „Вальдхольц“»"_s;
    auto cut = BaranovichiCut();
    cut->Ticket().SetCustomer(name);
    FDialog->SetFirstPageActive();
    FDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FDialog.get()));
    FDialog->SetValues(*cut);
    QLineEdit* text = FDialog->CustomerEditBox->lineEdit();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->hasFocus());
    EXPECT_EQ(text->cursorPosition(), 0) << "the start of the name shows, not its tail";
    EXPECT_EQ(FDialog->CustomerEditBox->toolTip(), name);
    EXPECT_EQ(text->toolTip(), name);
    // The box takes the width of the page, not half of it.
    QWidget* page = FDialog->PCSpices->widget(0);
    EXPECT_GT(FDialog->CustomerEditBox->width(), page->width() * 6 / 10)
        << FDialog->CustomerEditBox->width() << " of " << page->width();
    // Texts of the location and the permit read from their start too.
    FDialog->CompartmentEdit->setText(u"Квартал с очень длинным обозначением, которое не помещается в поле"_s);
    EXPECT_EQ(FDialog->CompartmentEdit->cursorPosition(), 0);
    FDialog->hide();
}

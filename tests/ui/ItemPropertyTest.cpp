#include "CutDialogTestSupport.h"

#include "config/StringTable.h"
#include "model/Cut.h"
#include "model/TaxesDiscount.h"
#include "platform/text/TextEntry.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/LookupList.h"
#include "ui/ItemProperty.h"
#include "ui/NameListBox.h"
#include "ui/SimpleProperty.h"
#include "ui/SpicesCostProperty.h"
#include "ui/SpicesProperty.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextCursor>

#include <cmath>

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
    // The dialog loaded with the cut and shown on its first page, active, as a user sees it.
    void ShowOnFirstPage(const TCut& cut)
    {
        FDialog->SetValues(cut);
        FDialog->SetFirstPageActive();
        FDialog->show();
        QApplication::setActiveWindow(FDialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(FDialog.get()));
    }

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

// Esc, "Отмена" and the close button ask before anything the user changed is thrown away: a line,
// a text, a number, a date, a list, a box ticked. Unchanged, the dialog closes at once.
TEST_F(CutDialogTest, CancelAsksWheneverAnythingDiffersFromWhatWasLoaded)
{
    auto cut = BaranovichiCut();
    {
        MessageScript noMessages;
        FDialog->SetValues(*cut);
        FDialog->show();
        QTest::keyClick(FDialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(FDialog->isVisible()) << "an unchanged cut closes without a question";
    }
    const std::pair<const char*, std::function<void(TFormItemProperty&)>> changes[] = {
        {"a species line deleted", [](TFormItemProperty& d) { d.SpicesDeleteBtn->click(); }},
        {"the compartment", [](TFormItemProperty& d) { d.CompartmentEdit->setText(u"13"_s); }},
        {"the customer", [](TFormItemProperty& d) { d.CustomerEditBox->setEditText(u"Другой"_s); }},
        {"the age typed", [](TFormItemProperty& d) { TypeInto(d.AgeEdit, u"40"_s); }},
        {"a date", [](TFormItemProperty& d) { d.InspectionDateEdit->SetDate(QDate(2025, 1, 21)); }},
        {"a box ticked", [](TFormItemProperty& d) { d.PollutedEdit->setChecked(true); }},
        {"the district", [](TFormItemProperty& d) { d.SubForestryEdit->SetKey(2); }},
        {"the main species", [](TFormItemProperty& d) { d.MainSpicesEdit->SetKey(100100); }},
        {"the note", [](TFormItemProperty& d) { d.NoteEdit->appendPlainText(u"третья"_s); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        FDialog->SetValues(*cut);
        FDialog->show();
        change(*FDialog);
        MessageScript messages({MessageButton::No, MessageButton::Yes});
        QTest::keyClick(FDialog.get(), Qt::Key_Escape);
        ASSERT_EQ(messages.Asked().size(), 1u);
        EXPECT_EQ(messages.Asked()[0].text, u"Данные были изменены. Закрыть без сохранения?"_s);
        EXPECT_EQ(messages.Asked()[0].defaultButton, MessageButton::No);
        EXPECT_TRUE(FDialog->isVisible()) << "No keeps the dialog and the change";
        EXPECT_TRUE(FDialog->Modified());
        FDialog->CancelBtn->click();
        EXPECT_FALSE(FDialog->isVisible());
        EXPECT_EQ(messages.Asked().size(), 2u);
    }
    EXPECT_EQ(cut->Count(), 2) << "the caller's record is untouched";
    EXPECT_EQ(cut->Location().Compartment(), u"12"_s);

    // Changed and changed back is unchanged.
    MessageScript noMessages;
    FDialog->SetValues(*cut);
    FDialog->show();
    FDialog->CompartmentEdit->setText(u"13"_s);
    FDialog->CompartmentEdit->setText(u"12"_s);
    FDialog->CancelBtn->click();
    EXPECT_FALSE(FDialog->isVisible());
}

// Adding a line and then cancelling asks too (the question of the lines).
TEST_F(CutDialogTest, AnAddedLineMakesCancelAsk)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->show();
    AnswerNextDialog([](QDialog* dialog) {
        auto* form = qobject_cast<TFormSpicesProperty*>(dialog);
        ASSERT_NE(form, nullptr);
        form->OKBtn->click();
    });
    FDialog->SpicesAddBtn->click();
    EXPECT_EQ(DMSpices->Spices().TotalCount(), 3);
    MessageScript messages({MessageButton::Yes});
    FDialog->CancelBtn->click();
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_FALSE(FDialog->isVisible());
}

// Lines that each fit but whose charges together go beyond what a sum can hold: OK says so and
// keeps the dialog with everything typed, instead of closing and then failing to store the cut.
TEST_F(CutDialogTest, OkWithLinesWhoseChargeTogetherCannotBeStoredKeepsTheDialog)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->show();
    for (int i = 0; i < 2; ++i) {
        AnswerNextDialog([](QDialog* dialog) {
            auto* line = qobject_cast<TFormSpicesProperty*>(dialog);
            ASSERT_NE(line, nullptr);
            TypeInto(line->VolumeAllowedEdit, u"1"_s);
            TypeInto(line->VolumeActualEdit, u"2"_s);
            TypeInto(line->PriceEdit, u"500000000000000"_s); // 500 trillion to pay on each line
            line->OKBtn->click();
        });
        FDialog->SpicesAddBtn->click();
    }
    ASSERT_EQ(DMSpices->Spices().TotalCount(), 4);
    MessageScript boxes({MessageButton::Ok});
    FDialog->OkBtn->click();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_TRUE(boxes.Asked()[0].text.contains(u"выходит за допустимые пределы"_s)) << boxes.Asked()[0].text.toStdString();
    EXPECT_TRUE(FDialog->isVisible());
    EXPECT_EQ(DMSpices->Spices().TotalCount(), 4);

    // One line taken out, the rest fits.
    FDialog->SpicesDeleteBtn->click();
    FDialog->OkBtn->click();
    EXPECT_FALSE(FDialog->isVisible());
    EXPECT_EQ(FDialog->result(), QDialog::Accepted);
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
    ASSERT_NO_FATAL_FAILURE(ShowOnFirstPage(*cut));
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

// The calculation grid shows every figure whole, its cells' and its footer's, also after a wider
// line comes in; what the columns leave of the grid goes to the last one.
TEST_F(CutDialogTest, TheCalculationGridShowsEveryFigureWholeAndItsLastColumnTakesTheRest)
{
    auto cut = BaranovichiCut();
    const auto line = [](const QString& name, double allowed, double actual, double price) {
        auto item = std::make_unique<TSpicesItem>();
        item->SetSpices(name);
        item->SetAllowed(allowed);
        item->SetActual(actual);
        item->SetPrice(Money::FromReal(price));
        return item;
    };
    cut->AddItem(line(u"Ольха черная"_s, 1111.111, 12345.678, 1234567.89));
    cut->AddItem(line(u"Сосна"_s, 99999.125, 99999.5, 99999.99));
    FDialog->SetValues(*cut);
    // As wide as the screen lets a window be (the tests' screen is 800 pixels wide).
    FDialog->resize(QSize(900, 640).boundedTo(FDialog->screen()->availableGeometry().size()));
    FDialog->show();
    FDialog->PCSpices->setCurrentIndex(2);
    QApplication::processEvents();

    DataGrid& grid = *FDialog->SpicesGrid;
    QHeaderView* header = grid.View()->horizontalHeader();
    const auto check = [&](const char* when) {
        const QFontMetrics cells = grid.View()->fontMetrics();
        const QFontMetrics footer = grid.Footer()->fontMetrics();
        const QAbstractItemModel* shown = grid.View()->model();
        int figures = 0;
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            const int width = header->sectionSize(column);
            for (int row = 0; row < shown->rowCount(); ++row) {
                const QString text = shown->index(row, column).data().toString();
                figures += text.isEmpty() ? 0 : 1;
                EXPECT_GE(width, cells.horizontalAdvance(text) + 8) << when << ": \"" << text.toStdString() << "\"";
            }
            const QString sum = grid.FooterText(column);
            EXPECT_GE(width, footer.horizontalAdvance(sum) + 8) << when << ": footer \"" << sum.toStdString() << "\"";
        }
        EXPECT_GE(figures, 3 * 7) << when;
        const int last = grid.ColumnCount() - 1;
        const int end = header->sectionViewportPosition(last) + header->sectionSize(last);
        // Columns wider together than a grid the screen has room for are scrolled to, never cut.
        if (end > grid.View()->viewport()->width()) {
            // The view sets its scroll range a moment after the columns change.
            const int overflow = end - grid.View()->viewport()->width();
            EXPECT_TRUE(QTest::qWaitFor([&] { return grid.View()->horizontalScrollBar()->maximum() >= overflow; }, 2000))
                << when << ": the rest is scrolled to";
        } else {
            EXPECT_EQ(end, grid.View()->viewport()->width()) << when << ": the last column ends where the grid does";
        }
    };
    check("loaded");

    DMSpices->AddSpices(0, *line(u"Лиственница"_s, 7654321.5, 8765432.25, 987654321.75));
    QApplication::processEvents();
    check("a wider line added");
    FDialog->hide();
}
// Changing a line with "Изменить" alone, with no line added or deleted, still reaches the cut.
TEST_F(CutDialogTest, AnEditedLineAloneReachesTheRecord)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->SpicesGrid->SetCurrentRow(0);
    AnswerNextDialog([](QDialog* dialog) {
        auto* form = qobject_cast<TFormSpicesProperty*>(dialog);
        ASSERT_NE(form, nullptr);
        TypeInto(form->VolumeActualEdit, u"14"_s);
        form->OKBtn->click();
    });
    FDialog->SpicesEditBtn->click();
    TCut back;
    FDialog->GetValues(back);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0).Spices(), u"Сосна"_s);
    EXPECT_EQ(back.Items(0).Actual(), 14.0);
    EXPECT_EQ(back.Items(0).Over(), 4.0);
    EXPECT_EQ(back.Items(1).Spices(), u"Ель"_s);
    EXPECT_EQ(back.Items(1).Actual(), 8.0);
}

namespace {

// Types the text key by key, as a keyboard does; QTest::keyClicks knows Latin letters only.
void TypeKeys(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

QString TextOf(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
}

void Clear(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->setEditText(QString());
    else
        qobject_cast<QPlainTextEdit*>(box)->clear();
}

QWidget* KeysTarget(QWidget* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->lineEdit();
    if (auto* note = qobject_cast<QPlainTextEdit*>(box))
        return note->viewport()->parentWidget();
    return box;
}

} // namespace

// Every text box takes at most the characters its field of the document holds, as it is typed:
// exactly that many are taken and kept through OK and the cuts table, one more is refused and
// the status line says so. The lengths are the document's.
TEST_F(CutDialogTest, EveryTextBoxTakesExactlyTheLengthOfItsField)
{
    struct Case
    {
        const char* title;
        QWidget* box;
        int length;
        std::function<QString(const TCut&)> stored;
    };
    TFormItemProperty& d = *FDialog;
    const Case cases[] = {
        {"Наименование", d.CustomerEditBox, 120, [](const TCut& c) { return c.Ticket().Customer(); }},
        {"Квартал", d.CompartmentEdit, 10, [](const TCut& c) { return c.Location().Compartment(); }},
        {"Выдел", d.StandEdit, 20, [](const TCut& c) { return c.Location().Stand(); }},
        {"Лесосека", d.CutEdit, 5, [](const TCut& c) { return c.Location().Cut(); }},
        {"Номер", d.TicketNumberEdit, 10, [](const TCut& c) { return c.Ticket().Number(); }},
        {"Должность", d.PositionBox, 60, [](const TCut& c) { return c.PersonPosition(); }},
        {"Фамилия", d.PersonBox, 30, [](const TCut& c) { return c.PersonName(); }},
        {"Примечания", d.NoteEdit, 240, [](const TCut& c) { return c.Note(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto cut = BaranovichiCut();
        FDialog->SetValues(*cut);
        Clear(c.box);
        const QString full = QString(c.length - 1, u'Ж') + u'ў';
        TypeKeys(KeysTarget(c.box), full);
        EXPECT_EQ(TextOf(c.box), full);
        EXPECT_TRUE(FDialog->EntryStatusL->text().isEmpty()) << FDialog->EntryStatusL->text().toStdString();
        TypeKeys(KeysTarget(c.box), u"Я"_s);
        EXPECT_EQ(TextOf(c.box), full) << "one character more is refused";
        EXPECT_EQ(FDialog->EntryStatusL->text(),
                  u"В поле «%1» %2: лишние не вставлены."_s.arg(QString::fromUtf8(c.title),
                                                                NotMoreThanCharacters(c.length)));
        FDialog->GetValues(*cut);
        EXPECT_EQ(c.stored(*cut), full);
        DMCuts->NewFile();
        DMCuts->AddCut(*cut);
        TCut stored;
        ASSERT_TRUE(DMCuts->GetCut(stored));
        EXPECT_EQ(c.stored(stored), full) << "the document keeps every character";
    }
}

TEST_F(CutDialogTest, APasteIntoTheNoteKeepsItsStartAndSaysSo)
{
    auto cut = BaranovichiCut();
    cut->SetNote(QString(230, u'н'));
    FDialog->SetValues(*cut);
    FDialog->NoteEdit->moveCursor(QTextCursor::End);
    FDialog->NoteEdit->insertPlainText(u"\nВставленный текст"_s);
    EXPECT_EQ(FDialog->NoteEdit->toPlainText(), QString(230, u'н') + u"\nВставленн"_s);
    EXPECT_EQ(FDialog->EntryStatusL->text(), u"В поле «Примечания» не больше 240 знаков: лишние не вставлены."_s);
}

// What the code page of the documents can't store is refused as it is typed and named; the
// letters of Belarusian names are stored as typed.
TEST_F(CutDialogTest, CharactersTheDocumentCantStoreAreRefusedAndNamed)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->CustomerEditBox->setEditText(QString());
    TypeKeys(FDialog->CustomerEditBox->lineEdit(), u"Łąka ✓ Барысаў і Ўладзь"_s);
    EXPECT_EQ(FDialog->CustomerEditBox->currentText(), u"ka  Барысаў і Ўладзь"_s);
    EXPECT_EQ(FDialog->EntryStatusL->text(), u"Знак «✓» (U+2713) нельзя сохранить в документе, он не вставлен."_s)
        << "the status line says what was refused last";
    FDialog->CompartmentEdit->clear();
    FDialog->CompartmentEdit->insert(u"1✓2Ł"_s); // a paste
    EXPECT_EQ(FDialog->CompartmentEdit->text(), u"12"_s);
    EXPECT_EQ(FDialog->EntryStatusL->text(), u"Знаки «✓» (U+2713), «Ł» (U+0141) нельзя сохранить в документе, они не вставлены."_s);

    FDialog->GetValues(*cut);
    DMCuts->NewFile();
    DMCuts->AddCut(*cut);
    TCut stored;
    ASSERT_TRUE(DMCuts->GetCut(stored));
    EXPECT_EQ(stored.Ticket().Customer(), u"ka  Барысаў і Ўладзь"_s);
    EXPECT_FALSE(stored.Ticket().Customer().contains(u'?'));
}

// Numbers: only the characters of the box's kind go in; a value out of range is brought to the
// limit and the status line says so; nothing that is typed becomes another number in silence.
TEST_F(CutDialogTest, NumericBoxesTakeOnlyTheirKindAndSayWhatTheyChange)
{
    struct Case
    {
        const char* name;
        NumericEdit* box;
        QString typed;
        double held;
        QString status; // empty: nothing to say
    };
    TFormItemProperty& d = *FDialog;
    const Case cases[] = {
        {"letters in the coefficient", d.UserCoefficientEdit, u"abc"_s, 1.25,
         u"В поле «Коэффициент» можно ввести только цифры и одну запятую."_s},
        {"a second separator", d.UserCoefficientEdit, u"1,2,3"_s, 1.23,
         u"В поле «Коэффициент» можно ввести только цифры и одну запятую."_s},
        {"the coefficient's top", d.UserCoefficientEdit, u"10000,5"_s, 10000,
         u"В поле «Коэффициент» не больше 10\u00A0000,0000: поставлено 10\u00A0000,0000 вместо 10\u00A0000,5000."_s},
        {"the coefficient's bottom is 0", d.UserCoefficientEdit, u"0"_s, 0, {}},
        // Digits past a box's decimals are refused as they are typed, never rounded away.
        {"four decimals of the coefficient", d.UserCoefficientEdit, u"0,12345"_s, 0.1234,
         u"В поле «Коэффициент» не больше 4 знаков после запятой: лишние не вставлены."_s},
        {"three decimals of the discount", d.DiscountEdit, u"12,3456"_s, 12.345,
         u"В поле «Скидка, %» не больше 3 знаков после запятой: лишние не вставлены."_s},
        {"as many decimals as the box has", d.UserCoefficientEdit, u"0,1234"_s, 0.1234, {}},
        // An emptied coefficient keeps its value (0 would make every valuation cost nothing); an
        // emptied discount is 0; both say so.
        {"an emptied coefficient", d.UserCoefficientEdit, u"\b"_s, 1.25,
         u"В поле «Коэффициент» пусто: оставлено 1,2500."_s},
        {"an emptied discount", d.DiscountEdit, u"\b"_s, 0, u"В поле «Скидка, %» пусто: поставлено 0,0."_s},
        {"the discount's top", d.DiscountEdit, u"49,95"_s, 49.9,
         u"В поле «Скидка, %» не больше 49,9: поставлено 49,9 вместо 49,95."_s},
        {"a minus in the discount", d.DiscountEdit, u"-5"_s, 5,
         u"В поле «Скидка, %» можно ввести только цифры и одну запятую."_s},
        {"a separator in the age", d.AgeEdit, u"8,5"_s, 85, u"В поле «Возраст, лет» можно ввести только цифры."_s},
        {"the age's top", d.AgeEdit, u"300"_s, 256,
         u"В поле «Возраст, лет» не больше 256: поставлено 256 вместо 300."_s},
        {"an empty age", d.AgeEdit, u"\b"_s, 1, u"В поле «Возраст, лет» пусто: поставлено 1."_s},
        {"a year far beyond", d.YearEdit, u"99999999999999"_s, 2100,
         u"В поле «Год» не больше 2100: поставлено 2100 вместо 99999999999999."_s},
        {"a negative year", d.YearEdit, u"-5"_s, 2010,
         u"В поле «Год» не меньше 2010: поставлено 2010 вместо 5."_s},
        {"a year of the permits", d.YearEdit, u"2031"_s, 2031, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cut = BaranovichiCut();
        FDialog->SetValues(*cut);
        TypeInto(c.box, c.typed);
        EXPECT_DOUBLE_EQ(c.box->Value(), c.held);
        EXPECT_EQ(FDialog->EntryStatusL->text(), c.status);
    }
}

// The status line's note about an entry goes once that entry is corrected: a date that does not
// exist, then a good one; a number brought to its limit, then one within it. Another box's good
// entry leaves the note.
TEST_F(CutDialogTest, ANoteGoesWhenTheEntryItSpeaksOfIsCorrected)
{
    auto cut = BaranovichiCut();
    ASSERT_NO_FATAL_FAILURE(ShowOnFirstPage(*cut));
    DatePicker* date = FDialog->TicketDateEdit;
    const auto typeDate = [date](const QString& digits) {
        date->setFocus(Qt::TabFocusReason);
        date->findChild<QLineEdit*>()->setCursorPosition(0);
        QTest::keyClicks(date, digits);
    };
    typeDate(u"31022024"_s);
    FDialog->TicketNumberEdit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(FDialog->EntryStatusL->text().contains(u"«31.02.2024» не существует"_s))
        << FDialog->EntryStatusL->text().toStdString();
    TypeInto(FDialog->YearEdit, u"2025"_s);
    EXPECT_TRUE(FDialog->EntryStatusL->text().contains(u"не существует"_s)) << "another box's entry";
    typeDate(u"28022024"_s);
    EXPECT_EQ(date->Date(), QDate(2024, 2, 28));
    EXPECT_EQ(FDialog->EntryStatusL->text(), QString());

    FDialog->PCSpices->setCurrentIndex(1);
    TypeInto(FDialog->UserCoefficientEdit, u"20000"_s);
    ASSERT_TRUE(FDialog->EntryStatusL->text().contains(u"не больше 10"_s)) << FDialog->EntryStatusL->text().toStdString();
    TypeInto(FDialog->UserCoefficientEdit, u"1,5"_s);
    EXPECT_EQ(FDialog->EntryStatusL->text(), QString());
    FDialog->hide();
}

// A date typed as it is written, with its separators, goes into its box whole: the keyboard stays
// in the box, and the box after it (the year) is left as it was.
TEST_F(CutDialogTest, ADateTypedWithItsSeparatorsStaysInItsBoxAndLeavesTheYearAlone)
{
    auto cut = BaranovichiCut();
    ASSERT_NO_FATAL_FAILURE(ShowOnFirstPage(*cut));
    const double year = FDialog->YearEdit->Value();
    FDialog->TicketDateEdit->setFocus(Qt::TabFocusReason);
    FDialog->TicketDateEdit->findChild<QLineEdit*>()->setCursorPosition(0);
    // Each key goes where the keyboard is, as a user's keys do.
    for (const QChar ch : u"15.03.2025"_s) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    EXPECT_TRUE(FDialog->TicketDateEdit->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == FDialog->TicketDateEdit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TCut back;
    FDialog->GetValues(back);
    EXPECT_EQ(back.Ticket().IssueDate(), QDate(2025, 3, 15));
    EXPECT_EQ(FDialog->YearEdit->Value(), year);
    EXPECT_EQ(FDialog->EntryStatusL->text(), QString());
    FDialog->hide();
}

// A date that does not exist, typed and ended with Enter for OK: the dialog stays open once with the
// note, as it does for a number brought to a limit; the date the box had is what a second Enter takes.
TEST_F(CutDialogTest, EnterAfterADateThatDoesNotExistKeepsTheDialogOpenOnceWithTheNote)
{
    auto cut = BaranovichiCut();
    const QDate issued = cut->Ticket().IssueDate();
    ASSERT_NO_FATAL_FAILURE(ShowOnFirstPage(*cut));
    MessageScript noMessages;
    FDialog->TicketDateEdit->setFocus(Qt::TabFocusReason);
    FDialog->TicketDateEdit->findChild<QLineEdit*>()->setCursorPosition(0);
    const auto press = [](int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    for (const QChar ch : u"31022024"_s)
        press(0, QString(ch));
    press(Qt::Key_Return, u"\r"_s);
    EXPECT_TRUE(FDialog->isVisible()) << "the refused date was not seen yet";
    EXPECT_TRUE(FDialog->EntryStatusL->text().contains(u"«31.02.2024» не существует"_s))
        << FDialog->EntryStatusL->text().toStdString();
    press(Qt::Key_Return, u"\r"_s);
    EXPECT_FALSE(FDialog->isVisible());
    EXPECT_EQ(FDialog->result(), QDialog::Accepted);
    TCut back;
    FDialog->GetValues(back);
    EXPECT_EQ(back.Ticket().IssueDate(), issued);
}

// Enter in a name box, its whole text selected as the keyboard came into it, is OK at once, whether
// or not the text is one of the list's names.
TEST_F(CutDialogTest, EnterInANameBoxWithItsTextSelectedIsOk)
{
    auto cut = BaranovichiCut();
    DMForestry->Customers().AddValue(cut->Ticket().Customer());
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "a name of the list" : "a name typed");
        if (!listed)
            cut->Ticket().SetCustomer(u"Не из списка"_s);
        ASSERT_NO_FATAL_FAILURE(ShowOnFirstPage(*cut));
        MessageScript noMessages;
        FDialog->CustomerEditBox->setFocus(Qt::TabFocusReason);
        QLineEdit* text = FDialog->CustomerEditBox->lineEdit();
        text->selectAll();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(QApplication::focusWidget(), &enter);
        EXPECT_FALSE(FDialog->isVisible());
        EXPECT_EQ(FDialog->result(), QDialog::Accepted);
        TCut back;
        FDialog->GetValues(back);
        EXPECT_EQ(back.Ticket().Customer(), cut->Ticket().Customer());
        FDialog->hide();
    }
}

// A key of a catalog the catalog does not list (a damaged or older catalog) is kept and shown as
// such, with the name the cut has, until the user picks another.
TEST_F(CutDialogTest, KeysTheCatalogsDoNotListAreKeptWithTheirNames)
{
    auto cut = BaranovichiCut();
    cut->Info().SetMainSpices(999999);
    cut->Location().SetGPLHOID(77);
    cut->Location().SetGPLHO(u"Старое ГПЛХО"_s);
    cut->Location().SetForestry(u"Старый лесхоз"_s);
    cut->Location().SetSubForestry(u"Старое лесничество"_s);
    cut->Info().SetForestType(31);
    FDialog->SetValues(*cut);
    EXPECT_EQ(FDialog->MainSpicesEdit->placeholderText(), u"код 999999 (нет в справочнике)"_s);
    EXPECT_EQ(FDialog->GPLHOEdit->placeholderText(), u"код 77 (нет в справочнике)"_s);
    // Below an association the catalog lacks, the enterprises shown are another's: not looked up.
    EXPECT_EQ(FDialog->ForestryEdit->placeholderText(), u"код 1 (нет в справочнике)"_s);
    EXPECT_EQ(FDialog->SubForestryEdit->placeholderText(), u"код 1 (нет в справочнике)"_s);
    EXPECT_TRUE(FDialog->LocationChosen());

    MessageScript noMessages;
    FDialog->show();
    FDialog->OkBtn->click();
    EXPECT_EQ(FDialog->result(), QDialog::Accepted);
    TCut back;
    back.Location().SetGPLHO(u"Старое ГПЛХО"_s);
    back.Location().SetForestry(u"Старый лесхоз"_s);
    back.Location().SetSubForestry(u"Старое лесничество"_s);
    FDialog->GetValues(back);
    EXPECT_EQ(back.Info().MainSpices(), 999999);
    EXPECT_EQ(back.Location().GPLHOID(), 77);
    EXPECT_EQ(back.Location().ForestryID(), 1);
    EXPECT_EQ(back.Location().SubForestryID(), 1);
    EXPECT_EQ(back.Location().GPLHO(), u"Старое ГПЛХО"_s);
    EXPECT_EQ(back.Location().Forestry(), u"Старый лесхоз"_s);
    EXPECT_EQ(back.Location().SubForestry(), u"Старое лесничество"_s);
    EXPECT_EQ(back.Info().ForestType(), 31);
}

// Names a cut carries for keys the catalogs list under other names (a document from another
// office, or one made before a catalog was edited) stay unless another entry is picked; the box
// shows the stored name and the catalog's in its tool tip.
TEST_F(CutDialogTest, StoredPlaceNamesStayUnlessAnotherEntryIsPicked)
{
    auto cut = BaranovichiCut();
    cut->Location().SetGPLHO(u"Брестское ГПЛХО"_s); // as the catalog has it
    cut->Location().SetForestry(u"Барановичский опытный лесхоз"_s);
    cut->Location().SetSubForestry(u"Лесничество <b>№1</b>"_s);
    FDialog->SetValues(*cut);
    EXPECT_TRUE(FDialog->GPLHOEdit->StoredName().isEmpty()) << "the same name: nothing to keep apart";
    EXPECT_FALSE(FDialog->GPLHOEdit->toolTip().contains(u"В справочнике"_s));
    EXPECT_EQ(FDialog->ForestryEdit->StoredName(), u"Барановичский опытный лесхоз"_s);
    EXPECT_TRUE(FDialog->ForestryEdit->toolTip().endsWith(u"В справочнике: Барановичский лесхоз"_s))
        << FDialog->ForestryEdit->toolTip().toStdString();
    EXPECT_EQ(FDialog->SubForestryEdit->StoredName(), u"Лесничество <b>№1</b>"_s);
    // A tip with a name that looks like markup is escaped: read as the user reads it.
    const QString tip = FDialog->SubForestryEdit->toolTip();
    const QString shown = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    EXPECT_TRUE(shown.endsWith(u"В справочнике: Барановичское лесничество"_s)) << tip.toStdString();
    EXPECT_FALSE(tip.contains(u"<b>"_s)) << tip.toStdString();

    // Only the note changed, then OK: the stored names are written back as they were.
    FDialog->show();
    FDialog->NoteEdit->setPlainText(u"Другая заметка"_s);
    MessageScript noMessages;
    FDialog->OkBtn->click();
    ASSERT_EQ(FDialog->result(), QDialog::Accepted);
    auto back = BaranovichiCut(); // a record without the stored names: they come from the dialog
    FDialog->GetValues(*back);
    EXPECT_EQ(back->Location().Forestry(), u"Барановичский опытный лесхоз"_s);
    EXPECT_EQ(back->Location().SubForestry(), u"Лесничество <b>№1</b>"_s);
    EXPECT_EQ(back->Note(), u"Другая заметка"_s);

    // Picking the same entry keeps the stored name; picking another takes the catalog's.
    FDialog->SetValues(*cut);
    const int same = FDialog->SubForestryEdit->currentIndex();
    ASSERT_GE(same, 0);
    emit FDialog->SubForestryEdit->activated(same);
    EXPECT_EQ(FDialog->SubForestryEdit->StoredName(), u"Лесничество <b>№1</b>"_s);
    ASSERT_GT(FDialog->SubForestryEdit->count(), 1);
    const int other = same == 0 ? 1 : 0;
    FDialog->SubForestryEdit->setCurrentIndex(other);
    emit FDialog->SubForestryEdit->activated(other);
    EXPECT_TRUE(FDialog->SubForestryEdit->StoredName().isEmpty());
    EXPECT_FALSE(FDialog->SubForestryEdit->toolTip().contains(u"В справочнике"_s));
    auto picked = BaranovichiCut();
    FDialog->GetValues(*picked);
    EXPECT_EQ(picked->Location().SubForestry(), FDialog->SubForestryEdit->ShownText());
    EXPECT_NE(picked->Location().SubForestry(), u"Лесничество <b>№1</b>"_s);
    EXPECT_EQ(picked->Location().Forestry(), u"Барановичский опытный лесхоз"_s);
}

// A cut loaded after another of a different enterprise shows its own district, not one of the
// enterprise loaded before.
TEST_F(CutDialogTest, ACutLoadedAfterAnotherShowsItsOwnDistrict)
{
    auto first = BaranovichiCut();
    FDialog->SetValues(*first);
    const QString firstDistrict = FDialog->SubForestryEdit->currentText();
    ASSERT_FALSE(firstDistrict.isEmpty());

    auto second = BaranovichiCut();
    second->Location().SetGPLHOID(2);
    second->Location().SetForestryID(1);
    second->Location().SetSubForestryID(1);
    FDialog->SetValues(*second);
    EXPECT_EQ(FDialog->GPLHOEdit->currentText(), u"Витебское ГПЛХО"_s);
    const QString secondDistrict = FDialog->SubForestryEdit->currentText();
    EXPECT_FALSE(secondDistrict.isEmpty());
    EXPECT_NE(secondDistrict, firstDistrict);
    TCut back;
    FDialog->GetValues(back);
    EXPECT_EQ(back.Location().GPLHOID(), 2);
    EXPECT_EQ(back.Location().SubForestry(), secondDistrict);
    const QString forestry = back.Location().Forestry();
    EXPECT_FALSE(forestry.isEmpty());

    FDialog->SetValues(*first);
    EXPECT_EQ(FDialog->SubForestryEdit->currentText(), firstDistrict);
}

// Each of the nine name list buttons acts on its own box and its own list.
TEST_F(CutDialogTest, EachNameListButtonActsOnItsOwnBoxAndList)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    TFormItemProperty& d = *FDialog;
    struct Row
    {
        const char* name;
        QComboBox* box;
        TStringTable& list;
        QToolButton* add;
        QToolButton* edit;
        QToolButton* remove;
    };
    const Row rows[] = {
        {"customers", d.CustomerEditBox, DMForestry->Customers(), d.AddCustomerBtn, d.EditCustomerBtn,
         d.DeleteCustomerBtn},
        {"positions", d.PositionBox, DMForestry->Positions(), d.SpeedButton1, d.SpeedButton2, d.SpeedButton3},
        {"persons", d.PersonBox, DMForestry->Persons(), d.SpeedButton4, d.SpeedButton5, d.SpeedButton6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString added = u"Новое %1"_s.arg(QString::fromLatin1(row.name));
        std::vector<QStringList> othersBefore;
        for (const Row& other : rows)
            othersBefore.push_back(other.list.Values());

        row.box->setEditText(added);
        AnswerNextDialog([](QDialog* dialog) { dialog->accept(); });
        row.add->click();
        EXPECT_TRUE(row.list.Values().contains(added));
        EXPECT_GE(row.box->findText(added), 0);

        row.box->setEditText(added);
        AnswerNextDialog([&added](QDialog* dialog) {
            dialog->findChild<QLineEdit*>()->setText(added + u" 2"_s);
            dialog->accept();
        });
        row.edit->click();
        EXPECT_TRUE(row.list.Values().contains(added + u" 2"_s));
        EXPECT_FALSE(row.list.Values().contains(added));

        row.box->setEditText(added + u" 2"_s);
        MessageScript yes({MessageButton::Yes});
        row.remove->click();
        EXPECT_FALSE(row.list.Values().contains(added + u" 2"_s));
        EXPECT_LT(row.box->findText(added + u" 2"_s), 0);

        for (std::size_t i = 0; i < std::size(rows); ++i) {
            if (&rows[i] != &row) {
                EXPECT_EQ(rows[i].list.Values(), othersBefore[i]) << rows[i].name;
                EXPECT_LT(rows[i].box->findText(added), 0) << rows[i].name;
            }
        }
    }
}

// A new name or a renamed one may be no longer than the field of its box.
TEST_F(CutDialogTest, ANameForAListTakesNoMoreThanItsField)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->PersonBox->setEditText(QString());
    QString typed;
    AnswerNextDialog([&typed](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(u"ValueEdit"_s);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        TypeKeys(edit, QString(35, u'ф'));
        typed = edit->text();
        dialog->accept();
    });
    FDialog->SpeedButton4->click();
    EXPECT_EQ(typed, QString(30, u'ф'));
    EXPECT_TRUE(DMForestry->Persons().Values().contains(QString(30, u'ф')));
}

// The dialog opens in the first box of its page, keeps its size from one showing to the next and
// turns its pages with Ctrl+Tab and Ctrl+PgDn from any box, and with its access letters.
TEST_F(CutDialogTest, PagesAreReachedFromTheKeyboardAndTheSizeStays)
{
    auto cut = BaranovichiCut();
    ASSERT_NO_FATAL_FAILURE(ShowOnFirstPage(*cut));
    // The box the dialog gives the keyboard to (once it is active).
    const auto holds = [this](QWidget* box) {
        QWidget* focus = FDialog->focusWidget();
        return focus && (focus == box || box->isAncestorOf(focus));
    };
    EXPECT_TRUE(holds(FDialog->CustomerEditBox)) << "the first field, not OK";
    const QSize size = FDialog->size();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(FDialog->PCSpices->currentIndex(), 1);
    EXPECT_TRUE(holds(FDialog->CutKindEdit));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(FDialog->PCSpices->currentIndex(), 2);
    FDialog->OkBtn->setFocus();
    QTest::keyClick(FDialog->OkBtn, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(FDialog->PCSpices->currentIndex(), 0) << "round, and from the buttons too";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(FDialog->PCSpices->currentIndex(), 2);
    // Alt+П, as a Russian keyboard sends it (QTest knows Latin keys only).
    QKeyEvent alt(QEvent::KeyPress, QChar(u'П').unicode(), Qt::AltModifier, u"п"_s);
    QApplication::sendEvent(QApplication::focusWidget(), &alt);
    EXPECT_EQ(FDialog->PCSpices->currentIndex(), 1) << "Alt+П";
    for (int page = 0; page < FDialog->PCSpices->count(); ++page)
        EXPECT_TRUE(FDialog->PCSpices->tabText(page).contains(u'&')) << page;

    FDialog->hide();
    FDialog->SetValues(*BaranovichiCut());
    FDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FDialog.get()));
    EXPECT_EQ(FDialog->size(), size);
    EXPECT_TRUE(holds(FDialog->CutKindEdit)) << "the first field of the page shown";
    FDialog->hide();
}

// The discount typed in the cut dialog reaches the coefficient the timber cost dialog values with.
TEST_F(CutDialogTest, TheTypedDiscountReachesTheTimberCostCoefficient)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    TypeInto(FDialog->DiscountEdit, u"20"_s);
    Money valued;
    QString explained;
    AnswerNextDialog([&valued, &explained](QDialog* dialog) {
        auto* line = qobject_cast<TFormSpicesProperty*>(dialog);
        ASSERT_NE(line, nullptr);
        AnswerNextDialog([&valued, &explained](QDialog* costDialog) {
            auto* cost = qobject_cast<TFormSpicesCostProperty*>(costDialog);
            ASSERT_NE(cost, nullptr);
            TypeInto(cost->VolumeBigEdit, u"10"_s);
            TypeInto(cost->TaxesBigEdit, u"100"_s);
            valued = cost->CostEdit->MoneyValue().value_or(Money::Zero());
            explained = cost->InfoL->text();
            cost->OkBtn->click();
        });
        line->AddBtn->click();
        line->OKBtn->click();
    });
    FDialog->SpicesAddBtn->click();

    TCut typed;
    FDialog->GetValues(typed);
    ASSERT_EQ(typed.Info().Discount(), 20.0);
    TTaxesDiscount expected;
    const TInfo& info = typed.Info();
    expected.SetAge(info.Age());
    expected.SetBuilding(info.Building());
    expected.SetCutKind(info.CutKind());
    expected.SetDiscount(info.Discount());
    expected.SetForestCategory(info.ForestCategory());
    expected.SetForestType(info.ForestType());
    expected.SetHardAccessed(info.HardAccessed());
    expected.SetMainSpices(info.MainSpices());
    expected.SetPolluted(info.Polluted());
    expected.SetUserCoefficient(info.UserCoefficient());
    expected.SetSpices(100100);
    // The cost box shows two decimals of volume × rate × coefficient.
    EXPECT_NEAR(static_cast<double>(valued.ToReal()), 1000.0 * expected.Coefficient(), 0.005);
    EXPECT_EQ(explained, expected.Info());
    expected.SetDiscount(12.5);
    EXPECT_GT(std::abs(static_cast<double>(valued.ToReal()) - 1000.0 * expected.Coefficient()), 1.0)
        << "the discount loaded, not the one typed";
}

// A text of the cut longer than its box (a template written by hand, an older settings file) is
// held to the field when it is loaded, and the status line says so; the loaded state is what the
// boxes hold, so an untouched dialog still closes without a question.
TEST_F(CutDialogTest, ALoadedTextLongerThanItsFieldIsCutAndSaid)
{
    auto cut = BaranovichiCut();
    cut->Location().SetCut(u"1234567"_s);
    FDialog->SetValues(*cut);
    EXPECT_EQ(FDialog->CutEdit->text(), u"12345"_s);
    EXPECT_EQ(FDialog->EntryStatusL->text(), u"В поле «Лесосека» не больше 5 знаков: лишние не вставлены."_s);
    EXPECT_FALSE(FDialog->Modified());
    FDialog->SetValues(*BaranovichiCut());
    EXPECT_TRUE(FDialog->EntryStatusL->text().isEmpty()) << "each showing starts with an empty status line";
}

// A number brought to its limit as the box is left for OK: the dialog stays open once, so that the
// status line is read; going on to another box reads it too.
TEST_F(CutDialogTest, OkAfterABoxChangedAnEntryKeepsTheDialogOpenOnce)
{
    auto cut = BaranovichiCut();
    FDialog->SetValues(*cut);
    FDialog->show();
    MessageScript noMessages;
    TypeInto(FDialog->AgeEdit, u"300"_s); // left for the OK button, as a click leaves it
    FDialog->OkBtn->click();
    EXPECT_TRUE(FDialog->isVisible()) << "the change was not seen yet";
    EXPECT_EQ(FDialog->EntryStatusL->text(), u"В поле «Возраст, лет» не больше 256: поставлено 256 вместо 300."_s);
    FDialog->OkBtn->click();
    EXPECT_FALSE(FDialog->isVisible());
    EXPECT_EQ(FDialog->result(), QDialog::Accepted);

    FDialog->SetValues(*cut);
    FDialog->show();
    TypeInto(FDialog->AgeEdit, u"300"_s);
    TypeInto(FDialog->TaxesRankEdit, u"2"_s); // went on to another box: the line was read
    FDialog->OkBtn->click();
    EXPECT_FALSE(FDialog->isVisible());
}

TEST_F(CutDialogTest, ALongCustomerShowsFromItsStartAcrossThePageWithTheWholeNameAsToolTip)
{
    const QString name = u"Общество с ограниченной ответственностью «Лесная компания „Вальдхольц“»"_s;
    auto cut = BaranovichiCut();
    cut->Ticket().SetCustomer(name);
    // As the main window opens it: loaded, then shown on its first page, in its first box.
    FDialog->SetFirstPageActive();
    FDialog->SetValues(*cut);
    FDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FDialog.get()));
    QApplication::processEvents();
    QLineEdit* text = FDialog->CustomerEditBox->lineEdit();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->cursorPosition(), 0) << "the start of the name shows, not its tail";
    EXPECT_EQ(FDialog->CustomerEditBox->toolTip(), name);
    EXPECT_EQ(text->toolTip(), name);
    // The box takes the width of the page, not half of it.
    QWidget* page = FDialog->PCSpices->widget(0);
    EXPECT_GT(FDialog->CustomerEditBox->width(), page->width() * 6 / 10)
        << FDialog->CustomerEditBox->width() << " of " << page->width();
    // The other name lists' boxes read from their start too.
    FDialog->PositionBox->setCurrentText(u"инженер лесного хозяйства первой категории лесхоза"_s);
    EXPECT_EQ(FDialog->PositionBox->lineEdit()->cursorPosition(), 0);
    FDialog->hide();
}

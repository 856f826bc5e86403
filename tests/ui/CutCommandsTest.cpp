#include "WindowTestSupport.h"

#include "config/StxOptions.h"
#include "model/Cut.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/LookupList.h"
#include "ui/CutCommands.h"
#include "ui/ItemProperty.h"
#include "ui/Main.h"
#include "ui/SpicesCostProperty.h"
#include "ui/SpicesProperty.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

class CutCommandsTest : public MainWindowAndCutDialogTest
{
protected:
    void SetUp() override
    {
        MainWindowAndCutDialogTest::SetUp();
        StartWindow();
    }

    // Picks an association in the dialog as the user does (its enterprise 1 follows), then a district.
    static void PickLocation(TFormItemProperty& dialog, const QString& association, int district)
    {
        const int row = dialog.GPLHOEdit->findText(association);
        ASSERT_GE(row, 0);
        dialog.GPLHOEdit->setCurrentIndex(row);
        emit dialog.GPLHOEdit->activated(row);
        dialog.SubForestryEdit->SetKey(district);
    }

    static TFormItemProperty* CutDialog(QDialog* dialog)
    {
        auto* form = qobject_cast<TFormItemProperty*>(dialog);
        EXPECT_NE(form, nullptr) << "not the cut dialog";
        if (!form)
            dialog->reject();
        return form;
    }

    void AnswerFileDialog(const QString& path)
    {
        SetFileDialogHandlerForTesting([path](const FileDialogRequest&) {
            return std::optional<FileDialogResult>(FileDialogResult{path, 0});
        });
    }

};

QJsonObject Dump(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral(STUMPEX_CLI_PATH), {u"dump"_s, file});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "stumpex-cli dump failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

// The window starts without the cut dialog; the first command makes it, the next ones show the same
// dialog again (with the size and page it was left at), and it goes with its owner.
TEST_F(CutCommandsTest, TheCutDialogIsMadeAtTheFirstCommandAndKeptForTheNext)
{
    EXPECT_FALSE(FCutDialog->Made());
    EXPECT_EQ(FWindow->findChild<TFormItemProperty*>(), nullptr);
    EXPECT_EQ(FormItemProperty, nullptr);

    FWindow->FileCreate->trigger();
    std::vector<QDialog*> shown;
    const auto cancel = [&shown](QDialog* dialog) {
        shown.push_back(dialog);
        if (TFormItemProperty* form = CutDialog(dialog))
            form->CancelBtn->click();
    };
    AnswerNextDialog(cancel);
    FWindow->InsertCut->trigger();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_TRUE(FCutDialog->Made());
    EXPECT_EQ(FormItemProperty, shown[0]);
    EXPECT_EQ(shown[0]->parent(), FWindow.get());

    AnswerNextDialog(cancel);
    FWindow->InsertCut->trigger();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(FWindow->findChildren<TFormItemProperty*>().size(), 1);
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 0);

    FCutDialog.reset();
    EXPECT_EQ(FormItemProperty, nullptr);
    EXPECT_EQ(FWindow->findChild<TFormItemProperty*>(), nullptr);
}

// Made at the first command, the dialog opens at the size it had when it was made at start and
// the event loop ran before it first showed (its lines' columns are fitted to their titles after
// it is made). Its size hint is compared: the test screen is smaller than the dialog.
TEST_F(CutCommandsTest, TheCutDialogMadeAtTheFirstCommandOpensAtTheSizeOfOneMadeAtStart)
{
    FWindow->show();
    QSize atStart;
    {
        TFormItemProperty early(FWindow.get());
        QCoreApplication::processEvents();
        early.show();
        atStart = early.sizeHint();
        early.hide();
    }
    FWindow->FileCreate->trigger();
    QSize atFirstCommand;
    AnswerNextDialog([&atFirstCommand](QDialog* dialog) {
        atFirstCommand = dialog->sizeHint();
        if (TFormItemProperty* form = CutDialog(dialog))
            form->CancelBtn->click();
    });
    FWindow->InsertCut->trigger();
    EXPECT_EQ(atFirstCommand, atStart);
}

TEST_F(CutCommandsTest, TheConfirmedHeaderBecomesTheTemplateOfTheNextCutAndCancelWritesNothing)
{
    FWindow->FileCreate->trigger();
    AnswerNextDialog([](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        EXPECT_EQ(form->PCSpices->currentIndex(), 0);
        PickLocation(*form, u"Витебское ГПЛХО"_s, 2);
        form->CustomerEditBox->setEditText(u"ОАО «Полоцклес»"_s);
        form->CompartmentEdit->setText(u"44"_s);
        form->PositionBox->setEditText(u"лесничий"_s);
        form->CalcDateBox->SetDate(QDate(2020, 1, 1));
        form->SaveDefaultBox->setChecked(true);
        form->PCSpices->setCurrentIndex(2);
        form->OkBtn->click();
    });
    FWindow->InsertCut->trigger();
    EXPECT_FALSE(FCutDialog->Dialog().SaveDefaultBox->isChecked());
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 1);
    EXPECT_TRUE(DMCuts->Changed());

    // The next insert starts from that header, dated today, without lines, on the first page.
    QFile ini(PathFinder->IniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    ini.close();
    AnswerNextDialog([](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        EXPECT_EQ(form->PCSpices->currentIndex(), 0);
        EXPECT_EQ(form->CustomerEditBox->currentText(), u"ОАО «Полоцклес»"_s);
        EXPECT_EQ(form->GPLHOEdit->currentText(), u"Витебское ГПЛХО"_s);
        EXPECT_EQ(form->SubForestryEdit->Key(), 2);
        EXPECT_EQ(form->CompartmentEdit->text(), u"44"_s);
        EXPECT_EQ(form->PositionBox->currentText(), u"лесничий"_s);
        EXPECT_EQ(form->CalcDateBox->Date(), QDate::currentDate());
        EXPECT_TRUE(DMSpices->IsEmpty());
        // Cancel with the box ticked stores nothing and writes no template.
        form->CustomerEditBox->setEditText(u"Отменено"_s);
        form->SaveDefaultBox->setChecked(true);
        MessageScript closeUnsaved({MessageButton::Yes});
        form->CancelBtn->click();
    });
    FWindow->InsertCut->trigger();
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 1);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), settings);
    ini.close();
}

TEST_F(CutCommandsTest, EditOpensOnTheLastPageAndCancelLeavesTheDocumentAlone)
{
    FWindow->FileCreate->trigger();
    AnswerNextDialog([](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
        form->PCSpices->setCurrentIndex(1);
        form->OkBtn->click();
    });
    FWindow->InsertCut->trigger();
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 1);

    AnswerNextDialog([](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        EXPECT_EQ(form->PCSpices->currentIndex(), 1);
        form->CompartmentEdit->setText(u"99"_s);
        MessageScript closeUnsaved({MessageButton::Yes});
        form->CancelBtn->click();
    });
    // A double click on the list of cuts edits the cut, as the command does.
    emit FWindow->MasterGrid->RowActivated(0);
    EXPECT_EQ(DMCuts->CutsTable().Cursor().AsText(CutsColumn::Compartment), u"1"_s);

    AnswerNextDialog([](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        form->CompartmentEdit->setText(u"99"_s);
        form->OkBtn->click();
    });
    FWindow->EditCut->trigger();
    EXPECT_EQ(DMCuts->CutsTable().Cursor().AsText(CutsColumn::Compartment), u"99"_s);
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 1);
}

// Editing with "Использовать как шаблон" ticked writes the edited cut as the template.
TEST_F(CutCommandsTest, AnEditWithTheTemplateBoxTickedWritesTheTemplate)
{
    FWindow->FileCreate->trigger();
    AnswerNextDialog([](QDialog* dialog) {
        if (TFormItemProperty* form = CutDialog(dialog)) {
            PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
            form->OkBtn->click();
        }
    });
    FWindow->InsertCut->trigger();
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 1);

    AnswerNextDialog([](QDialog* dialog) {
        if (TFormItemProperty* form = CutDialog(dialog)) {
            form->CompartmentEdit->setText(u"77"_s);
            form->StandEdit->setText(u"8"_s);
            form->SaveDefaultBox->setChecked(true);
            form->OkBtn->click();
        }
    });
    FWindow->EditCut->trigger();
    EXPECT_FALSE(FCutDialog->Dialog().SaveDefaultBox->isChecked());
    TCut next;
    next.LoadFromFile(PathFinder->IniFile());
    EXPECT_EQ(next.Location().Compartment(), u"77"_s);
    EXPECT_EQ(next.Location().Stand(), u"8"_s);
    EXPECT_EQ(next.Location().GPLHOID(), 1);
}

// A cut inserted while the filter of the list hides it: the status bar says so, and the commands
// act only on a row the list shows and highlights, never on a hidden or an unmarked one.
TEST_F(CutCommandsTest, ACutTheFilterHidesIsToldAndTheCommandsFollowTheShownRow)
{
    FWindow->show();
    QApplication::setActiveWindow(FWindow.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    FWindow->FileCreate->trigger();
    const auto insert = [this](const QString& customer) {
        AnswerNextDialog([customer](QDialog* dialog) {
            if (TFormItemProperty* form = CutDialog(dialog)) {
                PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
                form->CustomerEditBox->setEditText(customer);
                form->OkBtn->click();
            }
        });
        FWindow->InsertCut->trigger();
    };
    insert(u"Бор"_s);
    insert(u"Дубрава"_s);
    FWindow->MasterGrid->SetFilterText(0, u"бор"_s);
    ASSERT_EQ(FWindow->MasterGrid->ShownRowCount(), 1);
    EXPECT_TRUE(FWindow->statusBar()->currentMessage().isEmpty());

    insert(u"Ельник"_s);
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 3);
    EXPECT_TRUE(FWindow->statusBar()->currentMessage().contains(u"фильтр"_s))
        << FWindow->statusBar()->currentMessage().toStdString();
    // Whatever the commands act on now is the row the list shows and marks, also once the
    // keyboard comes back to the list (which then takes a row of its own).
    QApplication::setActiveWindow(FWindow.get());
    FWindow->MasterGrid->View()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(FWindow->MasterGrid->View()->hasFocus());
    const bool enabled = FWindow->EditCut->isEnabled();
    EXPECT_EQ(FWindow->EditDelete->isEnabled(), enabled);
    EXPECT_EQ(FWindow->FilePrint->isEnabled(), enabled);
    if (enabled) {
        const int row = FWindow->MasterGrid->CurrentRow();
        ASSERT_GE(FWindow->MasterGrid->ShownRow(row), 0);
        EXPECT_TRUE(FWindow->MasterGrid->View()->selectionModel()->isRowSelected(
            FWindow->MasterGrid->ShownRow(row), QModelIndex()))
            << "the row acted on is highlighted";
        TCut current;
        ASSERT_TRUE(DMCuts->GetCut(current));
        EXPECT_EQ(current.Ticket().Customer(), u"Бор"_s);
    }

    // A cut the filter shows clears the message.
    insert(u"Борок"_s);
    EXPECT_TRUE(FWindow->statusBar()->currentMessage().isEmpty());
    FWindow->hide();
}

// The note that the filter hides the cut just stored goes as soon as it is no longer true.
TEST_F(CutCommandsTest, TheNoteOfACutTheFilterHidesGoesWhenItIsNoLongerTrue)
{
    FWindow->show();
    const auto insert = [this](const QString& customer) {
        AnswerNextDialog([customer](QDialog* dialog) {
            if (TFormItemProperty* form = CutDialog(dialog)) {
                PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
                form->CustomerEditBox->setEditText(customer);
                form->OkBtn->click();
            }
        });
        FWindow->InsertCut->trigger();
    };
    const struct
    {
        const char* name;
        std::function<void()> action;
        bool stays;
    } cases[] = {
        {"the filter cleared", [this] { FWindow->MasterGrid->SetFilterText(0, QString()); }, false},
        {"a filter that shows it", [this] { FWindow->MasterGrid->SetFilterText(0, u"ельн"_s); }, false},
        {"another filter that hides it too", [this] { FWindow->MasterGrid->SetFilterText(0, u"бо"_s); }, true},
        {"another document",
         [this] {
             MessageScript unsaved({MessageButton::No});
             FWindow->FileCreate->trigger();
         },
         false},
        {"the document closed",
         [this] {
             MessageScript unsaved({MessageButton::No});
             FWindow->FileClose->trigger();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            MessageScript unsaved({MessageButton::No});
            FWindow->FileCreate->trigger();
        }
        FWindow->MasterGrid->SetFilterText(0, QString());
        insert(u"Бор"_s);
        FWindow->MasterGrid->SetFilterText(0, u"бор"_s);
        insert(u"Ельник"_s);
        ASSERT_TRUE(FWindow->statusBar()->currentMessage().contains(u"фильтр списка ее не показывает"_s));
        c.action();
        EXPECT_EQ(FWindow->statusBar()->currentMessage().isEmpty(), !c.stays)
            << FWindow->statusBar()->currentMessage().toStdString();
    }
    FWindow->hide();
}

// A filter that hides every cut leaves nothing to edit: the command opens no dialog, even when its
// handler is reached some other way than through the disabled action.
TEST_F(CutCommandsTest, EditDoesNothingWhenTheFilterHidesEveryCut)
{
    FWindow->FileCreate->trigger();
    AnswerNextDialog([](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
        form->OkBtn->click();
    });
    FWindow->InsertCut->trigger();
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 1);

    FWindow->MasterGrid->SetFilterText(0, u"нет такого"_s);
    EXPECT_FALSE(FWindow->EditCut->isEnabled());

    bool opened = false;
    QTimer watch;
    watch.setSingleShot(true);
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    watch.start(0);
    FWindow->EditCutHandler();
    EXPECT_FALSE(opened) << "the cut dialog opened for a cut the grid does not show";
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 1);
}

// A name with a date in it, whose last digits a file dialog takes for an extension, is saved as a
// document all the same, found again by "Открыть ..."; a list exported under a workbook's name while
// the CSV filter is chosen is that workbook.
TEST_F(CutCommandsTest, ANameWithADateIsSavedAsADocumentAndAListAsTheKindItsNameSays)
{
    FWindow->FileCreate->trigger();
    AnswerFileDialog(FTemp.Path(u"акт 01.12.2024"_s));
    FWindow->FileSaveAs->trigger();
    const QString document = FTemp.Path(u"акт 01.12.2024.stx"_s);
    EXPECT_TRUE(QFile::exists(document));
    EXPECT_FALSE(QFile::exists(FTemp.Path(u"акт 01.12.2024"_s)));
    EXPECT_EQ(QFileInfo(DMCuts->FileName()), QFileInfo(document));
    EXPECT_EQ(Dump(document).value(u"cuts"_s).toArray().size(), 0);

    AnswerFileDialog(FTemp.Path(u"список.xlsx"_s)); // the first filter, CSV, left chosen
    FWindow->FileExport->trigger();
    QFile list(FTemp.Path(u"список.xlsx"_s));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.read(4).startsWith("PK\x03\x04")) << "a workbook, not a text";
    EXPECT_EQ(FWindow->statusBar()->currentMessage(), u"Список лесосек записан в «%1»."_s.arg(list.fileName()));
}

// The program is ended from outside (a logout) while a cut is being typed: the cut goes into the
// document as its OK would put it, so the copy written for recovery holds it; the template stays as
// it was. A dialog whose cut has no place yet, or one left untouched, keeps nothing.
TEST_F(CutCommandsTest, ACutBeingTypedWhenTheProgramIsEndedGoesIntoTheDocument)
{
    FWindow->FileCreate->trigger();
    const QByteArray settings = FTemp.Read(QFileInfo(PathFinder->IniFile()).fileName());
    bool keptWithoutPlace = true;
    AnswerNextDialog([&keptWithoutPlace](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        form->CustomerEditBox->setEditText(u"ООО «Недописанное»"_s);
        form->ForestryEdit->SetKey(std::nullopt);
        keptWithoutPlace = KeepOpenCutOnEnd();
        EXPECT_TRUE(form->isVisible());
        PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
        form->SaveDefaultBox->setChecked(true);
        EXPECT_TRUE(KeepOpenCutOnEnd());
    });
    FWindow->InsertCut->trigger();
    EXPECT_FALSE(keptWithoutPlace);
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 1);
    TCut stored;
    ASSERT_TRUE(DMCuts->GetCut(stored));
    EXPECT_EQ(stored.Ticket().Customer(), u"ООО «Недописанное»"_s);
    EXPECT_TRUE(DMCuts->Changed());
    EXPECT_EQ(FTemp.Read(QFileInfo(PathFinder->IniFile()).fileName()), settings) << "the template is not written";

    AnswerNextDialog([](QDialog* dialog) {
        EXPECT_FALSE(KeepOpenCutOnEnd()) << "nothing typed";
        dialog->reject();
    });
    FWindow->EditCut->trigger();
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 1);
    EXPECT_FALSE(KeepOpenCutOnEnd()) << "no dialog open";
}

// A rate table added and chosen in the settings while the window runs (from the command line, say)
// is what "Параметры" shows as chosen, and once confirmed there a valuation takes its rates.
TEST_F(CutCommandsTest, ATableChosenInTheSettingsMeanwhileIsShownChosenAndValuesTheNextLine)
{
    const QString ini = PathFinder->IniFile();
    FTemp.Write(u"data/Taxes/Taxes2026.txt"_s, "[100100]\r\n1=100.00;50.00;10.00;1.00\r\n");
    TStxOptions elsewhere;
    elsewhere.LoadFromFile(ini);
    elsewhere.NameTaxesTable(ini, u"Таксы 2026"_s, u"Taxes2026.txt"_s);
    elsewhere.SetTaxesSelected(u"Таксы 2026"_s);
    elsewhere.SaveToFile(ini);

    QString shown;
    AnswerNextDialog([&shown](QDialog* dialog) {
        auto* box = dialog->findChild<QComboBox*>(u"TaxesBox"_s);
        ASSERT_NE(box, nullptr);
        shown = box->currentText();
        dialog->accept();
    });
    FWindow->ServiceOptions->trigger();
    EXPECT_EQ(shown, u"Таксы 2026"_s);
    TStxOptions stored;
    stored.LoadFromFile(ini);
    EXPECT_EQ(stored.TaxesSelected(), u"Таксы 2026"_s);

    double big = 0;
    FWindow->FileCreate->trigger();
    AnswerNextDialog([&big](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
        form->PCSpices->setCurrentIndex(2);
        AnswerNextDialog([&big](QDialog* lineDialog) {
            auto* line = qobject_cast<TFormSpicesProperty*>(lineDialog);
            ASSERT_NE(line, nullptr);
            AnswerNextDialog([&big](QDialog* costDialog) {
                auto* cost = qobject_cast<TFormSpicesCostProperty*>(costDialog);
                ASSERT_NE(cost, nullptr);
                TypeInto(cost->VolumeBigEdit, u"1"_s);
                cost->GetTaxesBtn->click();
                big = cost->TaxesBigEdit->Value();
                cost->OkBtn->click();
            });
            line->AddBtn->click();
            line->OKBtn->click();
        });
        form->SpicesAddBtn->click();
        form->OkBtn->click();
    });
    FWindow->InsertCut->trigger();
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 1);
    EXPECT_EQ(big, 100.0) << "the rate of pine, class 1, in the table chosen";
}

// A new user's first document: one cut with two species lines, one valued from the shipped rate
// table, one with a typed price; saved, reopened, a line deleted, saved again, and read back with
// the command-line dump. Every money figure is worked out here by hand.
TEST_F(CutCommandsTest, FirstDocumentFromInsertToSecondSaveReadsBackWithTheRightMoney)
{
    const QString file = FTemp.Path(u"Доначисления.stx"_s);
    FWindow->FileCreate->trigger();

    AnswerNextDialog([](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
        form->CustomerEditBox->setEditText(u"ООО «Лесэкспорт»"_s);
        form->CompartmentEdit->setText(u"12"_s);
        form->PCSpices->setCurrentIndex(2);

        // Pine: allowed 10 m³, valued by assortments at the 2025 rates of class 1
        // (34.67, 24.75, 12.38): 10 × 34.67 + 5 × 24.75 + 2 × 12.38 = 495.21 for 17 m³.
        AnswerNextDialog([](QDialog* lineDialog) {
            auto* line = qobject_cast<TFormSpicesProperty*>(lineDialog);
            ASSERT_NE(line, nullptr);
            TypeInto(line->VolumeAllowedEdit, u"10"_s);
            AnswerNextDialog([](QDialog* costDialog) {
                auto* cost = qobject_cast<TFormSpicesCostProperty*>(costDialog);
                ASSERT_NE(cost, nullptr);
                TypeInto(cost->VolumeBigEdit, u"10"_s);
                TypeInto(cost->VolumeMedEdit, u"5"_s);
                TypeInto(cost->VolumeSmlEdit, u"2"_s);
                cost->GetTaxesBtn->click();
                cost->OkBtn->click();
            });
            line->AddBtn->click();
            line->OKBtn->click();
        });
        form->SpicesAddBtn->click();

        // Spruce: allowed 5, harvested 8, price 1000 typed.
        AnswerNextDialog([](QDialog* lineDialog) {
            auto* line = qobject_cast<TFormSpicesProperty*>(lineDialog);
            ASSERT_NE(line, nullptr);
            line->SpicesBox->SetKey(100200);
            TypeInto(line->VolumeAllowedEdit, u"5"_s);
            TypeInto(line->VolumeActualEdit, u"8"_s);
            TypeInto(line->PriceEdit, u"1000"_s);
            line->OKBtn->click();
        });
        form->SpicesAddBtn->click();
        form->OkBtn->click();
    });
    FWindow->InsertCut->trigger();
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 1);

    AnswerFileDialog(file);
    FWindow->FileSaveAs->trigger();
    ASSERT_TRUE(QFile::exists(file));

    QJsonObject saved = Dump(file);
    QJsonArray cuts = saved.value(u"cuts"_s).toArray();
    QJsonArray lines = saved.value(u"lines"_s).toArray();
    ASSERT_EQ(cuts.size(), 1);
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject cut = cuts[0].toObject();
    EXPECT_EQ(cut.value(u"Customer"_s).toString(), u"ООО «Лесэкспорт»"_s);
    EXPECT_EQ(cut.value(u"SubForestry"_s).toString(), u"Барановичское лесничество"_s);
    // Pine: over 7, average 495.21 / 10 = 49.521, to pay 49.521 × 7 = 346.647.
    // Spruce: over 3, average 1000 / 5 = 200, to pay 600. Together 946.647.
    EXPECT_EQ(cut.value(u"ToPay"_s).toString(), u"946.6470"_s);
    EXPECT_EQ(cut.value(u"Over"_s).toDouble(), 10.0);
    const QJsonObject spruce = lines[0].toObject(); // lines come by species name
    const QJsonObject pine = lines[1].toObject();
    EXPECT_EQ(spruce.value(u"Spices"_s).toString(), u"Ель"_s);
    EXPECT_EQ(spruce.value(u"Cost"_s).toString(), u"1000.0000"_s);
    EXPECT_EQ(spruce.value(u"CostAverage"_s).toString(), u"200.0000"_s);
    EXPECT_EQ(spruce.value(u"CostToPay"_s).toString(), u"600.0000"_s);
    EXPECT_FALSE(spruce.value(u"HasValue"_s).toBool());
    EXPECT_EQ(pine.value(u"Spices"_s).toString(), u"Сосна"_s);
    EXPECT_EQ(pine.value(u"VolumeActual"_s).toDouble(), 17.0);
    EXPECT_EQ(pine.value(u"Cost"_s).toString(), u"495.2100"_s);
    EXPECT_EQ(pine.value(u"CostAverage"_s).toString(), u"49.5210"_s);
    EXPECT_EQ(pine.value(u"CostToPay"_s).toString(), u"346.6470"_s);
    EXPECT_TRUE(pine.value(u"HasValue"_s).toBool());
    EXPECT_EQ(pine.value(u"TaxesBig"_s).toString(), u"34.6700"_s);
    EXPECT_EQ(pine.value(u"TaxesMed"_s).toString(), u"24.7500"_s);
    EXPECT_EQ(pine.value(u"TaxesSml"_s).toString(), u"12.3800"_s);
    EXPECT_EQ(pine.value(u"TaxesCrown"_s).toString(), u"0.7900"_s);

    // Reopen, drop the spruce line, save again.
    FWindow->FileClose->trigger();
    AnswerFileDialog(file);
    FWindow->FileOpen->trigger();
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 1);
    AnswerNextDialog([](QDialog* dialog) {
        TFormItemProperty* form = CutDialog(dialog);
        if (!form)
            return;
        EXPECT_EQ(form->PCSpices->currentIndex(), 2) << "the page shown last";
        DataSource& source = DMSpices->DSSpices();
        for (int row = 0; row < source.rowCount(); ++row) {
            if (source.data(source.index(row, SpicesColumn::Spices)).toString() == u"Ель"_s)
                form->SpicesGrid->SetCurrentRow(row);
        }
        form->SpicesDeleteBtn->click();
        form->OkBtn->click();
    });
    FWindow->EditCut->trigger();
    FWindow->FileSave->trigger();
    EXPECT_FALSE(DMCuts->Changed());

    saved = Dump(file);
    cuts = saved.value(u"cuts"_s).toArray();
    lines = saved.value(u"lines"_s).toArray();
    ASSERT_EQ(cuts.size(), 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(cuts[0].toObject().value(u"ToPay"_s).toString(), u"346.6470"_s);
    EXPECT_EQ(lines[0].toObject().value(u"Spices"_s).toString(), u"Сосна"_s);
    EXPECT_EQ(lines[0].toObject().value(u"Cost"_s).toString(), u"495.2100"_s);
    EXPECT_EQ(lines[0].toObject().value(u"TaxesBig"_s).toString(), u"34.6700"_s);
}

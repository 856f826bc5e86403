// What a user does from start to finish, through the real windows (offscreen), down to the bytes
// saved and read back with the command-line dump: the paths where two parts that each pass must
// meet.
#include "WindowTestSupport.h"

#include "data/CutItems.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/LookupList.h"
#include "ui/CutCommands.h"
#include "ui/ItemProperty.h"
#include "ui/Main.h"
#include "ui/SpicesCostProperty.h"
#include "ui/SpicesProperty.h"
#include "ui/SpicesTable.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// Next year's rates: pine and spruce in every rate class, figures no shipped table has.
const QByteArray NextYearsTable = "[100100]\r\n1=50.00;40.00;30.00;20.00\r\n2=50.00;40.00;30.00;20.00\r\n"
                                  "3=50.00;40.00;30.00;20.00\r\n4=50.00;40.00;30.00;20.00\r\n"
                                  "5=50.00;40.00;30.00;20.00\r\n"
                                  "[100200]\r\n1=61.00;51.00;41.00;11.00\r\n2=61.00;51.00;41.00;11.00\r\n"
                                  "3=61.00;51.00;41.00;11.00\r\n4=61.00;51.00;41.00;11.00\r\n"
                                  "5=61.00;51.00;41.00;11.00\r\n";

class UserPathsTest : public MainWindowAndCutDialogTest
{
protected:

    // The program starts: the main window reads the settings as they are now.
    void StartProgram()
    {
        StartWindow();
        FWindow->CatalogViewerHandler = [] { ShowSpicesTable(); };
    }

    static TFormItemProperty* CutDialog(QDialog* dialog)
    {
        auto* form = qobject_cast<TFormItemProperty*>(dialog);
        EXPECT_NE(form, nullptr) << "not the cut dialog: " << dialog->metaObject()->className();
        if (!form)
            dialog->reject();
        return form;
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

    // Renames an entry of a catalog in the catalog viewer, as the user does, and closes it with OK.
    void RenameInCatalog(Catalog catalog, const QString& name, const QString& renamed)
    {
        AnswerNextDialog([=](QDialog* dialog) {
            auto* viewer = qobject_cast<TFormSpicesTable*>(dialog);
            ASSERT_NE(viewer, nullptr);
            viewer->TablesListBox->setCurrentIndex(static_cast<int>(catalog));
            QAbstractItemModel* model = viewer->ViewGrid->View()->model();
            QModelIndex found;
            for (int row = 0; row < model->rowCount() && !found.isValid(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    if (model->index(row, column).data().toString() == name)
                        found = model->index(row, column);
            ASSERT_TRUE(found.isValid());
            ASSERT_TRUE(model->setData(found, renamed, Qt::EditRole));
            viewer->OkBtn->click();
        });
        FWindow->FileSpices->trigger();
    }

    // Picks a row of a lookup list as the user does.
    static void Pick(LookupList& box, const QString& text)
    {
        const int row = box.findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        box.setCurrentIndex(row);
        emit box.activated(row);
    }

    // "Лесосека ...": a cut of the given customer with one line of `species`, valued in the
    // timber cost dialog with "Получить таксы" on 10, 5 and 2 m³ of large, medium and small timber.
    // `firstSpecies`, when given, is picked first and valued, then the line's species is changed.
    void InsertValuedCut(const QString& customer, const QString& species, const QString& firstSpecies = {})
    {
        AnswerNextDialog([=](QDialog* dialog) {
            TFormItemProperty* form = CutDialog(dialog);
            if (!form)
                return;
            PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
            form->CustomerEditBox->setEditText(customer);
            form->PCSpices->setCurrentIndex(2);
            AnswerNextDialog([=](QDialog* lineDialog) {
                auto* line = qobject_cast<TFormSpicesProperty*>(lineDialog);
                ASSERT_NE(line, nullptr);
                TypeInto(line->VolumeAllowedEdit, u"10"_s);
                // The first valuation is added; one there already is changed.
                const auto value = [line](bool add) {
                    AnswerNextDialog([](QDialog* costDialog) {
                        auto* cost = qobject_cast<TFormSpicesCostProperty*>(costDialog);
                        ASSERT_NE(cost, nullptr);
                        TypeInto(cost->VolumeBigEdit, u"10"_s);
                        TypeInto(cost->VolumeMedEdit, u"5"_s);
                        TypeInto(cost->VolumeSmlEdit, u"2"_s);
                        cost->GetTaxesBtn->click();
                        EXPECT_EQ(cost->LoadTaxesStatusL->text(), u"Таксы: исправлено"_s);
                        cost->OkBtn->click();
                    });
                    (add ? line->AddBtn : line->EditBtn)->click();
                };
                if (!firstSpecies.isEmpty()) {
                    Pick(*line->SpicesBox, firstSpecies);
                    value(true);
                }
                Pick(*line->SpicesBox, species);
                value(firstSpecies.isEmpty());
                line->OKBtn->click();
            });
            form->SpicesAddBtn->click();
            form->OkBtn->click();
        });
        FWindow->InsertCut->trigger();
    }

    void SaveAs(const QString& file)
    {
        SetFileDialogHandlerForTesting([file](const FileDialogRequest&) {
            return std::optional<FileDialogResult>(FileDialogResult{file, 0});
        });
        FWindow->FileSaveAs->trigger();
        SetFileDialogHandlerForTesting({});
        ASSERT_TRUE(QFile::exists(file));
        ASSERT_FALSE(DMCuts->Changed());
    }

    // The document as the command line reads it from the file.
    static QJsonObject Dump(const QString& file)
    {
        QProcess process;
        process.start(QStringLiteral(STUMPEX_CLI_PATH), {u"dump"_s, file});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            ADD_FAILURE() << "stumpex-cli dump failed: " << process.readAllStandardError().toStdString();
            return {};
        }
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    // The one line of the one cut of a saved document.
    static QJsonObject OnlyLine(const QString& file)
    {
        const QJsonObject saved = Dump(file);
        const QJsonArray lines = saved.value(u"lines"_s).toArray();
        EXPECT_EQ(saved.value(u"cuts"_s).toArray().size(), 1);
        EXPECT_EQ(lines.size(), 1);
        return lines.isEmpty() ? QJsonObject() : lines[0].toObject();
    }

    // Next year's rates, 10, 5 and 2 m³ of pine: 10 × 50 + 5 × 40 + 2 × 30 = 760.
    static void ExpectValuedAtNextYearsPineRates(const QJsonObject& line)
    {
        EXPECT_EQ(line.value(u"Spices"_s).toString(), u"Сосна"_s);
        EXPECT_TRUE(line.value(u"HasValue"_s).toBool());
        EXPECT_EQ(line.value(u"TaxesBig"_s).toString(), u"50.0000"_s);
        EXPECT_EQ(line.value(u"TaxesMed"_s).toString(), u"40.0000"_s);
        EXPECT_EQ(line.value(u"TaxesSml"_s).toString(), u"30.0000"_s);
        EXPECT_EQ(line.value(u"TaxesFireWood"_s).toString(), u"20.0000"_s);
        EXPECT_EQ(line.value(u"Cost"_s).toString(), u"760.0000"_s);
        EXPECT_EQ(line.value(u"VolumeActual"_s).toDouble(), 17.0);
        // Allowed 10, harvested 17: 7 over at 760 / 10 = 76 a cubic metre.
        EXPECT_EQ(line.value(u"CostToPay"_s).toString(), u"532.0000"_s);
    }

};

} // namespace

// Next year's table comes by e-mail: "Параметры" → "Добавить таблицу такс ...", named, "ОК"; a new
// cut's line is valued with "Получить таксы" at its rates; the document keeps rates and cost.
TEST_F(UserPathsTest, ANextYearsTableAddedInTheOptionsValuesTheNextLine)
{
    const QString mail = FTemp.Write(u"mail/Taxes2026.txt"_s, NextYearsTable);
    StartProgram();
    AnswerNextDialog([mail](QDialog* options) {
        FileDialogRecorder files({FileDialogResult{mail, 0}});
        MessageScript told({MessageButton::Ok});
        AnswerNextDialog([](QDialog* named) { QTest::keyClick(named, Qt::Key_Return); });
        options->findChild<QPushButton*>(u"AddTaxesBtn"_s)->click();
        EXPECT_EQ(options->findChild<QComboBox*>(u"TaxesBox"_s)->currentText(), u"Таксы 2026"_s);
        options->findChild<QPushButton*>(u"OkBtn"_s)->click();
    });
    FWindow->ServiceOptions->trigger();
    EXPECT_EQ(FTemp.Read(u"data/Taxes/Taxes2026.txt"_s), NextYearsTable);

    FWindow->FileCreate->trigger();
    InsertValuedCut(u"ООО «Лесэкспорт»"_s, u"Сосна"_s);
    const QString file = FTemp.Path(u"Акт 2026.stx"_s);
    SaveAs(file);
    ExpectValuedAtNextYearsPineRates(OnlyLine(file));

    // The next start lists it by its name, chosen.
    TStxOptions restarted;
    restarted.LoadFromFile(PathFinder->IniFile());
    EXPECT_EQ(restarted.TaxesSelected(), u"Таксы 2026"_s);
    EXPECT_TRUE(restarted.TaxesList().contains(u"Таксы 2026=Taxes2026.txt"_s));
}

// The same table added from a terminal with `stumpex-cli taxes add`, then the program started.
TEST_F(UserPathsTest, ANextYearsTableAddedFromTheCommandLineValuesTheNextLine)
{
    // The command line finds the user's folders where the system says: the program is given the same.
    TPathFinder paths(FTemp.Path(u"config"_s), FTemp.Path(u"program"_s), FTemp.Path(u"xdg-data/Stumpex"_s));
    PathFinder = &paths;
    const QString mail = FTemp.Write(u"mail/Taxes2026.txt"_s, NextYearsTable);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, FTemp.Path(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, FTemp.Path(u"xdg-data"_s));
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(STUMPEX_CLI_PATH), {u"taxes"_s, u"add"_s, mail});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    ASSERT_EQ(FTemp.Read(u"xdg-data/Stumpex/Taxes/Taxes2026.txt"_s), NextYearsTable);

    StartProgram();
    EXPECT_EQ(StxOptions->TaxesSelected(), u"Таксы 2026"_s);
    FWindow->FileCreate->trigger();
    InsertValuedCut(u"ООО «Лесэкспорт»"_s, u"Сосна"_s);
    const QString file = FTemp.Path(u"Акт 2026.stx"_s);
    SaveAs(file);
    ExpectValuedAtNextYearsPineRates(OnlyLine(file));

    // Torn down before the finder it uses goes.
    FCutDialog.reset();
    FWindow.reset();
    PathFinder = FPathFinder.get();
}

// A line valued as pine, then its species changed to spruce in the species line dialog and valued
// again: the rates and the cost saved are the spruce's.
TEST_F(UserPathsTest, ASpeciesChangedInTheLineDialogIsValuedAtItsOwnRates)
{
    FTemp.Write(u"data/Taxes/Taxes2026.txt"_s, NextYearsTable);
    StartProgram();
    StxOptions->SetTaxesSelected(u"Taxes2026.txt"_s); // chosen under its file name
    FWindow->FileCreate->trigger();
    InsertValuedCut(u"ООО «Ельник»"_s, u"Ель"_s, u"Сосна"_s);
    const QString file = FTemp.Path(u"Ельник.stx"_s);
    SaveAs(file);
    const QJsonObject line = OnlyLine(file);
    EXPECT_EQ(line.value(u"Spices"_s).toString(), u"Ель"_s);
    EXPECT_EQ(line.value(u"TaxesBig"_s).toString(), u"61.0000"_s);
    EXPECT_EQ(line.value(u"TaxesMed"_s).toString(), u"51.0000"_s);
    EXPECT_EQ(line.value(u"TaxesSml"_s).toString(), u"41.0000"_s);
    // 10 × 61 + 5 × 51 + 2 × 41 = 947.
    EXPECT_EQ(line.value(u"Cost"_s).toString(), u"947.0000"_s);
}

// A district renamed in the catalog viewer: a new cut offers the new name and stores it; a cut
// made before keeps the name it was stored with, also through an edit that changes only its note.
TEST_F(UserPathsTest, ADistrictRenamedInTheCatalogsIsOfferedToNewCutsAndOldCutsKeepTheirName)
{
    StartProgram();
    FWindow->FileCreate->trigger();
    AnswerNextDialog([](QDialog* dialog) {
        if (TFormItemProperty* form = CutDialog(dialog)) {
            PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
            form->CustomerEditBox->setEditText(u"Старая"_s);
            form->OkBtn->click();
        }
    });
    FWindow->InsertCut->trigger();
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 1);

    const QString renamed = u"Барановичское лесничество №2"_s;
    RenameInCatalog(Catalog::SubForestry, u"Барановичское лесничество"_s, renamed);

    // A new cut: the district picked shows the new name, and it is stored.
    AnswerNextDialog([renamed](QDialog* dialog) {
        if (TFormItemProperty* form = CutDialog(dialog)) {
            PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
            EXPECT_EQ(form->SubForestryEdit->currentText(), renamed);
            form->CustomerEditBox->setEditText(u"Новая"_s);
            form->OkBtn->click();
        }
    });
    FWindow->InsertCut->trigger();
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 2);

    // The old cut: shown with its stored name, the catalog's in the tool tip; only its note edited.
    const int oldRow = [] {
        TableCursor cursor(DMCuts->CutsTable());
        for (int row = 0; row < cursor.RecordCount(); ++row)
            if (cursor.ValueAt(row, CutsColumn::Customer) == FieldValue(u"Старая"_s))
                return row;
        return -1;
    }();
    ASSERT_GE(oldRow, 0);
    FWindow->MasterGrid->SetCurrentRow(oldRow);
    AnswerNextDialog([renamed](QDialog* dialog) {
        if (TFormItemProperty* form = CutDialog(dialog)) {
            EXPECT_EQ(form->SubForestryEdit->StoredName(), u"Барановичское лесничество"_s);
            EXPECT_TRUE(form->SubForestryEdit->toolTip().endsWith(u"В справочнике: "_s + renamed))
                << form->SubForestryEdit->toolTip().toStdString();
            form->NoteEdit->setPlainText(u"Проверено"_s);
            form->OkBtn->click();
        }
    });
    FWindow->EditCut->trigger();

    const QString file = FTemp.Path(u"Два акта.stx"_s);
    SaveAs(file);
    QStringList stored;
    for (const QJsonValue& cut : Dump(file).value(u"cuts"_s).toArray())
        stored << cut.toObject().value(u"Customer"_s).toString() + u": "_s +
                      cut.toObject().value(u"SubForestry"_s).toString();
    stored.sort();
    EXPECT_EQ(stored, QStringList({u"Новая: "_s + renamed, u"Старая: Барановичское лесничество"_s}))
        << stored.join(u" | "_s).toStdString();
}

// A catalog may name a district at more length than a cut stores: the dialog says what the cut
// will hold as soon as it is picked, and that is what is saved.
TEST_F(UserPathsTest, ADistrictNameLongerThanACutHoldsIsSaidWhenPickedAndSavedAsSaid)
{
    StartProgram();
    FWindow->FileCreate->trigger();
    const QString longName = u"Барановичское экспериментальное лесничество №2"_s;
    ASSERT_GT(longName.size(), CutsFieldSize(CutsColumn::SubForestry));
    RenameInCatalog(Catalog::SubForestry, u"Барановичское лесничество"_s, longName);

    const QString kept = longName.left(CutsFieldSize(CutsColumn::SubForestry));
    AnswerNextDialog([&](QDialog* dialog) {
        if (TFormItemProperty* form = CutDialog(dialog)) {
            PickLocation(*form, u"Брестское ГПЛХО"_s, 1);
            ASSERT_EQ(form->SubForestryEdit->currentText(), longName);
            EXPECT_EQ(form->EntryStatusL->text(),
                      u"В лесосеке для названия лесничества не больше 30 знаков: будет записано «"_s + kept + u"»."_s);
            // Another district that fits: the note is no longer true, and goes.
            form->SubForestryEdit->SetKey(2);
            EXPECT_EQ(form->EntryStatusL->text(), QString());
            form->SubForestryEdit->SetKey(1);
            EXPECT_FALSE(form->EntryStatusL->text().isEmpty());
            form->CustomerEditBox->setEditText(u"Длинная"_s);
            form->OkBtn->click();
        }
    });
    FWindow->InsertCut->trigger();
    ASSERT_EQ(DMCuts->CutsTable().TotalCount(), 1);

    // Opened again, the cut shows the name it holds, and nothing more is said.
    AnswerNextDialog([&](QDialog* dialog) {
        if (TFormItemProperty* form = CutDialog(dialog)) {
            EXPECT_EQ(form->SubForestryEdit->StoredName(), kept);
            EXPECT_EQ(form->EntryStatusL->text(), QString());
            form->CancelBtn->click();
        }
    });
    FWindow->EditCut->trigger();

    const QString file = FTemp.Path(u"Длинное название.stx"_s);
    SaveAs(file);
    const QJsonArray cuts = Dump(file).value(u"cuts"_s).toArray();
    ASSERT_EQ(cuts.size(), 1);
    EXPECT_EQ(cuts[0].toObject().value(u"SubForestry"_s).toString(), kept);
}

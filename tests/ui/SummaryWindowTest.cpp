// "Файл" → "Сводная ведомость ...": the documents chosen, the window with the three grids, its
// export (the same file as stumpex-cli summary writes) and the way from a cut back to its document.
#include "MainWindowFixture.h"
#include "data/CliRun.h"
#include "data/SummaryTestSupport.h"
#include "support/ShownText.h"
#include "support/TestSupport.h"
#include "support/XlsxReadBack.h"

#include "data/CutItems.h"
#include "data/CutsSummary.h"
#include "model/Cut.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "ui/Main.h"
#include "ui/SummaryWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

FileDialogResult Chosen(const QStringList& paths, int filter = 0)
{
    FileDialogResult result;
    result.path = paths.value(0);
    result.filterIndex = filter;
    result.paths = paths;
    return result;
}

QList<TFormSummary*> SummaryWindows()
{
    QList<TFormSummary*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TFormSummary*>(widget); window && window->isVisible())
            windows.append(window);
    return windows;
}

QStringList Items(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

class SummaryWindowTest : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        for (TFormSummary* window : SummaryWindows())
            delete window;
        MainWindowFixture::TearDown();
    }

    // Runs the command with the files the dialog answers; the window it opened, if any.
    TFormSummary* RunSummary(const QStringList& paths)
    {
        FileDialogRecorder dialogs({Chosen(paths)});
        FWindow->FileSummary->trigger();
        EXPECT_EQ(dialogs.Requests().size(), 1u);
        if (!dialogs.Requests().empty()) {
            EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogKind::OpenMany);
            EXPECT_EQ(dialogs.Requests()[0].filter, u"Файлы программы Таксомер (*.stx)|*.stx"_s);
            EXPECT_FALSE(dialogs.Requests()[0].folderButton.isEmpty()) << "a whole folder can be taken";
        }
        const QList<TFormSummary*> windows = SummaryWindows();
        return windows.isEmpty() ? nullptr : windows.back();
    }

    // The current cut of the main window's list.
    std::int32_t CurrentCutId() const
    {
        TCut cut;
        EXPECT_TRUE(DMCuts->GetCut(cut));
        return cut.ID();
    }

    SummaryFixture FDocs{FTemp};
};

TEST_F(SummaryWindowTest, TheCommandSitsInTheFileMenuAndIsAlwaysAtHand)
{
    QMenu* file = FWindow->menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(FWindow->FileSummary));
    EXPECT_EQ(FWindow->FileSummary->text().remove(u'&'), u"Сводная ведомость ..."_s);
    EXPECT_TRUE(FWindow->FileSummary->isEnabled()) << "no document needs to be open";
}

TEST_F(SummaryWindowTest, ShowsTheDocumentsTheLeftOutOnesAndTheThreeTables)
{
    const QString damaged = FTemp.Write(u"обрыв.stx"_s, FTemp.Read(u"весна.stx"_s).left(100));
    MessageScript none;
    // Chosen in another order: the summary lists them by name.
    TFormSummary* window = RunSummary({FDocs.Summer, damaged, FDocs.Spring});
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isModal()) << "the main window stays at hand";

    const QStringList items = Items(*window->DocumentsList);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], u"весна.stx — лесосек: 2, доначислено: 1\u00A0250,51"_s);
    EXPECT_EQ(items[1], u"лето.stx — лесосек: 2, доначислено: 333,33"_s);
    EXPECT_TRUE(items[2].startsWith(u"обрыв.stx — пропущен: "_s)) << items[2].toStdString();
    EXPECT_TRUE(items[2].contains(u"повреждён"_s)) << items[2].toStdString();
    EXPECT_TRUE(window->TotalL->text().contains(u"1\u00A0583,84"_s)) << window->TotalL->text().toStdString();

    ASSERT_EQ(window->Pages->count(), 3);
    EXPECT_EQ(window->Pages->tabText(0).remove(u'&'), u"Лесосеки"_s);
    EXPECT_EQ(window->Pages->tabText(1).remove(u'&'), u"Итоги"_s);
    EXPECT_EQ(window->Pages->tabText(2).remove(u'&'), u"Породы"_s);

    // The grids as the main window's: footers over the rows shown, sorting and the filter row.
    EXPECT_EQ(window->CutsGrid->ShownRowCount(), 4);
    EXPECT_EQ(window->CutsGrid->FooterText(13), u"1\u00A0583,84"_s);
    EXPECT_TRUE(window->CutsGrid->SortingEnabled());
    EXPECT_TRUE(window->CutsGrid->FilterRowVisible());
    EXPECT_EQ(window->TotalsGrid->ShownRowCount(), 3);
    EXPECT_EQ(window->TotalsGrid->FooterText(2), u"4"_s);
    EXPECT_EQ(window->TotalsGrid->FooterText(4), u"1\u00A0583,84"_s);
    // An enterprise's subtotal is its rows filtered.
    window->TotalsGrid->SetFilterText(0, u"Речицкий"_s);
    EXPECT_EQ(window->TotalsGrid->ShownRowCount(), 2);
    EXPECT_EQ(window->TotalsGrid->FooterText(4), u"1\u00A0250,51"_s);
    EXPECT_EQ(window->SpeciesGrid->ShownRowCount(), 3);
    EXPECT_EQ(window->SpeciesGrid->FooterText(5), u"1\u00A0583,84"_s);
    EXPECT_EQ(window->SpeciesGrid->View()->model()->index(0, 0).data().toString(), u"Дуб"_s);
}

TEST_F(SummaryWindowTest, NothingReadableIsAnErrorAndNoWindow)
{
    MessageScript answers({MessageButton::Ok});
    EXPECT_EQ(RunSummary({FTemp.Path(u"нет.stx"_s)}), nullptr);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(answers.Asked()[0].text.startsWith(u"Ни один документ не прочитан"_s));
    EXPECT_TRUE(answers.Asked()[0].text.contains(u"нет.stx"_s)) << answers.Asked()[0].text.toStdString();

    // Cancelled: nothing at all.
    MessageScript none;
    FileDialogRecorder cancel;
    FWindow->FileSummary->trigger();
    EXPECT_TRUE(SummaryWindows().isEmpty());
}

TEST_F(SummaryWindowTest, ExportWritesWhatTheCommandLineWrites)
{
    MessageScript none;
    TFormSummary* window = RunSummary({FDocs.Spring, FDocs.Summer});
    ASSERT_NE(window, nullptr);

    // A name without an extension takes the chosen filter's: the second is the text form.
    const QString csv = FTemp.Path(u"из окна"_s);
    {
        FileDialogRecorder dialogs({Chosen({csv}, 1)});
        window->ExportBtn->click();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogKind::Save);
        EXPECT_TRUE(dialogs.Requests()[0].overwritePrompt);
    }
    const QString cliCsv = FTemp.Path(u"cli.csv"_s);
    ASSERT_EQ(RunCli({u"summary"_s, cliCsv, FDocs.Spring, FDocs.Summer}).status, 0);
    EXPECT_EQ(FTemp.Read(u"из окна.csv"_s), FTemp.Read(u"cli.csv"_s));

    SKIP_WITHOUT_OPENPYXL();
    const QString xlsx = FTemp.Path(u"из окна.xlsx"_s);
    {
        FileDialogRecorder dialogs({Chosen({xlsx}, 0)});
        window->ExportBtn->click();
    }
    const QString cliXlsx = FTemp.Path(u"cli.xlsx"_s);
    ASSERT_EQ(RunCli({u"summary"_s, cliXlsx, FDocs.Spring, FDocs.Summer}).status, 0);
    const QJsonObject fromWindow = RunXlsxReader(xlsx);
    EXPECT_EQ(fromWindow.value(u"sheets"_s).toArray().size(), 3);
    EXPECT_EQ(fromWindow, RunXlsxReader(cliXlsx));
}

// The names of the documents are whatever the files are called: the list and its tool tips show
// them as they are, never as markup.
TEST_F(SummaryWindowTest, TheDocumentsAreNamedAsTheirFilesAreCalled)
{
    // A file name holds no slash, so no closing tag; an opening one is markup enough.
    const QString marked = FTemp.Write(u"<b>Весна <img src=\"x.png\">.stx"_s, FTemp.Read(u"весна.stx"_s));
    const QString damaged = FTemp.Write(u"<i>обрыв.stx"_s, FTemp.Read(u"весна.stx"_s).left(100));
    MessageScript none;
    TFormSummary* window = RunSummary({marked, damaged});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->DocumentsList->count(), 2);
    const QListWidgetItem* read = window->DocumentsList->item(0);
    const QListWidgetItem* skipped = window->DocumentsList->item(1);
    EXPECT_TRUE(read->text().startsWith(u"<b>Весна <img src=\"x.png\">.stx — лесосек: 2"_s))
        << read->text().toStdString();
    EXPECT_EQ(ShownToolTip(read->toolTip()), marked);
    EXPECT_TRUE(skipped->text().startsWith(u"<i>обрыв.stx — пропущен: "_s));
    const QString reason = skipped->text().section(u" — пропущен: "_s, 1);
    EXPECT_EQ(ShownToolTip(skipped->toolTip()), damaged + u"\n"_s + reason);
}

// The summary's workbook named as one of its documents, or as a link to one: refused, and the
// document stays as it was.
TEST_F(SummaryWindowTest, TheWorkbookIsNeverWrittenOverOneOfItsDocuments)
{
    const QString document = FTemp.Write(u"весна.xlsx"_s, FTemp.Read(u"весна.stx"_s));
    const QString link = FTemp.Path(u"ссылка.csv"_s);
    ASSERT_TRUE(QFile::link(FDocs.Summer, link));
    TFormSummary* window = nullptr;
    {
        MessageScript none;
        window = RunSummary({document, FDocs.Summer});
    }
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->DocumentsList->count(), 2);
    const QByteArray spring = FTemp.Read(u"весна.xlsx"_s);
    const QByteArray summer = FTemp.Read(u"лето.stx"_s);
    {
        FileDialogRecorder dialogs({Chosen({document}, 0), Chosen({link}, 1)});
        MessageScript answers({MessageButton::Ok, MessageButton::Ok});
        window->ExportBtn->click();
        window->ExportBtn->click();
        ASSERT_EQ(answers.Asked().size(), 2u);
        const QString refusal = u"Файл «%1» нельзя записать: это тот же файл, что и исходный «%2». Выберите другое имя."_s;
        EXPECT_EQ(answers.Asked()[0].caption, u"Ошибка экспорта"_s);
        EXPECT_EQ(answers.Asked()[0].text, refusal.arg(document, document));
        EXPECT_EQ(answers.Asked()[1].text, refusal.arg(link, FDocs.Summer));
    }
    EXPECT_EQ(FTemp.Read(u"весна.xlsx"_s), spring);
    EXPECT_EQ(FTemp.Read(u"лето.stx"_s), summer);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(SummaryWindowTest, ACutsRowOpensItsDocumentAfterTheUnsavedChangesQuestion)
{
    TFormSummary* window = nullptr;
    {
        MessageScript none;
        window = RunSummary({FDocs.Spring, FDocs.Summer});
    }
    ASSERT_NE(window, nullptr);
    // A changed, never saved document is open.
    FWindow->FileCreate->trigger();
    DMCuts->AddCut(TCut());
    FWindow->UpdateView();

    // Cancel keeps it, and the summary's cut is not shown.
    {
        MessageScript answers({MessageButton::Cancel});
        window->OpenCutOfRow(3);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].caption, u"Подтверждение"_s);
        EXPECT_TRUE(DMCuts->NoName());
        EXPECT_TRUE(DMCuts->Changed());
    }
    // No: the summer document opens on its second cut, ID 3.
    {
        MessageScript answers({MessageButton::No});
        window->OpenCutOfRow(3);
        EXPECT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(DMCuts->FileName(), FDocs.Summer);
        EXPECT_EQ(CurrentCutId(), 3);
        EXPECT_EQ(FWindow->MasterGrid->CurrentRow(), 1);
    }
    // The same document again asks nothing and moves to the cut; a double click does the same.
    {
        MessageScript none;
        window->OpenCutOfRow(2);
        EXPECT_EQ(CurrentCutId(), 7);
        window->CutsGrid->SetCurrentRow(0);
        emit window->CutsGrid->RowActivated(0);
        EXPECT_EQ(DMCuts->FileName(), FDocs.Spring);
        EXPECT_EQ(CurrentCutId(), 1);
    }
    // A filter that hides the cut gives way, and the status bar says so.
    {
        MessageScript none;
        FWindow->MasterGrid->SetFilterText(0, u"Ёлкин"_s);
        window->OpenCutOfRow(0);
        EXPECT_EQ(CurrentCutId(), 1);
        EXPECT_EQ(FWindow->MasterGrid->FilterText(0), QString());
        EXPECT_TRUE(FWindow->statusBar()->currentMessage().contains(u"Фильтр"_s));
    }
}

TEST_F(SummaryWindowTest, ThePlacementIsRememberedAndCorrected)
{
    TFormSummary* window = nullptr;
    {
        MessageScript none;
        window = RunSummary({FDocs.Spring});
    }
    ASSERT_NE(window, nullptr);
    window->setGeometry(40, 60, 700, 450);
    window->close();
    QCoreApplication::processEvents();
    {
        MessageScript none;
        window = RunSummary({FDocs.Spring});
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(700, 450));
}

} // namespace

// The report holder behind "Печать ..." and "Просмотр ...": the preview at 100 % with its PDF and
// RTF exports, printing without a printer, and the species grid left on its line.
#include "support/AnswerDialog.h"
#include "MainWindowFixture.h"
#include "support/TestSupport.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "model/Cut.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/text/MessageBoxes.h"
#include "ui/Main.h"
#include "ui/ReportPrint.h"

#include <QAction>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TSpicesItem> Line(const QString& name, double allowed, double actual, double price)
{
    auto line = std::make_unique<TSpicesItem>();
    line->SetSpices(name);
    line->SetAllowed(allowed);
    line->SetActual(actual);
    line->SetPrice(Money::FromReal(price));
    return line;
}

// What the preview showed, noted while it was open.
struct PreviewSeen
{
    bool Opened = false;
    QString Title;
    double Zoom = 0;
    int Pages = 0;
    bool HasPdfAction = false;
    bool HasRtfAction = false;
};

class ReportPrintTest : public stumpex::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FReport = std::make_unique<TFormReportPrint>(*FCuts);
        FormReportPrint = FReport.get();
        FWindow->PrintCutHandler = &PrintCut;

        FCuts->NewFile();
        TCut first;
        first.Ticket().SetCustomer(u"ООО «Первый»"_s);
        first.AddItem(Line(u"Дуб"_s, 1, 2, 10));
        FCuts->AddCut(first);
        TCut second;
        second.Ticket().SetCustomer(u"ООО «Второй»"_s);
        second.AddItem(Line(u"Берёза"_s, 1, 2, 10));
        second.AddItem(Line(u"Ель"_s, 1, 3, 10));
        second.AddItem(Line(u"Сосна"_s, 1, 4, 10));
        FCuts->AddCut(second);
        FWindow->UpdateView();
    }

    void TearDown() override
    {
        TFormReportPrint::SetHasPrinterForTesting({});
        FormReportPrint = nullptr;
        FReport.reset();
        MainWindowFixture::TearDown();
    }

    TableCursor& SpicesLine() { return FCuts->DMCutsSpices().Spices().Cursor(); }

    // Opens the preview from the main window's command; `whileOpen` runs on it once it shows a
    // page, then it is closed.
    PreviewSeen RunPreview(const std::function<void(QPrintPreviewDialog*)>& whileOpen = {})
    {
        auto seen = std::make_shared<PreviewSeen>();
        AnswerNextDialog([seen, whileOpen](QDialog* dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
            if (!preview) {
                dialog->reject();
                return;
            }
            seen->Opened = true;
            seen->Title = preview->windowTitle();
            // The zoom is set once the dialog is up; look a little later.
            QTimer::singleShot(100, preview, [seen, whileOpen, preview] {
                auto* widget = preview->findChild<QPrintPreviewWidget*>();
                seen->Zoom = widget ? widget->zoomFactor() : 0;
                seen->Pages = widget ? widget->pageCount() : 0;
                seen->HasPdfAction = preview->findChild<QAction*>(u"ExportPdfAction"_s) != nullptr;
                seen->HasRtfAction = preview->findChild<QAction*>(u"ExportRtfAction"_s) != nullptr;
                if (whileOpen)
                    whileOpen(preview);
                preview->reject();
            });
        });
        FWindow->FilePreview->trigger();
        return *seen;
    }

    std::unique_ptr<TFormReportPrint> FReport;
};

TEST_F(ReportPrintTest, PreviewShowsTheCurrentCutAtFullSizeAndKeepsTheGridLine)
{
    ASSERT_EQ(SpicesLine().RecordCount(), 3);
    SpicesLine().MoveTo(1);
    const PreviewSeen seen = RunPreview();
    ASSERT_TRUE(seen.Opened);
    EXPECT_TRUE(seen.Title.contains(u"ООО «Второй»"_s)) << seen.Title.toStdString();
    EXPECT_DOUBLE_EQ(seen.Zoom, 1.0);
    EXPECT_EQ(seen.Pages, 1);
    EXPECT_TRUE(seen.HasPdfAction);
    EXPECT_TRUE(seen.HasRtfAction);
    EXPECT_EQ(SpicesLine().RecNo(), 1);
    EXPECT_EQ(SpicesLine().AsText(SpicesColumn::Spices), u"Ель"_s);
}

TEST_F(ReportPrintTest, PreviewExportsThePdfAndTheRtfOfTheCutShown)
{
    const QString pdf = FTemp.Path(u"Отчет"_s); // typed without an extension
    const QString rtf = FTemp.Path(u"Отчет.rtf"_s);
    FileDialogRecorder dialogs({FileDialogResult{pdf, 0}, FileDialogResult{rtf, 0}});
    RunPreview([](QPrintPreviewDialog* preview) {
        preview->findChild<QAction*>(u"ExportPdfAction"_s)->trigger();
        preview->findChild<QAction*>(u"ExportRtfAction"_s)->trigger();
    });
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.Requests()[0].title, TFormReportPrint::ExportPdfTitle);
    EXPECT_TRUE(dialogs.Requests()[0].overwritePrompt);
    EXPECT_EQ(dialogs.Requests()[1].title, TFormReportPrint::ExportRtfTitle);

    ASSERT_TRUE(QFileInfo::exists(pdf + u".pdf"_s));
    ASSERT_TRUE(QFileInfo::exists(rtf));
    EXPECT_TRUE(FTemp.Read(u"Отчет.pdf"_s).startsWith("%PDF"));
    EXPECT_TRUE(FTemp.Read(u"Отчет.rtf"_s).startsWith("{\\rtf1"));

    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QProcess process;
    process.start(pdftotext, {u"-enc"_s, u"UTF-8"_s, pdf + u".pdf"_s, u"-"_s});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(text.contains(u"ООО «Второй»"_s));
    EXPECT_TRUE(text.contains(u"Берёза"_s));
    EXPECT_FALSE(text.contains(u"Первый"_s));
}

TEST_F(ReportPrintTest, ExportToAFolderThatIsGoneIsAnExportError)
{
    MessageRecorder messages;
    FileDialogRecorder dialogs({FileDialogResult{FTemp.Path(u"нет папки/Отчет.pdf"_s), 0}});
    RunPreview([](QPrintPreviewDialog* preview) { preview->findChild<QAction*>(u"ExportPdfAction"_s)->trigger(); });
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].caption, u"Ошибка экспорта"_s);
    EXPECT_EQ(messages.Requests()[0].icon, MessageIcon::Error);
}

TEST_F(ReportPrintTest, PrintWithoutAPrinterSaysSoAndOpensNothing)
{
    TFormReportPrint::SetHasPrinterForTesting([] { return false; });
    SpicesLine().MoveTo(2);
    MessageRecorder messages;
    FWindow->FilePrint->trigger();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].caption, u"Ошибка печати"_s);
    EXPECT_TRUE(messages.Requests()[0].text.contains(u"принтер"_s));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(SpicesLine().RecNo(), 2);
}

TEST_F(ReportPrintTest, PrintOpensThePrintDialogNotThePreview)
{
    TFormReportPrint::SetHasPrinterForTesting([] { return true; });
    auto kind = std::make_shared<QString>();
    AnswerNextDialog([kind](QDialog* dialog) {
        *kind = qobject_cast<QPrintDialog*>(dialog) ? u"print"_s
                : qobject_cast<QPrintPreviewDialog*>(dialog) ? u"preview"_s
                                                              : u"other"_s;
        dialog->reject();
    });
    FWindow->FilePrint->trigger();
    EXPECT_EQ(*kind, u"print"_s);
}

TEST_F(ReportPrintTest, NothingHappensWithoutACurrentCut)
{
    FCuts->NewFile();
    MessageRecorder messages;
    PrintCut(false);
    PrintCut(true);
    EXPECT_TRUE(messages.Requests().empty());
}

} // namespace

// The report holder behind "Печать ..." and "Просмотр ...": the preview within the screen on the
// top of the first page, its keys and its PDF and RTF exports; one print dialog with printing into
// a PDF file, with or without a printer; reports of several cuts; a cut that can't be reported; and
// "Отмена" while the pages are made. The species grid stays on its line throughout.
#include "support/AnswerDialog.h"
#include "MainWindowFixture.h"
#include "support/TestSupport.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "model/Cut.h"
#include "platform/text/MessageBoxes.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "ui/Main.h"
#include "ui/ReportPreview.h"
#include "ui/ReportPrint.h"
#include "ui/WorkProgressDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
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

// The text of a PDF file, pages separated by form feeds; nothing when pdftotext is missing.
std::optional<QString> PdfText(const QString& path)
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(pdftotext, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The customers of a report's pages, in page order (every page of these reports is one cut).
QStringList PageCustomers(const QString& text)
{
    QStringList customers;
    for (const QString& page : text.split(u'\f', Qt::SkipEmptyParts)) {
        const qsizetype at = page.indexOf(u"ООО «"_s);
        customers.append(at < 0 ? QString() : page.mid(at, page.indexOf(u'»', at) - at + 1));
    }
    return customers;
}

// What the preview showed, noted while it was open.
struct PreviewSeen
{
    bool Opened = false;
    QString Title;
    QPrintPreviewWidget::ZoomMode Mode = QPrintPreviewWidget::CustomZoom;
    double Zoom = 0;
    QString ZoomText; // what the preview's zoom box says
    int Pages = 0;
    int CurrentPage = 0;
    bool AtTop = false;
    bool KeyboardInPages = false;
    QRect Frame;
    QRect Available;
    bool HasPdfAction = false;
    bool HasRtfAction = false;
    bool HasPrintAction = false;
};

// Chooses printing into this PDF file in the print dialog and prints.
void PrintIntoFile(QDialog* dialog, const QString& path)
{
    auto* print = qobject_cast<QPrintDialog*>(dialog);
    ASSERT_NE(print, nullptr) << "not the print dialog: " << dialog->metaObject()->className();
    auto* name = print->findChild<QLineEdit*>(u"filename"_s);
    ASSERT_NE(name, nullptr);
    name->setText(path);
    print->accept();
}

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
        AddCut(u"ООО «Первый»"_s, 1);
        AddCut(u"ООО «Второй»"_s, 3);
        AddCut(u"ООО «Третий»"_s, 2);
        FCuts->CutsTable().Cursor().MoveTo(1);
        FWindow->UpdateView();
    }

    void TearDown() override
    {
        TFormReportPrint::SetHasPrinterForTesting({});
        FormReportPrint = nullptr;
        FReport.reset();
        MainWindowFixture::TearDown();
    }

    void AddCut(const QString& customer, int lines)
    {
        TCut cut;
        cut.Ticket().SetCustomer(customer);
        const QString names[] = {u"Берёза"_s, u"Ель"_s, u"Сосна"_s};
        for (int i = 0; i < lines; ++i)
            cut.AddItem(Line(names[i], 1, 2 + i, 10));
        FCuts->AddCut(cut);
    }

    TableCursor& SpicesLine() { return FCuts->DMCutsSpices().Spices().Cursor(); }

public:
    DataGrid& Cuts() { return *FWindow->MasterGrid; }

    // Selects these rows of the list (the current row among them, as a click leaves it).
    void SelectRows(const std::vector<int>& rows)
    {
        QItemSelectionModel* selection = Cuts().View()->selectionModel();
        selection->clearSelection();
        for (const int row : rows)
            selection->select(Cuts().View()->model()->index(Cuts().ShownRow(row), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

protected:

    // Opens the preview from the main window's command; `whileOpen` runs on it once it shows its
    // pages, then it is closed.
    PreviewSeen RunPreview(const std::function<void(QPrintPreviewDialog*)>& whileOpen = {})
    {
        auto seen = std::make_shared<PreviewSeen>();
        AnswerNextDialog([seen, whileOpen](QDialog* dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
            if (!preview) {
                ADD_FAILURE() << "not the preview: " << dialog->metaObject()->className();
                dialog->reject();
                return;
            }
            seen->Opened = true;
            seen->Title = preview->windowTitle();
            // The zoom and the place are set once the window is up; look a little later.
            QTimer::singleShot(100, preview, [seen, whileOpen, preview] {
                auto* widget = preview->findChild<QPrintPreviewWidget*>();
                auto* view = widget ? widget->findChild<QGraphicsView*>() : nullptr;
                seen->Mode = widget ? widget->zoomMode() : QPrintPreviewWidget::CustomZoom;
                seen->Zoom = widget ? widget->zoomFactor() : 0;
                if (auto* zoomBox = preview->findChild<QComboBox*>())
                    seen->ZoomText = zoomBox->currentText();
                seen->Pages = widget ? widget->pageCount() : 0;
                seen->CurrentPage = widget ? widget->currentPage() : 0;
                seen->AtTop = view && view->verticalScrollBar()->value() == view->verticalScrollBar()->minimum();
                seen->KeyboardInPages = view && QApplication::focusWidget() &&
                                        (QApplication::focusWidget() == view || view->isAncestorOf(QApplication::focusWidget()));
                seen->Frame = preview->frameGeometry();
                seen->Available = preview->screen()->availableGeometry();
                seen->HasPdfAction = preview->findChild<QAction*>(u"ExportPdfAction"_s) != nullptr;
                seen->HasRtfAction = preview->findChild<QAction*>(u"ExportRtfAction"_s) != nullptr;
                seen->HasPrintAction = preview->findChild<QAction*>(u"PrintAction"_s) != nullptr;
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

TEST_F(ReportPrintTest, PreviewOpensOnTheScreenOnTheTopOfTheFirstPageAndKeepsTheGridLine)
{
    ASSERT_EQ(SpicesLine().RecordCount(), 3);
    SpicesLine().MoveTo(1);
    const PreviewSeen seen = RunPreview();
    ASSERT_TRUE(seen.Opened);
    EXPECT_TRUE(seen.Title.contains(u"ООО «Второй»"_s)) << seen.Title.toStdString();
    EXPECT_EQ(seen.Pages, 1);
    EXPECT_EQ(seen.CurrentPage, 1);
    EXPECT_TRUE(seen.AtTop) << "the first page is shown from its top";
    EXPECT_TRUE(seen.KeyboardInPages);
    EXPECT_TRUE(seen.Available.contains(seen.Frame))
        << "window " << seen.Frame.x() << "," << seen.Frame.y() << " " << seen.Frame.width() << "x"
        << seen.Frame.height() << " on " << seen.Available.width() << "x" << seen.Available.height();
    EXPECT_GE(seen.Frame.height(), seen.Available.height() * 9 / 10) << "as tall as the screen allows";
    // 100 % when the page fits the window's width, fitted to the width when it does not.
    const double pageWidth = 210 / 25.4 * QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    // The zoom box says the factor the page is shown at.
    QString zoomText = seen.ZoomText;
    zoomText.remove(u'%').replace(u',', u'.');
    bool number = false;
    EXPECT_NEAR(zoomText.trimmed().toDouble(&number), seen.Zoom * 100, 0.06) << seen.ZoomText.toStdString();
    EXPECT_TRUE(number) << seen.ZoomText.toStdString();
    if (seen.Frame.width() > pageWidth * 1.1) {
        EXPECT_DOUBLE_EQ(seen.Zoom, 1.0);
    } else {
        EXPECT_EQ(seen.Mode, QPrintPreviewWidget::FitToWidth);
        EXPECT_LT(seen.Zoom, 1.0);
    }
    EXPECT_TRUE(seen.HasPdfAction);
    EXPECT_TRUE(seen.HasRtfAction);
    EXPECT_TRUE(seen.HasPrintAction);
    EXPECT_EQ(SpicesLine().RecNo(), 1);
    EXPECT_EQ(SpicesLine().AsText(SpicesColumn::Spices), u"Ель"_s);
}

TEST_F(ReportPrintTest, PageKeysTurnThePagesFromTheMomentThePreviewOpens)
{
    SelectRows({0, 1, 2});
    auto pages = std::make_shared<std::vector<int>>();
    const PreviewSeen seen = RunPreview([pages](QPrintPreviewDialog* preview) {
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        // The page number box of the preview's tool bar (the zoom box has a line of its own).
        QLineEdit* number = nullptr;
        for (QLineEdit* edit : preview->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(edit->parentWidget()))
                number = edit;
        ASSERT_NE(number, nullptr);
        const std::pair<Qt::Key, int> keys[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageDown, 3},
                                                {Qt::Key_Home, 1},     {Qt::Key_PageUp, 1},    {Qt::Key_End, 3},
                                                {Qt::Key_PageUp, 2}};
        for (const auto& [key, expected] : keys) {
            QTest::keyClick(QApplication::focusWidget(), key);
            pages->push_back(widget->currentPage());
            EXPECT_EQ(widget->currentPage(), expected) << QKeySequence(key).toString().toStdString();
            EXPECT_EQ(number->text(), QString::number(expected)) << "the page number follows";
        }
    });
    EXPECT_EQ(seen.Pages, 3);
    EXPECT_EQ(pages->size(), 7u);
}

TEST_F(ReportPrintTest, ThePreviewWindowIsPlacedWithinTheAvailableArea)
{
    struct Case
    {
        const char* screen;
        QRect available;
        QMargins frame;
        int wanted;
        QRect frameExpected;
    };
    const Case cases[] = {
        // A 1000-pixel screen with a panel on top: the whole frame below the panel, bottom on the screen.
        {"1280x1000, panel", QRect(0, 24, 1280, 976), QMargins(4, 30, 4, 4), 900, QRect(186, 24, 908, 976)},
        {"1024x600", QRect(0, 0, 1024, 600), QMargins(1, 24, 1, 1), 900, QRect(61, 0, 902, 600)},
        {"800x600, too narrow", QRect(0, 0, 800, 600), QMargins(4, 30, 4, 4), 900, QRect(0, 0, 800, 600)},
        {"second screen", QRect(1920, 0, 1280, 1024), QMargins(), 900, QRect(2110, 0, 900, 1024)},
    };
    for (const Case& c : cases) {
        const PreviewPlacement placement = PlacePreview(c.available, c.frame, c.wanted);
        EXPECT_EQ(placement.Frame, c.frameExpected) << c.screen;
        EXPECT_TRUE(c.available.contains(placement.Frame)) << c.screen;
        EXPECT_EQ(placement.Client, placement.Frame.marginsRemoved(c.frame)) << c.screen;
    }
}

TEST_F(ReportPrintTest, PreviewExportsThePdfAndTheRtfOfTheCutShown)
{
    const QString pdf = FTemp.Path(u"Отчет"_s); // typed without an extension
    const QString rtf = FTemp.Path(u"Отчет.rtf"_s);
    FileDialogRecorder dialogs({FileDialogResult{pdf, 0}, FileDialogResult{rtf, 0}});
    RunPreview([](QPrintPreviewDialog* preview) {
        // By the keys the tool bar's tips name, wherever the keyboard is in the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(preview->findChild<QAction*>(u"ExportPdfAction"_s)->toolTip().contains(u"Ctrl+E"_s));
    });
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.Requests()[0].title, ExportPdfTitle);
    EXPECT_TRUE(dialogs.Requests()[0].overwritePrompt);
    EXPECT_EQ(dialogs.Requests()[1].title, ExportRtfTitle);

    ASSERT_TRUE(QFileInfo::exists(pdf + u".pdf"_s));
    ASSERT_TRUE(QFileInfo::exists(rtf));
    EXPECT_TRUE(FTemp.Read(u"Отчет.pdf"_s).startsWith("%PDF"));
    EXPECT_TRUE(FTemp.Read(u"Отчет.rtf"_s).startsWith("{\\rtf1"));

    const std::optional<QString> text = PdfText(pdf + u".pdf"_s);
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_TRUE(text->contains(u"ООО «Второй»"_s));
    EXPECT_TRUE(text->contains(u"Берёза"_s));
    EXPECT_FALSE(text->contains(u"Первый"_s));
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

// The open document saved under a report's name: neither the preview's exports nor printing into a
// file write the report over it, under its own name or a link to it.
TEST_F(ReportPrintTest, TheReportIsNeverWrittenOverTheOpenDocumentsOwnFile)
{
    const QString document = FTemp.Path(u"Акт.pdf"_s);
    FCuts->SaveToFile(document);
    ASSERT_EQ(FCuts->FileName(), document);
    ASSERT_FALSE(FCuts->NoName());
    const QByteArray saved = FTemp.Read(u"Акт.pdf"_s);
    const QString link = FTemp.Path(u"Отчет.rtf"_s);
    ASSERT_TRUE(QFile::link(document, link));
    const QString refusal = u"Файл «%1» нельзя записать: это тот же файл, что и исходный «%2». Выберите другое имя."_s;

    MessageRecorder messages;
    {
        FileDialogRecorder dialogs({FileDialogResult{document, 0}, FileDialogResult{link, 0}});
        RunPreview([](QPrintPreviewDialog* preview) {
            preview->findChild<QAction*>(u"ExportPdfAction"_s)->trigger();
            preview->findChild<QAction*>(u"ExportRtfAction"_s)->trigger();
        });
    }
    TFormReportPrint::SetHasPrinterForTesting([] { return false; });
    AnswerNextDialog([document](QDialog* dialog) { PrintIntoFile(dialog, document); });
    FWindow->FilePrint->trigger();

    ASSERT_EQ(messages.Requests().size(), 3u);
    EXPECT_EQ(messages.Requests()[0].caption, u"Ошибка экспорта"_s);
    EXPECT_EQ(messages.Requests()[0].text, refusal.arg(document, document));
    EXPECT_EQ(messages.Requests()[1].caption, u"Ошибка экспорта"_s);
    EXPECT_EQ(messages.Requests()[1].text, refusal.arg(link, document));
    EXPECT_EQ(messages.Requests()[2].caption, u"Ошибка печати"_s);
    EXPECT_EQ(messages.Requests()[2].text, refusal.arg(document, document));
    EXPECT_EQ(FTemp.Read(u"Акт.pdf"_s), saved);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// No printer set up: "Печать ..." still reaches the print dialog, on printing into a PDF file, and
// printing there writes the report into that file.
TEST_F(ReportPrintTest, PrintWithoutAPrinterReachesThePrintDialogOnAPdfFile)
{
    TFormReportPrint::SetHasPrinterForTesting([] { return false; });
    // A line in the middle: going through the lines ends on the first or the last.
    ASSERT_EQ(SpicesLine().RecordCount(), 3);
    SpicesLine().MoveTo(1);
    MessageRecorder messages;
    const QString path = FTemp.Path(u"Напечатано.pdf"_s);
    auto format = std::make_shared<QPrinter::OutputFormat>(QPrinter::NativeFormat);
    auto proposed = std::make_shared<QString>();
    AnswerNextDialog([format, proposed, path](QDialog* dialog) {
        if (auto* print = qobject_cast<QPrintDialog*>(dialog)) {
            *format = print->printer()->outputFormat();
            *proposed = print->printer()->outputFileName();
        }
        PrintIntoFile(dialog, path);
    });
    FWindow->FilePrint->trigger();
    EXPECT_TRUE(messages.Requests().empty()) << messages.Requests().front().text.toStdString();
    EXPECT_EQ(*format, QPrinter::PdfFormat);
    EXPECT_TRUE(proposed->endsWith(u".pdf"_s)) << proposed->toStdString();
    EXPECT_EQ(SpicesLine().RecNo(), 1) << "the line the user was on is current again";
    EXPECT_EQ(SpicesLine().AsText(SpicesColumn::Spices), u"Ель"_s);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(FTemp.Read(u"Напечатано.pdf"_s).startsWith("%PDF"));
    const std::optional<QString> text = PdfText(path);
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_EQ(PageCustomers(*text), QStringList{u"ООО «Второй»"_s});
}

// Printing several cuts goes through each of them; afterwards the cut and the species line the
// user was on are current again.
TEST_F(ReportPrintTest, PrintingSeveralCutsPutsBackTheLineTheUserWasOn)
{
    TFormReportPrint::SetHasPrinterForTesting([] { return false; });
    ASSERT_EQ(SpicesLine().RecordCount(), 3);
    const int cut = FCuts->CutsTable().Cursor().RecNo();
    SpicesLine().MoveTo(1);
    ASSERT_EQ(SpicesLine().AsText(SpicesColumn::Spices), u"Ель"_s);
    SelectRows({0, 1, 2});
    MessageRecorder messages;
    const QString path = FTemp.Path(u"Все.pdf"_s);
    AnswerNextDialog([path](QDialog* dialog) { PrintIntoFile(dialog, path); });
    FWindow->FilePrint->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(FCuts->CutsTable().Cursor().RecNo(), cut);
    EXPECT_EQ(SpicesLine().RecNo(), 1);
    EXPECT_EQ(SpicesLine().AsText(SpicesColumn::Spices), u"Ель"_s);
}

TEST_F(ReportPrintTest, PrintWithAPrinterOpensThePrintDialogNotThePreview)
{
    TFormReportPrint::SetHasPrinterForTesting([] { return true; });
    auto kind = std::make_shared<QString>();
    AnswerNextDialog([kind](QDialog* dialog) {
        *kind = qobject_cast<QPrintDialog*>(dialog)          ? u"print"_s
                : qobject_cast<QPrintPreviewDialog*>(dialog) ? u"preview"_s
                                                              : u"other"_s;
        dialog->reject();
    });
    FWindow->FilePrint->trigger();
    EXPECT_EQ(*kind, u"print"_s);
}

// The preview's print button (Ctrl+P) opens the same print dialog; after printing the preview is still open.
TEST_F(ReportPrintTest, PrintingFromThePreviewLeavesItOpen)
{
    TFormReportPrint::SetHasPrinterForTesting([] { return false; });
    const QString path = FTemp.Path(u"Из просмотра.pdf"_s);
    auto stillOpen = std::make_shared<bool>(false);
    const PreviewSeen seen = RunPreview([path, stillOpen](QPrintPreviewDialog* preview) {
        AnswerNextDialog([path](QDialog* dialog) { PrintIntoFile(dialog, path); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier); // the print button's key
        *stillOpen = preview->isVisible() && QApplication::activeModalWidget() == preview;
    });
    ASSERT_TRUE(seen.Opened);
    EXPECT_TRUE(*stillOpen) << "printing closed the preview";
    ASSERT_TRUE(QFileInfo::exists(path));
    const std::optional<QString> text = PdfText(path);
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_EQ(PageCustomers(*text), QStringList{u"ООО «Второй»"_s});
}

// Several cuts selected: one preview, one print job, each cut on pages of its own, in the list's
// order; none selected: every cut the list's filter shows.
TEST_F(ReportPrintTest, SeveralCutsGoIntoOneReportInTheListsOrder)
{
    TFormReportPrint::SetHasPrinterForTesting([] { return false; });
    struct Case
    {
        const char* what;
        std::function<void(ReportPrintTest&)> choose;
        QStringList customers;
    };
    const Case cases[] = {
        {"two selected", [](ReportPrintTest& t) { t.SelectRows({2, 0}); },
         {u"ООО «Первый»"_s, u"ООО «Третий»"_s}},
        {"two selected, list sorted by customer falling",
         [](ReportPrintTest& t) {
             t.Cuts().SetSortKeys({GridSortKey{0, Qt::DescendingOrder}});
             t.SelectRows({0, 2});
         },
         {u"ООО «Третий»"_s, u"ООО «Первый»"_s}},
        {"none selected, a filter hides one",
         [](ReportPrintTest& t) {
             t.Cuts().SetFilterText(0, u"т"_s); // "Второй", "Третий"
             t.Cuts().SetCurrentRow(1);
             t.Cuts().View()->selectionModel()->clearSelection();
         },
         {u"ООО «Второй»"_s, u"ООО «Третий»"_s}},
    };
    int run = 0;
    for (const Case& c : cases) {
        Cuts().SetSortKeys({});
        Cuts().SetFilterText(0, QString());
        c.choose(*this);
        ASSERT_GE(Cuts().CurrentRow(), 0) << c.what;

        const PreviewSeen seen = RunPreview();
        EXPECT_EQ(seen.Pages, c.customers.size()) << c.what;
        EXPECT_TRUE(seen.Title.contains(u"лесосек: %1"_s.arg(c.customers.size()))) << seen.Title.toStdString();

        const QString path = FTemp.Path(u"Печать %1.pdf"_s.arg(++run));
        AnswerNextDialog([path](QDialog* dialog) { PrintIntoFile(dialog, path); });
        FWindow->FilePrint->trigger();
        ASSERT_TRUE(QFileInfo::exists(path)) << c.what;
        if (const std::optional<QString> text = PdfText(path)) {
            EXPECT_EQ(PageCustomers(*text), c.customers) << c.what;
        }
    }
}

// A cut whose charges add up beyond what money holds: alone, an error names it and nothing opens;
// among others, the others are shown and it is named in a warning.
TEST_F(ReportPrintTest, ACutThatCantBeReportedIsNamedAndTheOthersGoOn)
{
    TCut big;
    big.Ticket().SetCustomer(u"ООО «Перебор»"_s);
    big.Location().SetCut(u"17"_s);
    big.AddItem(Line(u"Дуб"_s, 1, 2, 9e14));
    FCuts->AddCut(big);
    const std::int32_t id = FCuts->CutsTable().Cursor().AsInteger(CutsColumn::ID);
    FCuts->DMCutsSpices().AddSpices(id, *Line(u"Ель"_s, 1, 2, 9e14));
    FWindow->UpdateView();
    Cuts().SetCurrentRow(3);

    {
        MessageRecorder messages;
        FWindow->FilePreview->trigger(); // a preview opening here would wait for an answer: the test would hang
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].icon, MessageIcon::Error);
        EXPECT_TRUE(messages.Requests()[0].text.startsWith(u"Лесосека № 17 (ООО «Перебор»): "_s))
            << messages.Requests()[0].text.toStdString();
    }
    MessageRecorder messages;
    SelectRows({0, 3, 2});
    const PreviewSeen seen = RunPreview();
    EXPECT_EQ(seen.Pages, 2);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.Requests()[0].text.contains(u"В отчет не вошли лесосеки (1):"_s));
    EXPECT_TRUE(messages.Requests()[0].text.contains(u"Лесосека № 17 (ООО «Перебор»)"_s));
}

// "Отмена" in the progress window while the pages are made: nothing is written, nothing opens.
TEST_F(ReportPrintTest, CancelWhileThePagesAreMadeWritesNothingAndOpensNothing)
{
    TFormReportPrint::SetHasPrinterForTesting([] { return false; });
    WorkProgressDialog::SetShowAfterMsForTesting(0);
    // The user presses "Отмена" as soon as the progress window shows.
    class PressCancel : public QObject
    {
    public:
        int Pressed = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* progress = qobject_cast<QProgressDialog*>(watched);
            auto* button = progress ? progress->findChild<QPushButton*>() : nullptr;
            if (event->type() == QEvent::Show && button) {
                ++Pressed;
                button->click();
            }
            return false;
        }
    } cancel;
    qApp->installEventFilter(&cancel);
    // A preview that opened anyway is noted and closed rather than waited for.
    auto previews = std::make_shared<int>(0);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [previews] {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            ++*previews;
            preview->reject();
        }
    });
    watch.start(5);

    MessageRecorder messages;
    SelectRows({0, 1, 2});
    FWindow->FilePreview->trigger();
    EXPECT_EQ(cancel.Pressed, 1);
    EXPECT_EQ(*previews, 0);

    const QString path = FTemp.Path(u"Отменено.pdf"_s);
    AnswerNextDialog([path](QDialog* dialog) { PrintIntoFile(dialog, path); });
    FWindow->FilePrint->trigger();
    EXPECT_EQ(cancel.Pressed, 2);
    EXPECT_FALSE(QFileInfo::exists(path));
    for (const QString& name : QDir(FTemp.Path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(u"Отменено"_s)) << "left behind: " << name.toStdString();
    EXPECT_TRUE(messages.Requests().empty());

    qApp->removeEventFilter(&cancel);
    WorkProgressDialog::SetShowAfterMsForTesting(-1);
}

TEST_F(ReportPrintTest, NothingHappensWithoutACurrentCut)
{
    FCuts->NewFile();
    FWindow->UpdateView();
    MessageRecorder messages;
    PrintCut(false);
    PrintCut(true);
    EXPECT_TRUE(messages.Requests().empty());
}

} // namespace

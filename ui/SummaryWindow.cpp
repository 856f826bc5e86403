/*
 * Shows a built cuts summary in a window of its own and holds the command that builds one.
 * ShowSummary asks for files or a folder, sorts them by name and builds the summary under a
 * progress window. It then either reports why nothing was read or creates TFormSummary, which
 * takes ownership of the summary. The window wraps the summary's three tables in DataSource
 * objects shown by three grids, lists read and skipped documents above them, and passes an
 * activated cut row back to the caller through OpenCutHandler. Export writes the same summary to a
 * chosen file, and closing saves the window's placement before Qt deletes it.
 */
#include "ui/SummaryWindow.h"

#include "config/PathFinder.h"
#include "data/CutsSummary.h"
#include "data/SummaryExport.h"
#include "platform/table/DataSource.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/SameFile.h"
#include "platform/values/Error.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/PlainText.h"
#include "ui/ControlsStore.h"
#include "ui/FileFolders.h"
#include "ui/WorkProgressDialog.h"

#include <QCloseEvent>
#include <QColor>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace stumpex {

namespace {

// Used as the window's object name; the header names it as the settings section that keeps the
// placement.
const QString SectionName = QStringLiteral("FormSummary");
// The reasons an error box lists before it says how many more there are.
constexpr int ListedReasons = 10;

// Builds one named grid over a source the window owns. The grid is parented to the tab widget, so
// Qt deletes it with the window, while the source lives in the window's unique_ptr members.
DataGrid* SummaryGrid(QWidget* parent, const char* name, std::vector<GridColumn> columns, DataSource& source)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetColumns(std::move(columns));
    grid->SetModel(&source);
    return grid;
}

// Money shown with grouped thousands and exactly two decimals, as the pattern spells out.
QString Money2(Money value)
{
    return FormatPattern(value, u"#,##0.00");
}

} // namespace

// FSummary is declared before the three sources, so it has already been moved in when their
// initializers read its tables; declaring it after them would dereference an empty pointer.
TFormSummary::TFormSummary(std::unique_ptr<TCutsSummary> summary, QWidget* owner)
    : QWidget(owner, Qt::Window), FSummary(std::move(summary)),
      FCutsSource(std::make_unique<DataSource>(FSummary->Cuts().Cursor())),
      FTotalsSource(std::make_unique<DataSource>(FSummary->Totals().Cursor())),
      FSpeciesSource(std::make_unique<DataSource>(FSummary->Species().Cursor()))
{
    setObjectName(SectionName);
    setWindowTitle(QStringLiteral("Сводная ведомость — Таксомер"));
    // The window deletes itself once closed, which is why ShowSummary can hand it out with no one
    // left to free it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* documentsLabel = new QLabel(this);
    documentsLabel->setObjectName(QStringLiteral("DocumentsL"));
    DocumentsList = new QListWidget(this);
    DocumentsList->setObjectName(QStringLiteral("DocumentsList"));
    // A long reason wraps rather than running off to the right.
    DocumentsList->setWordWrap(true);
    DocumentsList->setResizeMode(QListView::Adjust);
    // With word wrap on, having no horizontal bar keeps every item as wide as the list, so a long
    // skip reason wraps onto extra lines.
    DocumentsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    documentsLabel->setBuddy(DocumentsList);
    TotalL = new QLabel(this);
    TotalL->setTextFormat(Qt::PlainText);
    TotalL->setObjectName(QStringLiteral("TotalL"));
    TotalL->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("SummaryPages"));
    CutsGrid = SummaryGrid(Pages, "CutsGrid", SummaryCutsColumns(), *FCutsSource);
    TotalsGrid = SummaryGrid(Pages, "TotalsGrid", SummaryTotalsColumns(), *FTotalsSource);
    SpeciesGrid = SummaryGrid(Pages, "SpeciesGrid", SummarySpeciesColumns(), *FSpeciesSource);
    Pages->addTab(CutsGrid, QStringLiteral("&Лесосеки"));
    Pages->addTab(TotalsGrid, QStringLiteral("&Итоги"));
    Pages->addTab(SpeciesGrid, QStringLiteral("П&ороды"));
    // A page chosen (by its access letter too) brings the keyboard to its rows.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) {
        // The cast skips any page that is not a grid; all three pages added above are grids.
        if (auto* grid = qobject_cast<DataGrid*>(Pages->widget(page)))
            grid->View()->setFocus(Qt::TabFocusReason);
    });

    ExportBtn = new QPushButton(QStringLiteral("&Экспорт ..."), this);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    CloseBtn = new QPushButton(QStringLiteral("&Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(ExportBtn, &QPushButton::clicked, this, &TFormSummary::Export);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes just like the Close button, through closeEvent, so the placement is saved
    // either way.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // A cut's row opens its document: a double click, or Enter in the list.
    connect(CutsGrid, &DataGrid::RowActivated, this, &TFormSummary::OpenCutOfRow);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // WidgetShortcut makes Enter open a cut only while the cuts table itself has focus,
        // leaving Enter free everywhere else in the window.
        auto* open = new QShortcut(key, CutsGrid->View(), nullptr, nullptr, Qt::WidgetShortcut);
        // The row is read when the key is pressed, so it follows the current selection; an invalid
        // current row is turned away inside OpenCutOfRow.
        connect(open, &QShortcut::activated, this, [this] { OpenCutOfRow(CutsGrid->CurrentRow()); });
    }
    CutsGrid->View()->setToolTip(QStringLiteral("Двойной щелчок или Enter открывает документ лесосеки"));

    // The list is filled before its height is computed below, because that height depends on the
    // number of items.
    FillDocuments();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TotalL, 1);
    buttons->addWidget(ExportBtn);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(documentsLabel);
    layout->addWidget(DocumentsList);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);

    // A few lines of documents; the grids take the rest.
    const int line = DocumentsList->fontMetrics().lineSpacing() + 4;
    // Height for two to five item lines plus the frame. With a line spacing of 16 and seven items,
    // line is 20 and the list gets 5 × 20 = 100 pixels plus two frame widths, scrolling for the
    // rest; a single item still gets room for two lines.
    DocumentsList->setMaximumHeight(line * std::clamp(DocumentsList->count(), 2, 5) + 2 * DocumentsList->frameWidth());
    documentsLabel->setText(QStringLiteral("&Документы (прочитано %1, пропущено %2):")
                                .arg(FSummary->Documents().size())
                                .arg(FSummary->Skipped().size()));
    resize(960, 600);
    // Focus starts on the cuts table, so the arrow keys and Enter work at once.
    CutsGrid->View()->setFocus();
}

TFormSummary::~TFormSummary()
{
    // The grids let go of the tables before the sources and the summary go.
    for (DataGrid* grid : {CutsGrid, TotalsGrid, SpeciesGrid})
        grid->SetModel(nullptr);
}

// Adds one line per read document, then one dark red line per skipped file, each with the full
// native path in its tooltip, and writes the cut count and grand total into TotalL.
void TFormSummary::FillDocuments()
{
    for (const SummaryDocument& document : FSummary->Documents()) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 — лесосек: %2, доначислено: %3")
                                             .arg(QFileInfo(document.FileName).fileName())
                                             .arg(document.Cuts)
                                             .arg(Money2(document.ToPay)),
                                         DocumentsList);
        item->setToolTip(PlainToolTip(QDir::toNativeSeparators(document.FileName)));
    }
    for (const SummarySkip& skipped : FSummary->Skipped()) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 — пропущен: %2").arg(QFileInfo(skipped.FileName).fileName(), skipped.Reason), DocumentsList);
        item->setForeground(QColor(0xb0, 0, 0));
        item->setToolTip(
            PlainToolTip(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(skipped.FileName), skipped.Reason)));
    }
    TotalL->setText(QStringLiteral("Лесосек: %1. Доначислено всего: %2")
                        .arg(FSummary->CutCount())
                        .arg(Money2(FSummary->GrandTotal())));
}

// Turns a cuts row into a call to OpenCutHandler with the file of the row's document and the row's
// cut ID. Nothing happens when the row is out of range, no handler is set, either field is not a
// 32-bit integer, or the document number falls outside Documents(). For example, DocumentNo 1
// opens the second document, while DocumentNo 5 with three documents is ignored.
void TFormSummary::OpenCutOfRow(int row)
{
    DataTable& cuts = FSummary->Cuts();
    if (row < 0 || row >= cuts.Cursor().RecordCount() || !OpenCutHandler)
        return;
    // DocumentNo is a position in Documents(), the same list FillDocuments shows.
    const FieldValue number = cuts.Cursor().ValueAt(row, SummaryCutsColumn::DocumentNo);
    const FieldValue id = cuts.Cursor().ValueAt(row, SummaryCutsColumn::ID);
    const auto* documentNo = std::get_if<std::int32_t>(&number);
    const auto* cutId = std::get_if<std::int32_t>(&id);
    if (!documentNo || !cutId || *documentNo < 0 ||
        static_cast<std::size_t>(*documentNo) >= FSummary->Documents().size())
        return;
    OpenCutHandler(FSummary->Documents()[static_cast<std::size_t>(*documentNo)].FileName, *cutId);
}

// Asks for a target file and remembers its folder when a PathFinder exists. It then picks the
// format and extension and writes under a progress window; an Error thrown while checking or
// writing becomes an error box, and the window stays open.
void TFormSummary::Export()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.objectName = QStringLiteral("SummaryExportDlg");
    request.title = QStringLiteral("Экспорт сводной ведомости");
    request.fileName = QStringLiteral("Сводная ведомость.xlsx");
    request.filter = QStringLiteral("Книга Excel 2007 (*.xlsx)|*.xlsx|Файлы CSV (только лесосеки) (*.csv)|*.csv");
    request.defaultSuffix = QStringLiteral("xlsx");
    request.overwritePrompt = true;
    request.pathMustExist = true;
    std::optional<FileFolders> folders;
    // Without a PathFinder the dialog opens with no remembered folder, and nothing is stored
    // afterwards.
    if (PathFinder) {
        folders.emplace(PathFinder->IniFile());
        request.initialFolder = folders->Folder(FileFolders::Exports);
    }
    const std::optional<FileDialogResult> chosen = ShowFileDialog(request);
    if (!chosen)
        return;
    if (folders)
        folders->Remember(FileFolders::Exports, chosen->path);

    // The extension decides when it names a format; otherwise the filter, whose extension is added.
    QString fileName = chosen->path;
    // A name whose suffix SummaryFormatOf recognises keeps that format. Otherwise the filter
    // decides: a bare "отчет" chosen under the second filter (index 1) becomes CSV and gets
    // ".csv", while a name with an unrecognised suffix takes the filter's format and keeps its
    // name as typed.
    std::optional<SummaryFormat> format = SummaryFormatOf(fileName);
    if (!format) {
        format = chosen->filterIndex == 1 ? SummaryFormat::Csv : SummaryFormat::Xlsx;
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += *format == SummaryFormat::Csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    }
    try {
        // Every chosen input, read or skipped, is listed, so the target is checked against all of
        // them before anything is written.
        QStringList inputs;
        for (const SummaryDocument& document : FSummary->Documents())
            inputs << document.FileName;
        for (const SummarySkip& skipped : FSummary->Skipped())
            inputs << skipped.FileName;
        RefuseOutputThatIsInput(fileName, inputs);
        // The progress window lives only for this block, so it also goes away when the export
        // throws.
        WorkProgressDialog progress(this, QStringLiteral("Экспорт сводной ведомости..."));
        ExportSummary(*FSummary, fileName, *format);
    } catch (const Error& error) {
        ShowError(error.Message(), QStringLiteral("Ошибка экспорта"));
    }
}

// Saves the placement while the window still exists; the event is accepted, and WA_DeleteOnClose
// then deletes the window.
void TFormSummary::closeEvent(QCloseEvent* event)
{
    if (PathFinder)
        TFormStateStore(PathFinder->IniFile(), this).Save();
    event->accept();
}

// Returns null when the dialog is cancelled or no document could be read; otherwise a shown window
// that deletes itself on close.
TFormSummary* ShowSummary(QWidget* owner, const std::function<void(const QString&, std::int32_t)>& openCut)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMany;
    request.objectName = QStringLiteral("SummaryOpenDlg");
    request.title = QStringLiteral("Сводная ведомость: документы или папка");
    request.filter = QStringLiteral("Файлы программы Таксомер (*.stx)|*.stx");
    request.defaultSuffix = QStringLiteral("stx");
    request.pathMustExist = true;
    request.fileMustExist = true;
    request.folderButton = QStringLiteral("Вся &папка");
    std::optional<FileFolders> folders;
    if (PathFinder) {
        folders.emplace(PathFinder->IniFile());
        request.initialFolder = folders->Folder(FileFolders::Documents);
    }
    const std::optional<FileDialogResult> chosen = ShowFileDialog(request);
    if (!chosen)
        return nullptr;
    // When the dialog fills only path, that one path becomes the whole list.
    QStringList paths = chosen->paths.isEmpty() ? QStringList{chosen->path} : chosen->paths;
    if (folders) {
        const QFileInfo first(paths.front());
        // A folder is remembered as a file name inside it, the same shape as a picked file.
        folders->Remember(FileFolders::Documents,
                          first.isDir() ? QDir(first.absoluteFilePath()).filePath(QStringLiteral("x.stx")) : paths.front());
    }
    // Files picked in a dialog come in the order they were clicked: the summary lists them by name.
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    // Numeric mode puts "2.stx" before "10.stx", and the stable sort keeps click order for files
    // of equal name from different folders.
    collator.setNumericMode(true);
    std::stable_sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) {
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });

    std::unique_ptr<TCutsSummary> summary;
    {
        // The progress window is scoped to the build, so it is gone before an error box or the
        // summary window appears.
        WorkProgressDialog progress(owner, QStringLiteral("Сводная ведомость..."));
        summary = BuildSummary(paths);
    }
    if (summary->Documents().empty()) {
        QStringList reasons;
        for (const SummarySkip& skipped : summary->Skipped()) {
            // At most ten reasons are listed. With thirteen skips the box shows ten reasons and "…
            // и еще 3"; with exactly ten, all are shown and no count line is added.
            if (reasons.size() == ListedReasons) {
                reasons << QStringLiteral("… и еще %1").arg(summary->Skipped().size() - ListedReasons);
                break;
            }
            reasons << skipped.Reason;
        }
        ShowError(QStringLiteral("Ни один документ не прочитан, сводная ведомость не составлена.\n\n%1")
                      .arg(reasons.join(QLatin1Char('\n'))),
                  QStringLiteral("Сводная ведомость"));
        return nullptr;
    }

    auto* window = new TFormSummary(std::move(summary), owner);
    // Set after construction; the constructor never calls the handler, so the window is complete
    // before any cut can be opened.
    window->OpenCutHandler = openCut;
    // The first time in the middle of the owner's screen, whole; afterwards where it was left.
    CentreOnScreen(*window, owner ? owner->screen() : nullptr);
    // Loaded after centring, so a saved placement overrides the centred one.
    if (PathFinder)
        TFormStateStore(PathFinder->IniFile(), window).Load();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace stumpex

/*
 * Shows the reference catalogs of DMForestry one at a time in an editable grid with a navigator
 * bar, picked from a list that maps to catalogs through ItemCatalogs. On opening it snapshots
 * every catalog in its file format, then detaches the enterprise and district catalogs from their
 * masters. Switching catalogs or closing first posts an edit in progress, cancelling it when
 * posting fails. On OK, done saves only the catalogs whose bytes differ from the snapshot, asking
 * before replacing a file another program changed, and stays open if a save fails. The destructor
 * unhooks the views before restoring the master links.
 */
#include "ui/SpicesTable.h"

#include "config/PathFinder.h"
#include "data/ForestryItems.h"
#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"
#include "platform/table/TableFile.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/NumberFormat.h"
#include "platform/values/Error.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DialogFrame.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/NavigatorBar.h"
#include "ui/ScreenFit.h"
#include "platform/widgets/TextFromStart.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace stumpex {

namespace {

// The list items, in the order the user sees them, and the catalog each shows.
constexpr std::array<Catalog, 7> ItemCatalogs = {Catalog::GPLHO,          Catalog::Forestry,   Catalog::SubForestry,
                                                 Catalog::Spices,         Catalog::ForestCategory,
                                                 Catalog::ForestType,     Catalog::CutNames};

// Two filters, numbered from 0 as ExportTable's switch takes them: 0 is the table copy, 1 is text.
const QString ExportFilter = QStringLiteral("Копия файла справочника (cds)|*.cds1|Текст (*.txt)|*.txt");

// Rows of a catalog whose key fields equal the given values; every row counts, whatever the
// table presents under a link.
int CountRows(DataTable& table, const std::vector<std::pair<QString, std::int32_t>>& key)
{
    // The link is restored when the function returns, leaving the table as it found it.
    const MasterLinkSuspension unlinked(table);
    std::vector<std::pair<int, std::int32_t>> fields;
    for (const auto& [name, value] : key)
        fields.emplace_back(table.FieldIndex(name), value);
    TableCursor cursor(table);
    int count = 0;
    for (int row = 0; row < cursor.RecordCount(); ++row) {
        // Adds one for a row matching every key field. A null or non-integer value never matches,
        // and an empty key counts every row.
        count += std::all_of(fields.begin(), fields.end(), [&](const auto& field) {
            const FieldValue value = cursor.ValueAt(row, field.first);
            const auto* number = std::get_if<std::int32_t>(&value);
            return number != nullptr && *number == field.second;
        });
    }
    return count;
}

// A catalog in its file format, to tell whether it changed.
QByteArray CatalogBytes(DataTable& table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Comparing these bytes with the snapshot decides whether to save; a row edited and edited
    // back gives the same bytes and is not saved.
    TableFile::Save(table, buffer);
    return bytes;
}

} // namespace

Catalog TFormSpicesTable::CatalogOfItem(int index)
{
    // Out-of-range indices, including the -1 of a combo box with no current item, fall back to the
    // first catalog.
    if (index < 0 || index >= static_cast<int>(ItemCatalogs.size()))
        return Catalog::GPLHO;
    return ItemCatalogs[static_cast<std::size_t>(index)];
}

TFormSpicesTable::TFormSpicesTable(QWidget* parent) : QDialog(parent)
{
    // Every catalog access below goes through DMForestry without a check.
    Q_ASSERT(DMForestry);
    setObjectName(QStringLiteral("FormSpicesTable"));
    setWindowTitle(QStringLiteral("Справочник"));
    SetDialogFrame(this);

    Label1 = new QLabel(QStringLiteral("&Справочник:"), this);
    TablesListBox = new QComboBox(this);
    TablesListBox->setObjectName(QStringLiteral("TablesListBox"));
    TablesListBox->setEditable(false);
    // Items are added in ItemCatalogs order, so a list index maps straight through CatalogOfItem.
    for (const Catalog catalog : ItemCatalogs)
        TablesListBox->addItem(SchemaOf(catalog).Caption);
    TablesListBox->setCurrentIndex(0);
    TablesListBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Label1->setBuddy(TablesListBox);

    ViewGrid = new DataGrid(this);
    ViewGrid->setObjectName(QStringLiteral("ViewGrid"));
    // A plain grid over the catalog as it is: no view-only sort or filter that a new row could
    // vanish into, and nothing to sum.
    ViewGrid->SetSortingEnabled(false);
    ViewGrid->SetFilterRowVisible(false);
    ViewGrid->SetFooterVisible(false);
    ViewGrid->SetEditable(true);

    DBNavigator1 = new NavigatorBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The navigator asks for this text before deleting, so it can name the rows below an
    // association or an enterprise.
    DBNavigator1->SetDeleteQuestion([this] { return DeleteQuestion(); });
    // From the keyboard: Insert adds a row and Ctrl+Delete deletes one, as in such grids.
    auto* insertKey = new QShortcut(QKeySequence(Qt::Key_Insert), ViewGrid, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
    // Both shortcuts press the navigator's own buttons, so they act exactly as the buttons would.
    connect(insertKey, &QShortcut::activated, this, [this] { DBNavigator1->Click(NavigatorBar::Button::Insert); });
    auto* deleteKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), ViewGrid, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { DBNavigator1->Click(NavigatorBar::Button::Delete); });

    SaveBtn = new QPushButton(QStringLiteral("Экспорт"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    OkBtn = new QPushButton(QStringLiteral("ОК"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(TablesListBox);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveBtn);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ViewGrid, 1);
    layout->addWidget(DBNavigator1);
    layout->addLayout(buttons);

    // List, grid, the navigator's buttons, then the buttons of the window.
    QWidget* previous = TablesListBox;
    for (QWidget* next : {static_cast<QWidget*>(ViewGrid->View())}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (int i = 0; i < NavigatorBar::ButtonCount; ++i) {
        QWidget* next = DBNavigator1->ButtonOf(static_cast<NavigatorBar::Button>(i));
        setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, SaveBtn);
    setTabOrder(SaveBtn, OkBtn);
    setTabOrder(OkBtn, CancelBtn);

    connect(TablesListBox, &QComboBox::currentIndexChanged, this, &TFormSpicesTable::TablesListBoxChange);
    connect(SaveBtn, &QPushButton::clicked, this, &TFormSpicesTable::SaveBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The snapshot covers every catalog the schemas list, not only the seven shown, and is taken
    // before the links are suspended.
    for (const CatalogSchema& schema : CatalogSchemas())
        FOpened[static_cast<std::size_t>(schema.Id)] = CatalogBytes(DMForestry->Table(schema.Id));

    // FormCreate: the enterprises and districts are listed whole while the viewer is open; their
    // links come back in the destructor, also when the viewer is left by an error.
    FForestryMaster = std::make_unique<MasterLinkSuspension>(DMForestry->ForestryTable());
    FSubForestryMaster = std::make_unique<MasterLinkSuspension>(DMForestry->SubForestryTable());
    // Shown only after the suspensions, so the grid lists every row from the start.
    ShowTable(TablesListBox->currentIndex());

    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(760, 520);
    // A screen too small for the designed size, frame included, gets a smaller viewer.
    FitSizeOnScreen(*this, parent ? parent->screen() : nullptr);
    KeepOnScreen(*this);
    ShowTextsFromStart(*this);
    OkBtn->setFocus();
}

TFormSpicesTable::~TFormSpicesTable()
{
    // FormDestroy: the views let go of the catalog first, then the links come back (the
    // suspensions' destructors), so that the lookups are narrowed again.
    DBNavigator1->SetDataSource(nullptr);
    ViewGrid->SetModel(nullptr);
    FSubForestryMaster.reset();
    FForestryMaster.reset();
}

void TFormSpicesTable::done(int result)
{
    // When the post fails the user has been told, and the edit is cancelled so the viewer can
    // still close.
    if (!SettleEdit())
        DMForestry->Table(FShown).Cancel();
    // Only OK saves; if saving fails the viewer stays open and Cancel still closes without
    // writing.
    if (result == QDialog::Accepted && !SaveChangedCatalogs())
        return;
    QDialog::done(result);
}

bool TFormSpicesTable::SaveChangedCatalogs()
{
    try {
        for (const CatalogSchema& schema : CatalogSchemas()) {
            const std::size_t index = static_cast<std::size_t>(schema.Id);
            QByteArray now = CatalogBytes(DMForestry->Table(schema.Id));
            // FOpened is updated after each save, so a retried OK after a failure does not write
            // the already saved catalogs again.
            if (now == FOpened[index])
                continue;
            // When another program rewrote the file and the user answers No, the snapshot stays
            // old, so the next OK asks again.
            if (DMForestry->CatalogChangedOnDisk(schema.Id) && !ReplaceAsked(schema))
                continue;
            DMForestry->SaveCatalog(schema.Id);
            FOpened[index] = std::move(now);
        }
    } catch (const Error& error) {
        ShowError(QStringLiteral("%1\nИзменения справочников остаются до выхода из программы; «Отмена» закрывает "
                                 "окно, не сохраняя их.")
                      .arg(error.Message()));
        return false;
    }
    return true;
}

bool TFormSpicesTable::ReplaceAsked(const CatalogSchema& schema)
{
    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = QStringLiteral("Подтверждение");
    question.text =
        QStringLiteral("Справочник «%1» после запуска этой программы сохранила другая программа (файл «%2»). "
                       "Заменить его изменениями из этого окна?\n«Нет» оставляет файл как есть; изменения этого "
                       "окна действуют до выхода из программы.")
            .arg(schema.Caption, QDir::toNativeSeparators(PathFinder->UserDataDir() + schema.FileName));
    question.buttons = MessageButton::Yes | MessageButton::No;
    // No is the default, so a stray Enter keeps the other program's file.
    question.defaultButton = MessageButton::No;
    return ShowMessage(question) == MessageButton::Yes;
}

bool TFormSpicesTable::SettleEdit()
{
    try {
        // CheckBrowseMode posts a row being edited; an Error here means the row could not be
        // posted.
        DMForestry->Table(FShown).CheckBrowseMode();
    } catch (const Error& error) {
        ShowError(error.Message());
        return false;
    }
    return true;
}

void TFormSpicesTable::TablesListBoxChange(int index)
{
    ShowTable(index);
}

void TFormSpicesTable::ShowTable(int index)
{
    // The catalog left behind keeps what was typed into it, as a move to another row would.
    if (!SettleEdit())
        DMForestry->Table(FShown).Cancel();
    // FShown changes only after the previous catalog is settled, because SettleEdit and Cancel act
    // on FShown.
    FShown = CatalogOfItem(index);
    DataSource& source = DMForestry->Source(FShown);
    DataTable& table = source.Table();

    // One column per field, titled with the field's name, as wide as its title and its longest
    // value (catalogs are small); very long names are cut at a readable width, the editor shows
    // them whole.
    const QFontMetrics metrics = ViewGrid->View()->fontMetrics();
    // For example, a field whose title and values all stay under 46 average characters gets its
    // widest text plus three digit widths. The row scan stops once the width reaches the cap.
    const int padding = 3 * metrics.horizontalAdvance(QLatin1Char('0'));
    const int widest = 46 * metrics.averageCharWidth();
    std::vector<GridColumn> columns;
    for (int field = 0; field < table.FieldCount(); ++field) {
        GridColumn column;
        column.FieldName = table.Fields()[static_cast<std::size_t>(field)].Name;
        int width = metrics.horizontalAdvance(column.FieldName);
        for (int row = 0; row < source.rowCount() && width < widest; ++row)
            width = std::max(width, metrics.horizontalAdvance(source.index(row, field).data().toString()));
        column.Width = std::min(width, widest) + padding;
        columns.push_back(std::move(column));
    }
    // The columns are replaced while no model is bound, then the catalog's model is attached to
    // both grid and navigator.
    ViewGrid->SetModel(nullptr);
    ViewGrid->SetColumns(std::move(columns));
    ViewGrid->SetModel(&source);
    DBNavigator1->SetDataSource(&source);
}

QString TFormSpicesTable::DeleteQuestion() const
{
    const QString plain = QStringLiteral("Удалить запись?");
    // Only associations and enterprises have rows below them in other catalogs; every other
    // catalog gets the plain question.
    if (FShown != Catalog::GPLHO && FShown != Catalog::Forestry)
        return plain;
    DataTable& shown = DMForestry->Table(FShown);
    const TableCursor& row = shown.Cursor();
    // Without a current row or an association code there is nothing to count.
    if (!row.HasCurrent() || row.IsNull(shown.FieldIndex(u"GPLHOID")))
        return plain;
    const std::int32_t gplho = row.AsInteger(u"GPLHOID");
    const QString name = row.AsText(u"Name");
    if (FShown == Catalog::GPLHO) {
        // CountRows suspends the links, so every enterprise and district under the association is
        // counted, not only those the tables present.
        const int enterprises = CountRows(DMForestry->ForestryTable(), {{QStringLiteral("GPLHOID"), gplho}});
        const int districts = CountRows(DMForestry->SubForestryTable(), {{QStringLiteral("GPLHOID"), gplho}});
        if (enterprises == 0 && districts == 0)
            return plain;
        // CountOf joins each number with the word form that fits it.
        return QStringLiteral("Под ГПЛХО «%1» в справочниках %2 и %3; они останутся в справочниках. "
                              "Удалить запись?")
            .arg(name, CountOf(enterprises, "лесхоз", "лесхоза", "лесхозов"),
                 CountOf(districts, "лесничество", "лесничества", "лесничеств"));
    }
    if (row.IsNull(shown.FieldIndex(u"ForestryID")))
        return plain;
    // Districts are matched on both codes: enterprise 3 under association 1 counts only districts
    // with GPLHOID 1 and ForestryID 3.
    const int districts =
        CountRows(DMForestry->SubForestryTable(),
                  {{QStringLiteral("GPLHOID"), gplho}, {QStringLiteral("ForestryID"), row.AsInteger(u"ForestryID")}});
    if (districts == 0)
        return plain;
    return QStringLiteral("Под лесхозом «%1» в справочнике %2; они останутся в справочнике. Удалить запись?")
        .arg(name, CountOf(districts, "лесничество", "лесничества", "лесничеств"));
}

void TFormSpicesTable::SaveBtnClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.objectName = QStringLiteral("SaveDlg");
    request.filter = ExportFilter;
    // The text filter is preselected, matching the txt default suffix; the index the dialog
    // returns picks the branch in ExportTable.
    request.filterIndex = 1;
    request.defaultSuffix = QStringLiteral("txt");
    request.overwritePrompt = true;
    request.pathMustExist = true;
    const std::optional<FileDialogResult> chosen = ShowFileDialog(request);
    if (!chosen)
        return;
    ExportTable(chosen->filterIndex, chosen->path);
}

void TFormSpicesTable::ExportTable(int filterIndex, const QString& fileName)
{
    // A row still being edited is posted first so the export includes it; if posting fails nothing
    // is written.
    if (!SettleEdit())
        return;
    DataTable& table = DMForestry->Table(FShown);
    try {
        switch (filterIndex) {
        case 0: {
            // The copy keeps the catalog's own name, in the folder the user chose: the folder the
            // program happens to run in is no place the user would look for it.
            const QString folder = QFileInfo(fileName).absolutePath();
            // The typed file name only supplies the folder; the copy's name comes from the catalog
            // itself.
            const QString target = TDMForestry::TableCopyPath(table, folder);
            // The dialog asked about the name typed, not about this one.
            if (QFileInfo(target) != QFileInfo(fileName) && QFileInfo::exists(target)) {
                MessageRequest question;
                question.icon = MessageIcon::Question;
                question.caption = QStringLiteral("Подтверждение");
                question.text = QStringLiteral("Копия справочника записывается в файл «%1», а он уже есть. Заменить его?")
                                    .arg(QFileInfo(target).fileName());
                question.buttons = MessageButton::Yes | MessageButton::No;
                question.defaultButton = MessageButton::No;
                if (ShowMessage(question) != MessageButton::Yes)
                    return;
            }
            DMForestry->SaveTable(table, folder);
            break;
        }
        case 1:
            // The text export writes to exactly the file chosen.
            DMForestry->SaveTableTXT(fileName, table);
            break;
        // Any other filter index writes nothing.
        default:
            break;
        }
    } catch (const Error& error) {
        ShowError(error.Message());
    }
}

void ShowSpicesTable()
{
    // Created without a parent, so the size fitting gets no parent screen; the viewer is destroyed
    // when exec returns.
    TFormSpicesTable viewer;
    viewer.exec();
}

} // namespace stumpex

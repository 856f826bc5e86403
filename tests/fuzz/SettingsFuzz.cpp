// The settings file is edited by hand now and then. Here every reader of its sections other than
// the template cut takes an arbitrary file: the options and the rate-table list, the three name
// lists, the main window's placement and upper grid height, the grid column layouts, the dialogs'
// folders and the recent documents. Each must take what it can and never crash; and what each
// writes back must read back as it was written, without disturbing another section. Everything
// goes through one batch in memory, as at the program's start and exit, so no write reaches the disk.
#include "FuzzCheck.h"
#include "config/RecentDocuments.h"
#include "config/StringTable.h"
#include "config/StxOptions.h"
#include "data/CutsList.h"
#include "platform/text/IniFile.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"
#include "platform/widgets/DataGrid.h"
#include "ui/ControlsStore.h"
#include "ui/FileFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

// Made once and never destroyed: libFuzzer ends the process with exit(), and a QApplication torn
// down among the other exit handlers would fall over Qt's own globals, already gone.
QApplication* App = nullptr;
QStandardItemModel* Model = nullptr;
// Two grids made once: a grid has an editor for each column's filter, and making them anew in
// every run took longer than everything the run checks. Each run sets their columns again, which
// takes a grid back to the layout it has when it is new (checked against FreshLayout).
DataGrid* Restored = nullptr;
DataGrid* Again = nullptr;
std::vector<ColumnLayout> FreshLayout;
std::unique_ptr<QTemporaryDir> Temp;
QString IniPath;

void CheckOptions()
{
    TStxOptions options;
    options.LoadFromFile(IniPath);
    // The chosen file is the value of the first line whose name is the choice.
    QString expected;
    for (const QString& line : options.TaxesList()) {
        if (TStxOptions::DisplayName(line).compare(options.TaxesSelected(), Qt::CaseInsensitive) == 0) {
            expected = IniLineValue(line);
            break;
        }
    }
    Check(options.TaxesFileName() == expected);

    const QStringList list = options.TaxesList();
    const QString selected = options.TaxesSelected();
    options.SaveToFile(IniPath);
    TStxOptions again;
    again.LoadFromFile(IniPath);
    Check(again.TaxesSelected() == selected);
    Check(again.TaxesList() == list);
}

void CheckNameList(const QString& section)
{
    TStringTable list;
    list.LoadFromFile(IniPath, section);
    const QStringList before = list.Values();
    list.AddValue(u"Иванов И.И."_s);
    list.Save();
    Check(!list.Changed());
    TStringTable again;
    again.LoadFromFile(IniPath, section);
    Check(again.Values() == before + QStringList{u"Иванов И.И."_s});
}

void CheckRecentDocuments()
{
    TRecentDocuments recent(IniPath);
    recent.Load();
    Check(recent.Files().size() <= TRecentDocuments::MaxCount);
    for (const QString& file : recent.Files())
        Check(!file.isEmpty());
    const QString added = Temp->filePath(u"Акт.stx"_s);
    QStringList expected = recent.Files();
    expected.removeAll(added);
    expected.prepend(added);
    while (expected.size() > TRecentDocuments::MaxCount)
        expected.removeLast();
    recent.Add(added);
    Check(recent.Files() == expected);
    TRecentDocuments again(IniPath);
    again.Load();
    Check(again.Files() == expected);
}

void CheckFolders()
{
    const FileFolders folders(IniPath);
    for (const FileFolders::Kind kind : {FileFolders::Documents, FileFolders::Exports})
        Check(QFileInfo(folders.Folder(kind)).isDir());
    folders.Remember(FileFolders::Exports, Temp->filePath(u"список.csv"_s));
    Check(QDir(folders.Folder(FileFolders::Exports)) == QDir(Temp->path()));
}

// The placement read, written and read again into a second window lands in the same place.
void CheckPlacement()
{
    QRect placed;
    QString written;
    for (int pass = 0; pass < 2; ++pass) {
        QMainWindow window;
        window.setObjectName(u"FormMain"_s);
        auto* grid = new QWidget(&window);
        grid->setObjectName(u"MasterGrid"_s);
        TFormMainStore(IniPath, &window).Load();
        TFormMainStore(IniPath, &window).Save();
        IniDocument ini;
        ini.LoadFromFile(IniPath);
        const QString saved = ini.SectionLines(u"FormMain").join(u'\n');
        if (pass == 1) {
            Check(window.normalGeometry() == placed || window.geometry() == placed);
            Check(saved == written);
        }
        placed = window.isMaximized() ? window.normalGeometry() : window.geometry();
        written = saved;
    }
}

// A grid as it is when new: its columns set, every one in its place, shown, of its width, unsorted.
DataGrid& AsNew(DataGrid& grid)
{
    grid.SetColumns(CutsListColumns());
    grid.SetModel(Model);
    Check(grid.Layout() == FreshLayout);
    Check(grid.SortKeys().empty());
    return grid;
}

void CheckGridLayout()
{
    DataGrid& restored = AsNew(*Restored);
    restored.RestoreLayout(IniPath, u"FormMain"_s, u"MasterGrid"_s);
    Check(!restored.VisibleColumns().empty());
    restored.SaveLayout(IniPath, u"FormMain"_s, u"MasterGrid"_s);

    DataGrid& again = AsNew(*Again);
    again.RestoreLayout(IniPath, u"FormMain"_s, u"MasterGrid"_s);
    Check(again.Layout() == restored.Layout());
    Check(again.SortKeys() == restored.SortKeys());
    Check(again.VisibleColumns() == restored.VisibleColumns());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App = new QApplication(*argc, *argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    SetMessageHandlerForTesting([](const MessageRequest&) { return MessageButton::Ok; });
    Temp = std::make_unique<QTemporaryDir>();
    Check(Temp->isValid());
    IniPath = Temp->filePath(u"Stumpex.ini"_s);
    Model = new QStandardItemModel(2, static_cast<int>(CutsListColumns().size()), App);
    {
        DataGrid fresh;
        fresh.SetColumns(CutsListColumns());
        fresh.SetModel(Model);
        FreshLayout = fresh.Layout();
    }
    Restored = new DataGrid;
    Again = new DataGrid;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile file(IniPath);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size));
    }
    IniFileBatch batch(IniPath);
    try {
        CheckOptions();
        CheckNameList(u"CUSTOMERS"_s);
        CheckNameList(u"POSITIONS"_s);
        CheckNameList(u"PERSONS"_s);
        CheckRecentDocuments();
        CheckFolders();
        CheckPlacement();
        CheckGridLayout();
    } catch (const Error&) {
        // A file that is read whole and kept in memory can't fail to be read or written.
        __builtin_trap();
    }
    return 0;
}

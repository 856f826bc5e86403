#include "ForestryItems.h"

#include "data/CatalogText.h"
#include "data/ImportCatalogs.h"

#include "config/PathFinder.h"
#include "platform/values/Error.h"
#include "platform/text/MessageBoxes.h"
#include "platform/table/TableFile.h"
#include "platform/text/TextCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace stumpex {

TDMForestry* DMForestry = nullptr;

namespace {

// The text of an import file of forest types: UTF-8, or what a byte-order mark announces. A file
// that is no UTF-8 was written in the code page of every other text file here, Windows-1251: read
// as UTF-8 its Russian names would become question marks.
QString DecodeUtf8File(const QByteArray& bytes)
{
    // UTF-8 drops its own mark; the marks of UTF-16 are no UTF-8 and go the other way.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeText(bytes).text;
}

// "«Исполнители»: добавлены «Сидоров», «Петров»; удалены «Иванов»".
QString UnkeptChanges(const QString& title, const TStringTable& list)
{
    const auto quoted = [](const QStringList& texts) {
        QStringList result;
        for (const QString& text : texts)
            result.append(u'«' + text + u'»');
        return result.join(u", "_s);
    };
    QStringList parts;
    if (const QStringList added = list.Added(); !added.isEmpty())
        parts.append(u"добавлены "_s + quoted(added));
    if (const QStringList removed = list.Removed(); !removed.isEmpty())
        parts.append(u"удалены "_s + quoted(removed));
    if (parts.isEmpty())
        parts.append(u"изменен порядок"_s);
    return u"«"_s + title + u"»: "_s + parts.join(u"; "_s);
}

} // namespace

TDMForestry::TDMForestry()
{
    Q_ASSERT(PathFinder);
    const TPathFinder& paths = *PathFinder;
    Create({paths.GPLHOTableFile(), paths.ForestryTableFile(), paths.SubForestryTableFile(),
            paths.SpicesTableFile(), paths.CutNamesTableFile(), paths.ForestTypeTableFile(),
            paths.ForestCategoryTableFile()},
           paths.IniFile());
    for (const CatalogSchema& schema : CatalogSchemas())
        StampUserCopy(schema.Id);
}

TDMForestry::TDMForestry(const QString& programDir, const QString& iniFile)
{
    const QDir dir(programDir);
    std::array<QString, 7> files;
    for (const CatalogSchema& schema : CatalogSchemas())
        files[Index(schema.Id)] = dir.filePath(schema.FileName);
    Create(files, iniFile);
}

TDMForestry::~TDMForestry()
{
    // A settings file that can't be written must not take the other lists, or the shut-down,
    // with it: every list is tried, and one message says why and what each list did not keep.
    QString reason;
    QStringList unkept;
    const std::pair<TStringTable*, QString> lists[] = {
        {&FPersons, u"Исполнители"_s}, {&FPositions, u"Должности"_s}, {&FCustomers, u"Лесопользователи"_s}};
    for (const auto& [list, title] : lists) {
        try {
            list->Save();
        } catch (const Error& error) {
            if (reason.isEmpty())
                reason = error.Message();
            unkept.append(UnkeptChanges(title, *list));
        }
    }
    if (!unkept.isEmpty())
        ShowError(reason + u"\nНе сохранены изменения списков:\n"_s + unkept.join(u'\n'));
}

void TDMForestry::Create(const std::array<QString, 7>& files, const QString& iniFile)
{
    for (const CatalogSchema& schema : CatalogSchemas())
        FTables[Index(schema.Id)] = MakeCatalogTable(schema.Id);
    LoadTables(files);
    LinkTables();
    LoadNameLists(iniFile);
}

void TDMForestry::LoadTables(const std::array<QString, 7>& files)
{
    // A catalog that fails to load is told, and the others are still loaded: one damaged file
    // should not leave every lookup list of the program empty. A damaged copy of the user's or the
    // office's gives way to the program's own catalog, rather than to the rows read before the
    // damage, which would leave entries missing from every lookup without a word.
    QStringList errors;
    for (const CatalogSchema& schema : CatalogSchemas()) {
        const QString& file = files[Index(schema.Id)];
        DataTable& table = Table(schema.Id);
        try {
            TableFile::Load(table, file);
        } catch (const Error& error) {
            const QString shipped = PathFinder ? PathFinder->ProgramDir() + schema.FileName : QString();
            if (shipped.isEmpty() || QFileInfo(shipped) == QFileInfo(file) || !QFileInfo(shipped).isFile()) {
                errors.append(error.Message());
                continue;
            }
            try {
                table.RemoveAll();
                TableFile::Load(table, shipped);
                errors.append(u"%1\nВместо него прочитан справочник программы «%2»; файл «%3» оставлен как есть: "
                              u"удалите или замените его."_s
                                  .arg(error.Message(), QDir::toNativeSeparators(shipped), QDir::toNativeSeparators(file)));
            } catch (const Error& shippedError) {
                errors.append(error.Message());
                errors.append(shippedError.Message());
            }
        }
    }
    if (!errors.isEmpty())
        ShowError(errors.join(u'\n'));
}

void TDMForestry::LinkTables()
{
    for (const CatalogSchema& schema : CatalogSchemas()) {
        DataTable& table = Table(schema.Id);
        table.SetIndexFieldNames(schema.IndexFieldNames);
        if (schema.Master)
            table.SetMaster(&Table(*schema.Master).Cursor(), schema.MasterFields);
    }
    FSpicesCloned = std::make_unique<TableCursor>(SpicesTable());
    for (const CatalogSchema& schema : CatalogSchemas())
        FSources[Index(schema.Id)] = std::make_unique<DataSource>(Table(schema.Id).Cursor());
    FDSSpicesCloned = std::make_unique<DataSource>(*FSpicesCloned);

    // Masters first, so each detail starts on the first row of its master's first row.
    for (const CatalogSchema& schema : CatalogSchemas())
        Table(schema.Id).Cursor().First();
    FSpicesCloned->First();
}

void TDMForestry::LoadNameLists(const QString& iniFile)
{
    const std::pair<TStringTable*, QString> lists[] = {
        {&FCustomers, u"CUSTOMERS"_s}, {&FPositions, u"POSITIONS"_s}, {&FPersons, u"PERSONS"_s}};
    for (const auto& [list, section] : lists) {
        try {
            list->LoadFromFile(iniFile, section);
        } catch (const Error& error) {
            ShowError(error.Message());
        }
    }
}

bool TDMForestry::ForestryIsEmpty() const
{
    return FTables[Index(Catalog::Forestry)]->Cursor().IsEmpty();
}

TStringTable* TDMForestry::TableOf(int AIndex)
{
    switch (AIndex) {
    case 1:
    case 10:
    case 100:
        return &FCustomers;
    case 2:
    case 20:
    case 200:
        return &FPositions;
    case 3:
    case 30:
    case 300:
        return &FPersons;
    default:
        return nullptr;
    }
}

QString TDMForestry::TableCopyPath(const DataTable& ATable, const QString& AFolder)
{
    const QDir folder = AFolder.isEmpty() ? QDir::current() : QDir(AFolder);
    return folder.absoluteFilePath(ATable.objectName() + u".cds1"_s);
}

void TDMForestry::SaveTable(DataTable& ATable, const QString& AFolder)
{
    TableFile::Save(ATable, TableCopyPath(ATable, AFolder));
}

void TDMForestry::SaveCatalog(Catalog ACatalog)
{
    if (!PathFinder)
        throw Error(u"Папка данных пользователя не известна: справочник не сохранен."_s);
    // The program folder is not the user's to write once installed; the copy in the user's folder
    // is the one the next start reads.
    TableFile::Save(Table(ACatalog), PathFinder->UserFileForWriting(SchemaOf(ACatalog).FileName));
    StampUserCopy(ACatalog);
}

QString TDMForestry::UserCopyPath(Catalog catalog)
{
    if (!PathFinder || PathFinder->UserDataDir().isEmpty())
        return QString();
    return PathFinder->UserDataDir() + SchemaOf(catalog).FileName;
}

void TDMForestry::StampUserCopy(Catalog catalog)
{
    const QString path = UserCopyPath(catalog);
    FUserCopies[Index(catalog)] =
        path.isEmpty() ? DocumentStamp() : DocumentStamp::Take(path, QDateTime::currentDateTimeUtc());
}

bool TDMForestry::CatalogChangedOnDisk(Catalog ACatalog) const
{
    const QString path = UserCopyPath(ACatalog);
    if (path.isEmpty())
        return false;
    const DocumentStamp& stamp = FUserCopies[Index(ACatalog)];
    if (!stamp.Exists)
        return QFileInfo(path).isFile();
    return stamp.ChangedOnDisk(path);
}

void TDMForestry::SaveTables()
{
    SaveCatalog(Catalog::ForestType);
}

void TDMForestry::SaveTableTXT(const QString& AFileName, DataTable& ATable)
{
    CatalogText::Export(ATable, AFileName);
}

QString TDMForestry::ImportCutNames(const QString& AFileName)
{
    return ImportCutNamesFromBytes(CatalogText::ReadFile(AFileName), AFileName);
}

QString TDMForestry::ImportCutNamesFromBytes(const QByteArray& bytes, const QString& displayName)
{
    const std::vector<ForestTypeImportLine> lines = ReadForestTypeImport(DecodeUtf8File(bytes), displayName);

    DataTable& table = ForestTypeTable();
    const int id = table.FieldIndex(u"ID_FORESTTYPE");
    const int name = table.FieldIndex(u"NAME");
    const int shortName = table.FieldIndex(u"SHORT_NAME");
    // A name longer than the catalog keeps would be cut without a word: the file is refused instead.
    for (const ForestTypeImportLine& line : lines) {
        for (const auto& [field, text, what] : {std::tuple{name, &line.Name, u"название"_s},
                                                std::tuple{shortName, &line.ShortName, u"краткое название"_s}}) {
            const int size = table.Fields()[static_cast<std::size_t>(field)].Size;
            if (text->size() > size)
                throw Error(CatalogText::LineError(line.Line, displayName,
                                                   u"%1 «%2» длиннее %3 знаков."_s.arg(what, CatalogText::Quoted(*text))
                                                       .arg(size)));
        }
    }
    {
        const ControlsFreeze freeze(table);
        table.RemoveAll();
        RowValues row = table.NewRow();
        for (const ForestTypeImportLine& line : lines) {
            row.Set(id, line.ID);
            row.Set(name, line.Name);
            row.Set(shortName, line.ShortName);
            table.Append(row);
        }
        table.Cursor().First();
    }
    return u"Done"_s;
}

void TDMForestry::ImportSpices(const QString& AFileName)
{
    ImportSpicesFromBytes(CatalogText::ReadFile(AFileName));
}

void TDMForestry::ImportSpicesFromBytes(const QByteArray& bytes)
{
    const QStringList lines = CatalogText::SplitLines(DecodeText(bytes).text);

    DataTable& table = SpicesTable();
    const int name = table.FieldIndex(u"Name");
    const ControlsFreeze freeze(table);
    table.RemoveAll();
    RowValues row = table.NewRow();
    for (const QString& line : lines) {
        row.Set(name, line);
        table.Append(row);
    }
    table.Cursor().First();
}

QString TDMForestry::ImportSource(const QString& AFileName)
{
    TImportCatalogs importer(GPLHOTable(), ForestryTable(), SubForestryTable());
    importer.LoadFromFile(AFileName);
    return importer.Message();
}

} // namespace stumpex

/*
 * Checks the catalog module TDMForestry against a temporary program folder. The areas covered are
 * loading seven catalogs and a settings file of name lists, the master links from associations to
 * enterprises to districts, and the species clone cursor. They also include error messages, saving
 * catalogs and name lists, text export and the three imports. Each test builds the module through
 * the fixture, which writes the catalogs and settings first, and reads what the module told
 * through a MessageRecorder. ScopedCurrentDir and GlobalFinder change process-wide state, the
 * current folder and the global path finder, and put it back in their destructors. They are
 * therefore declared before the module they serve, so that they outlive it.
 */
#include "CatalogTestSupport.h"

#include "data/ForestryItems.h"
#include "config/PathFinder.h"
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "platform/table/TableFile.h"
#include "platform/text/TextCodec.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace stumpex;
using stumpex::test::MessageRecorder;
using stumpex::test::ShownLines;
using stumpex::test::TempFolder;

namespace {

// Changes the process's current folder for one test.
class ScopedCurrentDir
{
public:
    // The old folder is taken in the initializer, before setCurrent changes it, so the destructor
    // can return there.
    explicit ScopedCurrentDir(const QString& dir) : FOld(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~ScopedCurrentDir() { QDir::setCurrent(FOld); }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    QString FOld;
};

// Makes a path finder on the given folders the global one for as long as it lives.
class GlobalFinder
{
public:
    // FFinder is built before the body runs, so the global pointer set there always points at a
    // finished object.
    GlobalFinder(const QString& config, const QString& program, const QString& data) : FFinder(config, program, data)
    {
        // The previous global is saved so that nested finders unwind in reverse order of
        // declaration; the second finder in the blocked-folder test relies on this.
        FPrevious = PathFinder;
        PathFinder = &FFinder;
    }
    ~GlobalFinder() { PathFinder = FPrevious; }
    // Copying is deleted because the global pointer holds this member's address.
    GlobalFinder(const GlobalFinder&) = delete;
    GlobalFinder& operator=(const GlobalFinder&) = delete;

private:
    TPathFinder FFinder;
    TPathFinder* FPrevious = nullptr;
};

// A program folder with seven small catalogs, a settings file with name lists, and the module
// made on them. The rows are written out of order where the catalog is kept in another order.
class ForestryItemsTest : public ::testing::Test
{
protected:
    // Rows go in out of catalog order (associations 2, 1, 3; species Ель before Сосна), so each
    // test can tell file order from sorted order.
    ForestryItemsTest()
    {
        WriteCatalog(Catalog::GPLHO, u"2;Второе;\n1;Первое;\n3;Без лесхозов;\n");
        WriteCatalog(Catalog::Forestry, u"1;1;Яблоневый;\n1;2;Березовый;\n2;1;Дальний;\n2;2;Ближний;\n");
        WriteCatalog(Catalog::SubForestry, u"1;1;1;Первое лесничество;\n"
                                           u"2;1;2;Южное;\n2;1;1;Северное;\n"
                                           u"2;2;1;Озерное;\n");
        WriteCatalog(Catalog::Spices, u"100200;Ель;\n100100;Сосна;\n202200;Граб;\n");
        WriteCatalog(Catalog::CutNames, u"2;3;0;Выборочная санитарная рубка;Выборочная;\n"
                                        u"1;1;0;Сплошная рубка;Сплошная;\n");
        WriteCatalog(Catalog::ForestType, u"5;Кисличный;кис;\n0;Не определен;нд;\n3;Черничный;чер;\n");
        WriteCatalog(Catalog::ForestCategory, u"1;Б;\n0;А;\n");
        // The settings file is written in Windows-1251 with CRLF line ends and has no POSITIONS
        // section, so the position list starts empty.
        FIni = FTemp.Write(QStringLiteral("config/Stumpex.ini"),
                           test::Cp1251(QStringLiteral("[CUSTOMERS]\r\nN0=ООО Лесторг\r\n\r\n"
                                                       "[PERSONS]\r\nN0=Иванов И.И.\r\nN1=Петров П.П.\r\n")));
    }

    void WriteCatalog(Catalog catalog, QStringView lines)
    {
        test::WriteCatalog(ProgramDir(), catalog, lines);
    }
    QString ProgramDir() const { return FTemp.Path(QStringLiteral("program")); }
    QString CatalogFile(Catalog catalog) const
    {
        return QDir(ProgramDir()).filePath(SchemaOf(catalog).FileName);
    }
    // The settings path is passed at construction, so a test that points FIni elsewhere must do so
    // before calling this.
    std::unique_ptr<TDMForestry> Make() { return std::make_unique<TDMForestry>(ProgramDir(), FIni); }

    TempFolder FTemp;
    QString FIni;
    // Collects each message request the module makes; a test that expects none checks that
    // Requests() stays empty.
    MessageRecorder FBoxes;
};

TEST_F(ForestryItemsTest, LoadsEveryCatalogInItsOrderAndStartsOnTheFirstRows)
{
    const auto module = Make();

    // Nothing in the fixture's catalogs is faulty, so loading must tell nothing.
    EXPECT_TRUE(FBoxes.Requests().empty());
    // Associations, kinds of cut, forest types and categories in file order; species by name.
    EXPECT_EQ(ShownLines(module->GPLHOTable()),
              (QStringList{QStringLiteral("2;Второе;"), QStringLiteral("1;Первое;"),
                           QStringLiteral("3;Без лесхозов;")}));
    EXPECT_EQ(ShownLines(module->CutNamesTable()),
              (QStringList{QStringLiteral("2;3;0;Выборочная санитарная рубка;Выборочная;"),
                           QStringLiteral("1;1;0;Сплошная рубка;Сплошная;")}));
    EXPECT_EQ(ShownLines(module->ForestTypeTable()),
              (QStringList{QStringLiteral("5;Кисличный;кис;"), QStringLiteral("0;Не определен;нд;"),
                           QStringLiteral("3;Черничный;чер;")}));
    EXPECT_EQ(ShownLines(module->ForestCategoryTable()),
              (QStringList{QStringLiteral("1;Б;"), QStringLiteral("0;А;")}));
    EXPECT_EQ(ShownLines(module->SpicesTable()),
              (QStringList{QStringLiteral("202200;Граб;"), QStringLiteral("100200;Ель;"),
                           QStringLiteral("100100;Сосна;")}));

    // The first association is current, its enterprises by name, the first enterprise's districts.
    EXPECT_EQ(module->GPLHOTable().Cursor().AsInteger(u"GPLHOID"), 2);
    // Association 2 is current, so its enterprises are sorted by name: Ближний (code 2) comes
    // before Дальний (code 1). Only district 2;2;1 belongs to Ближний.
    EXPECT_EQ(ShownLines(module->ForestryTable()),
              (QStringList{QStringLiteral("2;2;Ближний;"), QStringLiteral("2;1;Дальний;")}));
    EXPECT_EQ(module->ForestryTable().Cursor().AsText(u"Name"), QStringLiteral("Ближний"));
    EXPECT_EQ(ShownLines(module->SubForestryTable()), QStringList{QStringLiteral("2;2;1;Озерное;")});
    EXPECT_EQ(module->SpicesTable().Cursor().AsText(u"Name"), QStringLiteral("Граб"));
    // The clone starts on the first sorted row, just as the species table's own cursor does.
    EXPECT_EQ(module->SpicesCloned().AsText(u"Name"), QStringLiteral("Граб"));
    EXPECT_EQ(module->ForestTypeTable().Cursor().AsInteger(u"ID_FORESTTYPE"), 5);

    // Every cursor has its data source.
    EXPECT_EQ(&module->DSGPLHO().Table(), &module->GPLHOTable());
    EXPECT_EQ(&module->DSForestry().Table(), &module->ForestryTable());
    EXPECT_EQ(&module->DSSubForestry().Table(), &module->SubForestryTable());
    EXPECT_EQ(&module->DSSpices().Table(), &module->SpicesTable());
    EXPECT_EQ(&module->DSCutNames().Table(), &module->CutNamesTable());
    EXPECT_EQ(&module->DSForestType().Table(), &module->ForestTypeTable());
    EXPECT_EQ(&module->DSForestCategory().Table(), &module->ForestCategoryTable());
    // The cloned source is bound to the clone cursor, not to the species table.
    EXPECT_EQ(&module->DSSpicesCloned().Cursor(), &module->SpicesCloned());
}

TEST_F(ForestryItemsTest, EnterprisesAndDistrictsFollowTheirMasters)
{
    const auto module = Make();
    TableCursor& associations = module->GPLHOTable().Cursor();
    TableCursor& enterprises = module->ForestryTable().Cursor();

    // File order is 2, 1, 3, so one step reaches association 1, whose two enterprises are listed
    // with Березовый first by name.
    associations.Next(); // association 1
    EXPECT_EQ(ShownLines(module->ForestryTable()),
              (QStringList{QStringLiteral("1;2;Березовый;"), QStringLiteral("1;1;Яблоневый;")}));
    EXPECT_FALSE(module->ForestryIsEmpty());
    EXPECT_TRUE(ShownLines(module->SubForestryTable()).isEmpty()); // Березовый has no districts

    // Enterprise 1 exists under associations 1 and 2: districts are matched on both codes.
    enterprises.Next();
    // The step moves to Яблоневый, code 1 under association 1; only the district coded 1;1 shows,
    // not the two coded 2;1.
    EXPECT_EQ(ShownLines(module->SubForestryTable()),
              QStringList{QStringLiteral("1;1;1;Первое лесничество;")});
    associations.First();
    // Back on association 2, the enterprise cursor sits on Ближний again, so one step reaches
    // Дальний; its districts are sorted by name, Северное before Южное.
    enterprises.Next(); // Дальний, enterprise 1 of association 2
    EXPECT_EQ(ShownLines(module->SubForestryTable()),
              (QStringList{QStringLiteral("2;1;1;Северное;"), QStringLiteral("2;1;2;Южное;")}));

    // An association without enterprises: empty lists below it.
    associations.Last();
    // Association 3, last in file order, has no enterprises in the catalog.
    EXPECT_TRUE(module->ForestryIsEmpty());
    EXPECT_TRUE(ShownLines(module->ForestryTable()).isEmpty());
    EXPECT_TRUE(ShownLines(module->SubForestryTable()).isEmpty());
}

TEST_F(ForestryItemsTest, SpeciesCloneSharesTheRowsButKeepsItsOwnPosition)
{
    const auto module = Make();
    TableCursor& clone = module->SpicesCloned();

    // Moving the clone leaves the table's own cursor on Граб.
    clone.Last();
    EXPECT_EQ(clone.AsText(u"Name"), QStringLiteral("Сосна"));
    EXPECT_EQ(module->SpicesTable().Cursor().AsText(u"Name"), QStringLiteral("Граб"));

    RowValues row = module->SpicesTable().NewRow();
    row.Set(0, 202000);
    row.Set(1, QStringLiteral("Дуб"));
    module->SpicesTable().Append(row);
    // The clone counts the row appended through the table at once: the three loaded rows plus Дуб.
    EXPECT_EQ(clone.RecordCount(), 4);
    // Sorted by name, the rows are Граб, Дуб, Ель, Сосна, so position 1 is Дуб.
    clone.MoveTo(1);
    EXPECT_EQ(clone.AsText(u"Name"), QStringLiteral("Дуб")); // in the shared order by name
}

TEST_F(ForestryItemsTest, CatalogsThatFailToLoadAreToldAndTheOthersStillLoad)
{
    // Three failures at once: a missing file, a file with bad content, and a file whose field has
    // the wrong type.
    ASSERT_TRUE(QFile::remove(CatalogFile(Catalog::Spices)));
    FTemp.Write(QStringLiteral("program/ForestryTable.cds"), "STBL damaged");
    // A catalog file with a field of another type does not fit its catalog.
    {
        DataTable wrong({{QStringLiteral("ID_CUTNAME"), FieldType::Text, 10}});
        TableFile::Save(wrong, CatalogFile(Catalog::CutNames));
    }

    const auto module = Make();

    // The failures are gathered into one error message that names each failed file.
    ASSERT_EQ(FBoxes.Requests().size(), 1u);
    const MessageRequest& box = FBoxes.Requests()[0];
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(box.caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(box.text.contains(CatalogFile(Catalog::Spices))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(CatalogFile(Catalog::Forestry))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(CatalogFile(Catalog::CutNames))) << box.text.toStdString();

    // The catalogs after the failing ones are loaded, and so are the name lists.
    EXPECT_EQ(module->SubForestryTable().TotalCount(), 4);
    EXPECT_EQ(module->ForestTypeTable().TotalCount(), 3);
    EXPECT_EQ(module->ForestCategoryTable().TotalCount(), 2);
    // The missing species file leaves its table empty, and the unreadable enterprise file leaves
    // no enterprises to show.
    EXPECT_EQ(module->SpicesTable().TotalCount(), 0);
    EXPECT_TRUE(module->ForestryIsEmpty());
    EXPECT_EQ(module->Customers().Values(), QStringList{QStringLiteral("ООО Лесторг")});
    EXPECT_EQ(module->Persons().Values().size(), 2);
}

TEST_F(ForestryItemsTest, TableOfGivesTheListOfEachButtonCode)
{
    const auto module = Make();
    struct Case
    {
        int code;
        TStringTable* list;
    };
    // Codes 1, 2 and 3 each pick a list, also when followed by one or two zeros (20 gives the
    // positions); anything else, such as 11 or 1000, gives no list.
    const Case cases[] = {
        {1, &module->Customers()},
        {10, &module->Customers()},
        {100, &module->Customers()},
        {2, &module->Positions()},
        {20, &module->Positions()},
        {200, &module->Positions()},
        {3, &module->Persons()},
        {30, &module->Persons()},
        {300, &module->Persons()},
        {0, nullptr},
        {4, nullptr},
        {11, nullptr},
        {1000, nullptr},
        {-1, nullptr},
    };
    for (const Case& item : cases)
        EXPECT_EQ(module->TableOf(item.code), item.list) << "code " << item.code;
}

TEST_F(ForestryItemsTest, NameListsAreLoadedAndOnlyChangedOnesAreSavedAtTheEnd)
{
    // The settings bytes are kept to show that a module which changed nothing writes nothing.
    const QByteArray before = FTemp.Read(QStringLiteral("config/Stumpex.ini"));
    {
        const auto module = Make();
        EXPECT_EQ(module->Persons().Values(),
                  (QStringList{QStringLiteral("Иванов И.И."), QStringLiteral("Петров П.П.")}));
        EXPECT_TRUE(module->Positions().Values().isEmpty());
    }
    EXPECT_EQ(FTemp.Read(QStringLiteral("config/Stumpex.ini")), before); // nothing changed, nothing written

    {
        const auto module = Make();
        // Code 2 is the position list; the new name is written when the module is destroyed at the
        // end of the block.
        module->TableOf(2)->AddValue(QStringLiteral("Лесничий"));
    }
    IniDocument saved;
    saved.LoadFromFile(FIni);
    EXPECT_EQ(saved.SectionLines(u"POSITIONS"), QStringList{QStringLiteral("N0=Лесничий")});
    // The unchanged customer list keeps its old line through the rewrite of the file.
    EXPECT_EQ(saved.SectionLines(u"CUSTOMERS"), QStringList{QStringLiteral("N0=ООО Лесторг")});
    EXPECT_TRUE(FBoxes.Requests().empty());
}

// At the end, a settings file that can't be written costs the names typed into the lists: one
// message says why, and what each list did not keep, so they can be typed again.
TEST_F(ForestryItemsTest, SettingsFileThatCannotBeWrittenAtTheEndSaysWhatEachListDidNotKeep)
{
    // A plain file named blocker stands where a folder is needed, so the settings path under it
    // can be neither read nor written.
    FTemp.Write(QStringLiteral("blocker"), "not a folder");
    FIni = FTemp.Path(QStringLiteral("blocker/Stumpex.ini"));
    {
        // The lists start empty, so the customer counts as added too; the persons are listed in
        // the order they were added.
        const auto module = Make();
        module->Customers().AddValue(QStringLiteral("ООО Лесторг"));
        module->Persons().AddValue(QStringLiteral("Сидоров"));
        module->Persons().AddValue(QStringLiteral("Петров"));
    }
    // The save on destruction fails, and a single error message names the file and each changed
    // list.
    ASSERT_EQ(FBoxes.Requests().size(), 1u);
    const MessageRequest& told = FBoxes.Requests()[0];
    EXPECT_EQ(told.icon, MessageIcon::Error);
    EXPECT_TRUE(told.text.contains(FIni)) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QStringLiteral("«Исполнители»: добавлены «Сидоров», «Петров»"))) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QStringLiteral("«Лесопользователи»: добавлены «ООО Лесторг»"))) << told.text.toStdString();
    EXPECT_FALSE(told.text.contains(QStringLiteral("Должности"))) << "an unchanged list is not written";
}

TEST_F(ForestryItemsTest, SaveTableWritesEveryRowToACopyInTheCurrentFolder)
{
    TempFolder work;
    // The copy goes to the current folder, so the test moves there for its length; the older copy
    // already there is overwritten.
    const ScopedCurrentDir cwd(work.Path());
    work.Write(QStringLiteral("ForestryTable.cds1"), "an older copy");
    const QByteArray shipped = FTemp.Read(QStringLiteral("program/ForestryTable.cds"));
    const auto module = Make();
    // The new enterprise belongs to association 2, the current one, so it is among the rows shown.
    RowValues row = module->ForestryTable().NewRow();
    row.Set(0, 2);
    row.Set(1, 3);
    row.Set(2, QStringLiteral("Новый"));
    module->ForestryTable().Append(row);

    module->SaveTable(module->ForestryTable()); // while only association 2's enterprises are shown

    const auto copy = MakeCatalogTable(Catalog::Forestry);
    TableFile::Load(*copy, work.Path(QStringLiteral("ForestryTable.cds1")));
    QStringList lines = ShownLines(*copy); // every row, in whatever order the file keeps them
    // Sorting makes the comparison independent of file order; association 1's rows, hidden by the
    // link while saving, must be present.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1;1;Яблоневый;"), QStringLiteral("1;2;Березовый;"),
                                  QStringLiteral("2;1;Дальний;"), QStringLiteral("2;2;Ближний;"),
                                  QStringLiteral("2;3;Новый;")}));
    // The catalog in the program folder stays byte for byte as it shipped.
    EXPECT_EQ(FTemp.Read(QStringLiteral("program/ForestryTable.cds")), shipped);
    // Three rows are shown: Ближний, Дальний and the new Новый of association 2.
    EXPECT_EQ(ShownLines(module->ForestryTable()).size(), 3); // the link is in force again
}

TEST_F(ForestryItemsTest, SaveTablesWritesTheForestTypesOnlyIntoTheUsersFolder)
{
    TempFolder work;
    const ScopedCurrentDir cwd(work.Path());
    // Nothing creates the data folder beforehand, so saving has to make it.
    const GlobalFinder finder(FTemp.Path(QStringLiteral("config")), ProgramDir(), FTemp.Path(QStringLiteral("data")));
    const QByteArray shipped = FTemp.Read(QStringLiteral("program/ForestTypeTable.cds"));
    const auto module = Make();
    // Deleting the first row in file order, code 5, leaves two forest types to be saved.
    module->ForestTypeTable().Cursor().First();
    module->ForestTypeTable().Delete();

    module->SaveTables();

    // Under the catalog's own file name, where the next start looks first; nothing in the current
    // folder, and the program folder as it shipped.
    EXPECT_EQ(QDir(FTemp.Path(QStringLiteral("data"))).entryList(QDir::Files),
              QStringList{QStringLiteral("ForestTypeTable.cds")});
    EXPECT_TRUE(QDir(work.Path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(FTemp.Read(QStringLiteral("program/ForestTypeTable.cds")), shipped);
    const auto copy = MakeCatalogTable(Catalog::ForestType);
    TableFile::Load(*copy, FTemp.Path(QStringLiteral("data/ForestTypeTable.cds")));
    // The saved copy holds exactly the rows the module shows, in the same order.
    EXPECT_EQ(ShownLines(*copy), ShownLines(module->ForestTypeTable()));
    EXPECT_EQ(copy->TotalCount(), 2);
}

TEST_F(ForestryItemsTest, SaveTablesIntoAFolderThatCannotBeWrittenFailsAndChangesNothing)
{
    // A file named blocked stands where the data folder's parent should be, so the folder cannot
    // be made.
    FTemp.Write(QStringLiteral("blocked"), "not a folder");
    const GlobalFinder finder(FTemp.Path(QStringLiteral("config")), ProgramDir(),
                              FTemp.Path(QStringLiteral("blocked/data")));
    const QByteArray shipped = FTemp.Read(QStringLiteral("program/ForestTypeTable.cds"));
    const auto module = Make();

    // The failure is thrown rather than told in a message box, and the catalog in memory keeps its
    // three rows.
    EXPECT_THROW(module->SaveTables(), Error);
    EXPECT_EQ(module->ForestTypeTable().TotalCount(), 3);
    EXPECT_EQ(FTemp.Read(QStringLiteral("program/ForestTypeTable.cds")), shipped);

    // A folder standing where the copy would go.
    ASSERT_TRUE(QDir().mkpath(FTemp.Path(QStringLiteral("data2/ForestTypeTable.cds"))));
    // A folder occupying the copy's file name makes the write fail as well; this finder is
    // destroyed first and hands the global back to the blocked one.
    const GlobalFinder second(FTemp.Path(QStringLiteral("config")), ProgramDir(), FTemp.Path(QStringLiteral("data2")));
    EXPECT_THROW(module->SaveTables(), Error);
}

TEST_F(ForestryItemsTest, EachCatalogIsReadFromTheUsersCopyWhenThereIsOneAndASavedOneAtTheNextStart)
{
    const GlobalFinder finder(FTemp.Path(QStringLiteral("config")), ProgramDir(), FTemp.Path(QStringLiteral("data")));
    const QString data = FTemp.Path(QStringLiteral("data"));
    // No copies: the program folder's catalogs, as before there was a user folder.
    {
        // Built with no arguments, the module finds its catalogs through the global path finder
        // installed above.
        TDMForestry module;
        EXPECT_EQ(ShownLines(module.SpicesTable()).size(), 3);
        EXPECT_FALSE(QFileInfo::exists(data)); // reading makes no folder
    }
    // A copy of each of the seven in the user's folder, one row each, is what the module loads.
    const QStringView copies[] = {u"9;Копия;\n", u"9;9;Копия;\n", u"9;9;9;Копия;\n", u"999999;Копия;\n",
                                  u"9;9;0;Копия;Копия;\n", u"9;Копия;К;\n", u"9;Копия;\n"};
    // The copies array is indexed by each schema's Id, so its entries follow the catalog enum's
    // order. Each line has exactly the fields of its catalog, for example three for forest types.
    for (const CatalogSchema& schema : CatalogSchemas())
        test::WriteCatalog(data, schema.Id, copies[static_cast<std::size_t>(schema.Id)]);
    {
        TDMForestry module;
        for (const CatalogSchema& schema : CatalogSchemas()) {
            DataTable& table = module.Table(schema.Id);
            // Exactly one row shows that the user's copy was read instead of the program's
            // catalog.
            EXPECT_EQ(table.TotalCount(), 1) << schema.FileName.toStdString();
            TableCursor cursor(table);
            EXPECT_TRUE(CatalogText::ExportLine(cursor).contains(QStringLiteral("Копия")))
                << schema.FileName.toStdString();
        }
        // Saved by the program, read at the next start; the program folder is never written.
        RowValues row = module.ForestTypeTable().NewRow();
        // Code 10 with a name makes the forest-type copy two rows: the copy's code 9 and this one.
        row.Set(0, 10);
        row.Set(1, QStringLiteral("Новый"));
        module.ForestTypeTable().Append(row);
        module.SaveTables();
    }
    TDMForestry next;
    // The next module reads the saved user copy, while the program's catalog still holds its three
    // rows.
    EXPECT_EQ(next.ForestTypeTable().TotalCount(), 2);
    EXPECT_EQ(FTemp.Read(QStringLiteral("program/ForestTypeTable.cds")).isEmpty(), false);
    const auto shipped = MakeCatalogTable(Catalog::ForestType);
    TableFile::Load(*shipped, CatalogFile(Catalog::ForestType));
    EXPECT_EQ(shipped->TotalCount(), 3);
    EXPECT_TRUE(FBoxes.Requests().empty());
}

// A damaged copy in the user's folder (cut short by a full disk, say) gives way to the program's
// own catalog, said with both files; the damaged file is left for the user to look at.
TEST_F(ForestryItemsTest, ADamagedUsersCopyGivesWayToTheProgramsCatalogAndIsSaid)
{
    const GlobalFinder finder(FTemp.Path(QStringLiteral("config")), ProgramDir(), FTemp.Path(QStringLiteral("data")));
    const QString data = FTemp.Path(QStringLiteral("data"));
    test::WriteCatalog(data, Catalog::Spices, u"100100;Копия;\n100200;Ель;\n100300;Береза;\n100400;Дуб;\n");
    const QString copy = FTemp.Path(QStringLiteral("data/SpicesTable.cds"));
    const QByteArray whole = FTemp.Read(QStringLiteral("data/SpicesTable.cds"));
    // Dropping the last ten bytes imitates a write cut short.
    const QByteArray cut = whole.left(whole.size() - 10);
    FTemp.Write(QStringLiteral("data/SpicesTable.cds"), cut);

    TDMForestry module;
    // The fallback shows the program's three species and none from the copy.
    EXPECT_EQ(ShownLines(module.SpicesTable()).size(), 3) << "the program's three species";
    EXPECT_FALSE(ShownLines(module.SpicesTable()).join(u' ').contains(QStringLiteral("Копия")));
    ASSERT_EQ(FBoxes.Requests().size(), 1u);
    const QString told = FBoxes.Requests()[0].text;
    // Both paths appear with native separators: the damaged copy and the catalog read in its
    // place.
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(copy))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Вместо него прочитан справочник программы"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(CatalogFile(Catalog::Spices)))) << told.toStdString();
    // The damaged copy is neither removed nor rewritten.
    EXPECT_EQ(FTemp.Read(QStringLiteral("data/SpicesTable.cds")), cut);
}

TEST_F(ForestryItemsTest, TextExportWritesTheRowsShown)
{
    TempFolder out;
    const auto module = Make();

    // Text export writes Windows-1251 with CRLF line ends, one line per shown row, in catalog
    // order.
    module->SaveTableTXT(out.Path(QStringLiteral("categories.txt")), module->ForestCategoryTable());
    EXPECT_EQ(out.Read(QStringLiteral("categories.txt")), test::Cp1251(QStringLiteral("1;Б;\r\n0;А;\r\n")));
    // The export walks the table's own cursor and leaves it on the last row, category 0.
    EXPECT_EQ(module->ForestCategoryTable().Cursor().AsInteger(0), 0); // ends on the last row

    // Under the master link only the current association's enterprises go out.
    module->SaveTableTXT(out.Path(QStringLiteral("enterprises.txt")), module->ForestryTable());
    // Association 2 is current, so only Ближний and Дальний are written, sorted by name.
    EXPECT_EQ(out.Read(QStringLiteral("enterprises.txt")),
              test::Cp1251(QStringLiteral("2;2;Ближний;\r\n2;1;Дальний;\r\n")));
}

TEST_F(ForestryItemsTest, ImportCutNamesRebuildsTheForestTypes)
{
    TempFolder in;
    const QString file =
        in.Write(QStringLiteral("types.txt"),
                 EncodeText(u"5;Аа;А\r\n7;Бб;Б;лишнее\r\n10;Сфагновый;сф;\r\n", TextEncoding::Utf8));
    const auto module = Make();
    const QStringList cutNames = ShownLines(module->CutNamesTable());
    // The cursor is moved off the first row to show that the import puts it back at row 0.
    module->ForestTypeTable().Cursor().Last();

    // ImportCutNames replaces the forest-type catalog; the kinds of cut stay as they were.
    EXPECT_EQ(module->ImportCutNames(file), QStringLiteral("Done"));

    EXPECT_EQ(ShownLines(module->ForestTypeTable()),
              (QStringList{QStringLiteral("5;Аа;А;"), QStringLiteral("7;Бб;Б;"),
                           QStringLiteral("10;Сфагновый;сф;")}));
    EXPECT_EQ(module->ForestTypeTable().Cursor().RecNo(), 0);
    EXPECT_EQ(ShownLines(module->CutNamesTable()), cutNames);

    // Without a byte-order mark the file is UTF-8 all the same.
    in.Write(QStringLiteral("types.txt"), test::Utf8(QStringLiteral("8;Багульниковый;баг")));
    // Each import replaces the whole catalog, so only the one new type is left.
    module->ImportCutNames(file);
    EXPECT_EQ(ShownLines(module->ForestTypeTable()), QStringList{QStringLiteral("8;Багульниковый;баг;")});

    // A file that is no UTF-8 is in the code page of the program's other text files.
    in.Write(QStringLiteral("types.txt"), test::Cp1251(QStringLiteral("1;Сосняк;сн\r\n2;Ельник;ел\r\n")));
    // Bytes that are not valid UTF-8 are read as Windows-1251.
    module->ImportCutNames(file);
    EXPECT_EQ(ShownLines(module->ForestTypeTable()),
              (QStringList{QStringLiteral("1;Сосняк;сн;"), QStringLiteral("2;Ельник;ел;")}));
}

TEST_F(ForestryItemsTest, FaultyForestTypeImportNamesTheLineAndKeepsTheCatalog)
{
    TempFolder in;
    const QString file = in.Path(QStringLiteral("types.txt"));
    struct Case
    {
        const char16_t* text;
        const char16_t* problem;
    };
    // Most cases open with a valid line, so the error must come from the line it names, and %1 is
    // filled with the file path. "Кисличный с елью и дуб" is exactly 22 letters and passes, while
    // "дубы" makes 23. "мшист" has 5 letters and passes, while "вереск" has 6.
    const Case cases[] = {
        {u"1;Мшистый;мш\n2;Вересковый\n",
         u"Строка 2 файла «%1»: полей в строке: 2, а нужно не меньше 3 полей, "
         u"разделенных знаком «;»."},
        {u"1;Мшистый;мш\n\n2;Вересковый;вер\n",
         u"Строка 2 файла «%1»: пустая строка, а нужно не меньше 3 полей, разделенных знаком «;»."},
        {u"1;Мшистый;мш\r\n2;Вересковый;вер\r\nтри;Черничный;чер\r\n",
         u"Строка 3 файла «%1»: код типа леса «три» не является целым числом."},
        // A cut holds a forest type of 0 to 31 and finds its name by the code.
        {u"0;Без типа;-\n31;Последний;посл\n300;Триста;тр\n", u"Строка 3 файла «%1»: код типа леса 300 вне пределов 0…31."},
        {u"-5;Отрицательный;о\n", u"Строка 1 файла «%1»: код типа леса -5 вне пределов 0…31."},
        {u"99999999999;Большой;б\n", u"Строка 1 файла «%1»: код типа леса «99999999999» слишком велик."},
        {u"1;Бор;Б\n2;Суборь;С\n1;Бор дубль;Бд\n", u"Строка 3 файла «%1»: код типа леса 1 уже есть в строке 1."},
        // Names as long as the catalog keeps them, and one letter longer.
        {u"1;Кисличный с елью и дуб;кис\n2;Кисличный с елью и дубы;кис\n",
         u"Строка 2 файла «%1»: название «Кисличный с елью и дубы» длиннее 22 знаков."},
        {u"1;Мшистый;мшист\n2;Вересковый;вереск\n",
         u"Строка 2 файла «%1»: краткое название «вереск» длиннее 5 знаков."},
    };
    // One module takes every case in turn, so a partly applied import would show up in the next
    // comparison.
    const auto module = Make();
    const QStringList before = ShownLines(module->ForestTypeTable());
    for (const Case& item : cases) {
        in.Write(QStringLiteral("types.txt"), test::Utf8(QString::fromUtf16(item.text)));
        try {
            module->ImportCutNames(file);
            ADD_FAILURE() << "no error for " << QString::fromUtf16(item.text).toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), QString::fromUtf16(item.problem).arg(file));
        }
        // After any failure, the catalog is exactly what it was before: the import is all or
        // nothing.
        EXPECT_EQ(ShownLines(module->ForestTypeTable()), before);
    }
    // A file that cannot be read throws as well and leaves the catalog unchanged.
    EXPECT_THROW(module->ImportCutNames(in.Path(QStringLiteral("missing.txt"))), Error);
    EXPECT_EQ(ShownLines(module->ForestTypeTable()), before);
}

TEST_F(ForestryItemsTest, ImportSpicesTakesOneNamePerLineWithoutCodes)
{
    TempFolder in;
    const auto module = Make();
    // The same two names, once in Windows-1251 with CRLF and once in UTF-8 without a final line
    // end, must give the same catalog; the second import replaces the first instead of adding to
    // it.
    for (const QByteArray& bytes :
         {test::Cp1251(QStringLiteral("Сосна\r\nЕль\r\n")), EncodeText(u"Сосна\nЕль", TextEncoding::Utf8)}) {
        const QString file = in.Write(QStringLiteral("spices.txt"), bytes);
        module->ImportSpices(file);

        EXPECT_EQ(ShownLines(module->SpicesTable()),
                  (QStringList{QStringLiteral(";Ель;"), QStringLiteral(";Сосна;")}));
        // Imported species have no code, so the code field stays null.
        EXPECT_TRUE(module->SpicesTable().Cursor().IsNull(0));
        // The cursor is left on the first row by name, Ель.
        EXPECT_EQ(module->SpicesTable().Cursor().AsText(u"Name"), QStringLiteral("Ель"));
        EXPECT_EQ(module->SpicesCloned().RecordCount(), 2);
    }
}

TEST_F(ForestryItemsTest, ImportSourceRebuildsThePlacesAndReportsTheCounts)
{
    TempFolder in;
    // Each comma-separated line names an association and its code, an enterprise and its code, and
    // a district and its code. The two lines share the first four fields, so they add one
    // association, one enterprise and two districts.
    const QString file = in.Write(QStringLiteral("places.txt"),
                                  test::Cp1251(QStringLiteral("А,1,Б,2,В,3\r\nА,1,Б,2,Г,4\r\n")));
    const auto module = Make();

    EXPECT_EQ(module->ImportSource(file), QStringLiteral("Импортировано ГПЛХО 1, лесхозов 1, лесничеств 2"));

    EXPECT_EQ(module->GPLHOTable().TotalCount(), 1);
    // Rebuilding the places keeps the enterprise table linked to the association cursor.
    EXPECT_EQ(module->ForestryTable().Master(), &module->GPLHOTable().Cursor());
    module->GPLHOTable().Cursor().First();
    // Enterprise Б has code 2 under association 1; its districts 3 and 4 are sorted by name.
    EXPECT_EQ(ShownLines(module->ForestryTable()), QStringList{QStringLiteral("1;2;Б;")});
    EXPECT_EQ(ShownLines(module->SubForestryTable()),
              (QStringList{QStringLiteral("1;2;3;В;"), QStringLiteral("1;2;4;Г;")}));
}

} // namespace

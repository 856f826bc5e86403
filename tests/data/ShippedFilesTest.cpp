// The program folder as the build makes it: the catalogs made from their sources, the rate
// tables, the rate-class register and the default settings must fit together.
#include "CatalogTestSupport.h"

#include "config/StxOptions.h"
#include "data/ForestryItems.h"
#include "model/TaxesDiscount.h"
#include "model/TaxesRankStore.h"
#include "model/TaxesStore.h"
#include "platform/text/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

using namespace stumpex;
using stumpex::test::MessageRecorder;
using stumpex::test::TempFolder;

namespace {

// Resolves a file name against the program folder, whose path the build supplies as
// STUMPEX_PROGRAM_DIR.
QString ProgramFile(const QString& name)
{
    return QDir(QStringLiteral(STUMPEX_PROGRAM_DIR)).filePath(name);
}

// The shipped catalogs loaded by the module, as the program loads them.
class ShippedCatalogsTest : public ::testing::Test
{
protected:
    // The settings path lies in a fresh temporary folder. FTemp and FBoxes are declared before
    // FModule, so they exist before the module loads and FBoxes records any message the loading
    // asks for.
    ShippedCatalogsTest()
        : FModule(std::make_unique<TDMForestry>(QStringLiteral(STUMPEX_PROGRAM_DIR),
                                                FTemp.Path(QStringLiteral("Stumpex.ini"))))
    {
    }

    // The values of one field over the rows a cursor presents.
    static std::vector<std::int32_t> Codes(DataTable& table, QStringView field)
    {
        std::vector<std::int32_t> codes;
        // A cursor made for the call walks the rows the table presents, so on a linked detail
        // table it yields only the rows of the current master.
        TableCursor cursor(table);
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            codes.push_back(cursor.AsInteger(field));
        return codes;
    }
    static QStringList Names(DataTable& table, QStringView field = u"Name")
    {
        QStringList names;
        TableCursor cursor(table);
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            names.append(cursor.AsText(field));
        return names;
    }
    // Each neighbouring pair must compare not greater under the locale's collation; equal names
    // pass. A failure reports the pair that is out of order.
    static void ExpectSortedByName(const QStringList& names, const std::string& where)
    {
        for (qsizetype i = 1; i < names.size(); ++i)
            EXPECT_LE(QString::localeAwareCompare(names[i - 1], names[i]), 0)
                << where << ": " << names[i - 1].toStdString() << " before " << names[i].toStdString();
    }
    // Both ends are inclusive, so Range(1, 6) is 1 to 6; if first exceeds last the list is empty.
    static std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last)
    {
        std::vector<std::int32_t> codes;
        for (std::int32_t code = first; code <= last; ++code)
            codes.push_back(code);
        return codes;
    }

    TempFolder FTemp;
    MessageRecorder FBoxes;
    std::unique_ptr<TDMForestry> FModule;
};

TEST_F(ShippedCatalogsTest, AllSevenLoadWithoutAMessage)
{
    // No message was requested while the module loaded the catalogs.
    EXPECT_TRUE(FBoxes.Requests().empty());
    // Each catalog schema must yield at least one row.
    for (const CatalogSchema& schema : CatalogSchemas())
        EXPECT_GT(FModule->Table(schema.Id).TotalCount(), 0) << schema.TableName.toStdString();
}

TEST_F(ShippedCatalogsTest, PlacesAreOrderedAndLinkedMasterToDetail)
{
    DataTable& associations = FModule->GPLHOTable();
    DataTable& enterprises = FModule->ForestryTable();
    DataTable& districts = FModule->SubForestryTable();
    EXPECT_EQ(Codes(associations, u"GPLHOID"), Range(1, 6)); // file order

    // Walk the tree through the links: each level shows exactly its master's rows, by name, and
    // every row of every level is reached once.
    int enterprisesSeen = 0;
    int districtsSeen = 0;
    // Collects each (association, enterprise, district) triple, so a district reached twice fails
    // the insert.
    std::set<std::tuple<int, int, int>> places;
    TableCursor& association = associations.Cursor();
    for (association.First(); !association.Eof(); association.Next()) {
        const int gplho = association.AsInteger(u"GPLHOID");
        // Each association must have at least one enterprise.
        EXPECT_FALSE(FModule->ForestryIsEmpty()) << "association " << gplho;
        ExpectSortedByName(Names(enterprises), "enterprises of " + std::to_string(gplho));
        TableCursor& enterprise = enterprises.Cursor();
        for (enterprise.First(); !enterprise.Eof(); enterprise.Next()) {
            ++enterprisesSeen;
            EXPECT_EQ(enterprise.AsInteger(u"GPLHOID"), gplho);
            const int forestry = enterprise.AsInteger(u"ForestryID");
            const QStringList names = Names(districts);
            EXPECT_FALSE(names.isEmpty()) << "enterprise " << gplho << "-" << forestry;
            ExpectSortedByName(names,
                               "districts of " + std::to_string(gplho) + "-" + std::to_string(forestry));
            // The district table's own cursor is left alone; this separate cursor still sees only
            // the rows of the current enterprise.
            TableCursor district(districts);
            for (district.First(); !district.Eof(); district.Next()) {
                ++districtsSeen;
                EXPECT_EQ(district.AsInteger(u"GPLHOID"), gplho);
                EXPECT_EQ(district.AsInteger(u"ForestryID"), forestry);
                EXPECT_TRUE(places.insert({gplho, forestry, district.AsInteger(u"SubForestryID")}).second)
                    << "district listed twice";
            }
        }
    }
    EXPECT_EQ(enterprisesSeen, enterprises.TotalCount()); // no enterprise without its association
    EXPECT_EQ(districtsSeen, districts.TotalCount());     // no district without its enterprise
    EXPECT_TRUE(places.count({4, 3, 1})) << "the template's place 4-3-1 is missing";
}

TEST_F(ShippedCatalogsTest, SpeciesCoverTheRipenessTableUnderDistinctNames)
{
    DataTable& species = FModule->SpicesTable();
    const QStringList names = Names(species);
    ExpectSortedByName(names, "species");
    // The set drops duplicates, so a smaller set means that two rows share a name.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "two species share a name";

    std::map<std::int32_t, QString> byCode;
    TableCursor cursor(species);
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        EXPECT_TRUE(byCode.emplace(cursor.AsInteger(u"ID"), cursor.AsText(u"Name")).second);
    // operator[] inserts an empty name for a missing code, so an absent code fails the comparison
    // instead of crashing.
    EXPECT_EQ(byCode[100100], QStringLiteral("Сосна"));
    EXPECT_EQ(byCode[202200], QStringLiteral("Граб"));

    // Every species can be the main species of a cut of any kind: the ripeness of each is known.
    for (const auto& [code, name] : byCode) {
        EXPECT_GE(code, 100100);
        EXPECT_LE(code, 999999);
        // For cut kind 0 and forest categories 0 to 3 (the codes checked in the next test), a
        // ripeness coefficient must exist for every species.
        for (std::uint8_t category = 0; category <= 3; ++category) {
            TTaxesDiscount discount;
            discount.SetCutKind(0);
            discount.SetMainSpices(code);
            discount.SetForestCategory(category);
            EXPECT_NO_THROW((void)discount.Coefficient()) << code << " " << name.toStdString();
        }
    }
}

TEST_F(ShippedCatalogsTest, CutKindsForestTypesAndCategoriesHaveTheirCodesInOrder)
{
    // Each code table must list contiguous codes in row order: cut kinds 1 to 38, forest types 0
    // to 31, categories 0 to 3.
    EXPECT_EQ(Codes(FModule->CutNamesTable(), u"ID_CUTNAME"), Range(1, 38));
    EXPECT_EQ(Codes(FModule->ForestTypeTable(), u"ID_FORESTTYPE"), Range(0, 31));
    EXPECT_EQ(Codes(FModule->ForestCategoryTable(), u"ID_ForestCategory"), Range(0, 3));
    // Concatenates every name and short name list; each entry must hold more than blanks.
    for (const QString& name :
         Names(FModule->CutNamesTable(), u"NAME") + Names(FModule->CutNamesTable(), u"SHORT_NAME") +
             Names(FModule->ForestTypeTable(), u"NAME") + Names(FModule->ForestTypeTable(), u"SHORT_NAME") +
             Names(FModule->ForestCategoryTable()))
        EXPECT_FALSE(name.trimmed().isEmpty());
}

// The rate tables the default settings offer.
class ShippedRatesTest : public ShippedCatalogsTest
{
protected:
    // Each TaxesList entry of the default settings has the form label=file; section(u'=', 1) keeps
    // everything after the first '=' as the file name.
    QStringList RateTableFiles() const
    {
        TStxOptions options;
        options.LoadFromFile(ProgramFile(QStringLiteral("Stumpex.default.ini")));
        QStringList files;
        for (const QString& line : options.TaxesList())
            files.append(line.section(u'=', 1));
        return files;
    }
};

TEST_F(ShippedRatesTest, DefaultSettingsAreUtf8AndChooseAShippedTable)
{
    QFile file(ProgramFile(QStringLiteral("Stumpex.default.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The default settings file must begin with the UTF-8 byte order mark.
    EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBF"));

    TStxOptions options;
    options.LoadFromFile(file.fileName());
    EXPECT_GE(options.TaxesList().size(), 1);
    // The selected entry must resolve to a file name; on failure the raw selection is printed.
    ASSERT_FALSE(options.TaxesFileName().isEmpty()) << options.TaxesSelected().toStdString();
    EXPECT_TRUE(QFile::exists(ProgramFile(QStringLiteral("Taxes/") + options.TaxesFileName())));
}

TEST_F(ShippedRatesTest, EveryTableHasRatesForEverySpeciesInEveryRateClass)
{
    const QStringList files = RateTableFiles();
    ASSERT_FALSE(files.isEmpty());
    TableCursor species(FModule->SpicesTable());
    for (const QString& name : files) {
        const QString path = ProgramFile(QStringLiteral("Taxes/") + name);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        const TTaxesStore store(path);
        for (species.First(); !species.Eof(); species.Next()) {
            const int code = species.AsInteger(u"ID");
            // Starting from Money::Max lets rank 1 pass the strict check. Each later rank's
            // large-timber rate must then be strictly below the one before, so rank 1 is the
            // dearest.
            Money previousBig = Money::Max();
            for (int rank = 1; rank <= 5; ++rank) {
                TTaxes taxes;
                // ASSERT inside the loops ends the whole test at the first missing rate.
                ASSERT_NO_THROW(store.GetTaxes(code, rank, taxes)) << name.toStdString() << " " << code;
                ASSERT_TRUE(taxes.HasValue()) << name.toStdString() << " " << code << " rank " << rank;
                // Large timber dearest, firewood cheapest, and dearer in a better rate class.
                EXPECT_GT(taxes.Big(), taxes.Med()) << code;
                EXPECT_GT(taxes.Med(), taxes.Sml()) << code;
                EXPECT_GT(taxes.Sml(), taxes.FireWood()) << code;
                EXPECT_GT(taxes.FireWood(), Money::Zero()) << code;
                EXPECT_LT(taxes.Big(), previousBig) << code << " rank " << rank;
                previousBig = taxes.Big();
            }
        }
    }
}

TEST_F(ShippedCatalogsTest, RegisterGivesARateClassToEveryDistrict)
{
    const TTaxesRankStore ranks(ProgramFile(QStringLiteral("TaxesRanks.txt")));
    EXPECT_GE(ranks.GetRank(4, 3, 1, u"1"), 1);
    EXPECT_LE(ranks.GetRank(4, 3, 1, u"1"), 5);

    DataTable& districts = FModule->SubForestryTable();
    // Without the link, the cursor visits every district whatever enterprise is current.
    const MasterLinkSuspension unlinked(districts);
    TableCursor district(districts);
    for (district.First(); !district.Eof(); district.Next()) {
        const int g = district.AsInteger(u"GPLHOID");
        const int f = district.AsInteger(u"ForestryID");
        const int s = district.AsInteger(u"SubForestryID");
        // Every district must get a rate class of 1 to 5 for both compartment "1" and compartment
        // "40".
        for (const char16_t* compartment : {u"1", u"40"}) {
            const auto rank = ranks.GetRank(g, f, s, QStringView(compartment));
            EXPECT_TRUE(rank >= 1 && rank <= 5)
                << g << "-" << f << "-" << s << " compartment "
                << QString::fromUtf16(compartment).toStdString() << ": " << int(rank);
        }
    }
}

} // namespace

/*
 * Tests of TTaxesStore, which reads a rate table with sections named by a species code, such as
 * [100100], and entries such as "1=40.12;25.50;10.00;2.35". GetTaxes fills a TTaxes with the rates
 * for big, medium and small timber and for firewood, and crown wood takes the firewood rate. Money
 * is counted in units where 1.0 is 10000, so 40.12 becomes 401200. Parameterised suites cover the
 * forms an entry can take, the static SplitFields and ParseRate helpers, and the tests that follow
 * cover missing entries, section rules, error texts, file encodings and missing files.
 */
#include "model/TaxesStore.h"

#include "platform/values/Error.h"
#include "platform/text/TextCodec.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace stumpex {
namespace {

using namespace Qt::StringLiterals;

// Errors quote this name, as the messages checked in ErrorNamesTheFileTheSectionAndTheEntry show.
const QString TableName = QStringLiteral("Таксы2024.txt");

TTaxesStore StoreOf(const QString& text)
{
    return TTaxesStore(test::Cp1251(text), TableName);
}

// Rates preset to 1..5 roubles, so that an entry that changes nothing can be told apart.
void Preset(TTaxes& taxes)
{
    // 10000 units is 1.0, so the preset rates are 1, 2, 3, 4 and 5.
    taxes.SetBig(Money::FromUnits(10000));
    taxes.SetMed(Money::FromUnits(20000));
    taxes.SetSml(Money::FromUnits(30000));
    taxes.SetFireWood(Money::FromUnits(40000));
    taxes.SetCrown(Money::FromUnits(50000));
}

// Expected rates in money units. Crown has no field of its own because it must equal fireWood.
struct Rates
{
    std::int64_t big, med, sml, fireWood;
};

struct EntryCase
{
    const char* name;
    const char* entryLine;
    std::optional<Rates> rates; // none: the lookup fails with an error
};

class TaxesStoreEntry : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(TaxesStoreEntry, LooksUpSpecies100100RateClass1)
{
    const EntryCase& c = GetParam();
    const TTaxesStore store = StoreOf(QStringLiteral("[100100]\n") + QLatin1String(c.entryLine) + u'\n');
    TTaxes taxes;
    Preset(taxes);
    // A failed lookup must also leave HasValue false, so that earlier rates are not used.
    if (!c.rates) {
        EXPECT_THROW(store.GetTaxes(100100, 1, taxes), Error);
        EXPECT_FALSE(taxes.HasValue());
        return;
    }
    store.GetTaxes(100100, 1, taxes);
    ASSERT_TRUE(taxes.HasValue());
    EXPECT_EQ(taxes.Big().Units(), c.rates->big);
    EXPECT_EQ(taxes.Med().Units(), c.rates->med);
    EXPECT_EQ(taxes.Sml().Units(), c.rates->sml);
    EXPECT_EQ(taxes.FireWood().Units(), c.rates->fireWood);
    EXPECT_EQ(taxes.Crown().Units(), c.rates->fireWood); // crown wood at the firewood rate
}

// The units of "40.12;25.50;10.00;2.35", each multiplied by 10000.
const Rates Example{401200, 255000, 100000, 23500};

// A negative rate becomes 0: ParseRate reads "-25.50" as -255000, but med is 0. In "1 000.00" the
// blank splits fields, so the rates become 1, 000.00, 25.50 and 10.00, which is 10000, 0, 255000
// and 100000, and 2.35 becomes an ignored fifth field. Beyond four decimals, values are rounded
// half to even, so 0.00005 becomes 0, 0.00015 becomes 2 and 1.23456 becomes 12346. A rate too
// large for money becomes INT64_MAX.
INSTANTIATE_TEST_SUITE_P(
    TaxesStore, TaxesStoreEntry,
    ::testing::Values(
        EntryCase{"plain", "1=40.12;25.50;10.00;2.35", Example},
        EntryCase{"blanksAndAFifthField", "1 = 40.12 ; 25.50;10.00 ;2.35;99", Example},
        EntryCase{"decimalComma", "1=40,12;25,50;10,00;2,35", std::nullopt},
        EntryCase{"noFirewood", "1=40.12;25.50;10.00", std::nullopt},
        EntryCase{"emptyField", "1=40.12;;10.00;2.35", std::nullopt},
        EntryCase{"negativeRate", "1=40.12;-25.50;10.00;2.35", Rates{401200, 0, 100000, 23500}},
        EntryCase{"blanksSeparate", "1=40.12 25.50\t10.00   2.35", Example},
        EntryCase{"quotedFields", "1=\"40.12\";\"25.50\" \"10.00\";2.35", Example},
        EntryCase{"wholeNumbers", "1=40;25;10;2", Rates{400000, 250000, 100000, 20000}},
        EntryCase{"fifthFieldNeedNotBeANumber", "1=40.12;25.50;10.00;2.35;note", Example},
        EntryCase{"moreThanFourDecimals", "1=0.00005;0.00015;0.000051;1.23456", Rates{0, 2, 1, 12346}},
        EntryCase{"trailingSemicolonAfterThree", "1=40.12;25.50;10.00;", std::nullopt},
        EntryCase{"exponent", "1=4e1;25.50;10.00;2.35", std::nullopt},
        EntryCase{"thousandsSeparator", "1=1 000.00;25.50;10.00;2.35", Rates{10000, 0, 255000, 100000}},
        EntryCase{"quotedBlank", "1=\" 40.12\";25.50;10.00;2.35", std::nullopt},
        EntryCase{"beyondMoney", "1=99999999999999999999;25.50;10.00;2.35",
                  Rates{INT64_MAX, 255000, 100000, 23500}}),
    [](const ::testing::TestParamInfo<EntryCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(TaxesStoreTest, EmptyEntryOrMissingEntryReportsNoRatesAndKeepsTheOldOnes)
{
    const TTaxesStore store =
        StoreOf(QStringLiteral("[100100]\n1=\n2=38.00;24.10;9.45;2.20\n[202000]\n1=1;2;3;4\n"));
    struct Case
    {
        int spices;
        int rank;
    };
    // These keys cover an entry with no rates, rate classes 6 and 0 that have no entry, species
    // 100101 that has no section, and a negative species code.
    for (const Case& c : {Case{100100, 1}, Case{100100, 6}, Case{100100, 0}, Case{100101, 2}, Case{-1, 1}}) {
        // The trace label joins species and class into one number, for example 100100 with class 1
        // gives 1001001.
        SCOPED_TRACE(c.spices * 10 + c.rank);
        TTaxes taxes;
        Preset(taxes);
        store.GetTaxes(c.spices, c.rank, taxes);
        EXPECT_FALSE(taxes.HasValue());
        // Setting HasValue back to true shows that the preset rates were not touched: 10000 and
        // 50000 remain.
        taxes.SetHasValue(true);
        EXPECT_EQ(taxes.Big().Units(), 10000);
        EXPECT_EQ(taxes.Crown().Units(), 50000);
    }
    TTaxes taxes;
    store.GetTaxes(100100, 2, taxes);
    EXPECT_TRUE(taxes.HasValue());
    // "9.45", the third field of class 2, becomes 94500.
    EXPECT_EQ(taxes.Sml().Units(), 94500);
}

TEST(TaxesStoreTest, SectionAndEntryRulesOfTheFile)
{
    const TTaxesStore store = StoreOf(QStringLiteral("1=9;9;9;9\n"     // before any section: ignored
                                                     "; [100100]\n"    // a comment
                                                     "  [100100 ]  \n" // name trimmed
                                                     "  ; 1=8;8;8;8\n" // a comment after trimming
                                                     "1\n"             // no '=': never a key
                                                     "1=40.12;25.50;10.00;2.35\n"
                                                     "1=7;7;7;7\n" // a second key: not consulted
                                                     "[100100]\n"
                                                     "1=6;6;6;6\n"
                                                     "3=3;3;3;3\n")); // only in the second section
    TTaxes taxes;
    // The first key "1" in the first section wins, so Big is 401200 and not 7 or 6.
    store.GetTaxes(100100, 1, taxes);
    EXPECT_TRUE(taxes.HasValue());
    EXPECT_EQ(taxes.Big().Units(), 401200);

    Preset(taxes);
    // Class 3 exists only in the second [100100] section, which is never consulted.
    store.GetTaxes(100100, 3, taxes);
    EXPECT_FALSE(taxes.HasValue());
}

TEST(TaxesStoreTest, FailedConversionKeepsEarlierRatesHidden)
{
    const TTaxesStore store = StoreOf(QStringLiteral("[100100]\n1=40.12;25.50;abc;2.35\n"));
    TTaxes taxes;
    Preset(taxes);
    // The third field "abc" fails, so the lookup throws.
    EXPECT_THROW(store.GetTaxes(100100, 1, taxes), Error);
    EXPECT_FALSE(taxes.HasValue());
    // While HasValue is false, the Big accessor reads 0 even though rates are stored.
    EXPECT_EQ(taxes.Big().Units(), 0);
    taxes.SetHasValue(true);
    // Fields are converted in order until one fails. Big and Med were already replaced, while Sml
    // and FireWood keep their preset values.
    EXPECT_EQ(taxes.Big().Units(), 401200);
    EXPECT_EQ(taxes.Med().Units(), 255000);
    EXPECT_EQ(taxes.Sml().Units(), 30000);
    EXPECT_EQ(taxes.FireWood().Units(), 40000);
}

TEST(TaxesStoreTest, ErrorNamesTheFileTheSectionAndTheEntry)
{
    // The decimal comma is in field 2, and the message quotes the whole entry, the section and
    // that field.
    const TTaxesStore bad = StoreOf(QStringLiteral("[100100]\n1=40.12;25,50;10.00;2.35\n"));
    TTaxes taxes;
    try {
        bad.GetTaxes(100100, 1, taxes);
        FAIL() << "a decimal comma was accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral(
                      "Ошибка в файле такс «Таксы2024.txt»: в разделе [100100] запись "
                      "«1=40.12;25,50;10.00;2.35»: поле 2 («25,50») не является числом. Таксы "
                      "записываются цифрами с точкой в качестве десятичного разделителя, например 40.12."));
    }

    // An entry with only three rates gets its own message, which lists the four kinds of timber it
    // needs.
    const TTaxesStore shortEntry = StoreOf(QStringLiteral("[202000]\n2=1;2;3\n"));
    try {
        shortEntry.GetTaxes(202000, 2, taxes);
        FAIL() << "three rates were accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Ошибка в файле такс «Таксы2024.txt»: в разделе [202000] запись "
                                 "«2=1;2;3» содержит меньше четырёх такс (нужны таксы крупной, "
                                 "средней и мелкой деловой и дровяной древесины)."));
    }
}

TEST(TaxesStoreTest, AnEnormousEntryIsQuotedShortInTheMessage)
{
    // A field of 100000 letters must be quoted only in part, which keeps the message under 500
    // characters.
    const QString longField = QString(100000, u'x');
    const TTaxesStore store =
        StoreOf(QStringLiteral("[100100]\n1=") + longField + QStringLiteral(";1;2;3\n"));
    TTaxes taxes;
    try {
        store.GetTaxes(100100, 1, taxes);
        FAIL() << "a field of letters was accepted";
    } catch (const Error& error) {
        EXPECT_LT(error.Message().size(), 500);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("поле 1")));
    }
}

TEST(TaxesStoreTest, ReadsAFileFromDiskInItsEncoding)
{
    test::TempFolder folder;
    const QString text = QStringLiteral("; Таксы на древесину\r\n[100100]\r\n1=40.12;25.50;10.00;2.35\r\n");
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // Every encoding must give the same rates, including UTF-16 in both byte orders. Crown is
    // checked to equal firewood, 23500.
    for (const Case& c :
         {Case{"cp1251.txt", test::Cp1251(text)}, Case{"utf8.txt", EncodeText(text, TextEncoding::Utf8)},
          Case{"utf16le.txt", EncodeText(text, TextEncoding::Utf16LE)},
          Case{"utf16be.txt", EncodeText(text, TextEncoding::Utf16BE)}}) {
        SCOPED_TRACE(c.name);
        const TTaxesStore store(folder.Write(QLatin1String(c.name), c.bytes));
        TTaxes taxes;
        store.GetTaxes(100100, 1, taxes);
        EXPECT_TRUE(taxes.HasValue());
        EXPECT_EQ(taxes.Crown().Units(), 23500);
    }
}

TEST(TaxesStoreTest, MissingFileOrFolderIsAnEmptyStore)
{
    test::TempFolder folder;
    // A missing file, a folder and a file under folders that do not exist each give a store
    // without rates.
    for (const QString& path : {folder.Path(QStringLiteral("нет такого файла.txt")), folder.Path(),
                                folder.Path(QStringLiteral("нет/такой/папки.txt"))}) {
        SCOPED_TRACE(path.toStdString());
        const TTaxesStore store(path);
        TTaxes taxes;
        Preset(taxes);
        store.GetTaxes(100100, 1, taxes);
        EXPECT_FALSE(taxes.HasValue());
    }
}

struct SplitCase
{
    const char* name;
    QString value;
    QStringList fields;
};

class TaxesStoreSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(TaxesStoreSplit, Fields)
{
    EXPECT_EQ(TTaxesStore::SplitFields(GetParam().value), GetParam().fields);
}

// A ';' separates fields and keeps the empty ones, while runs of blanks, tabs or control
// characters such as \x01 separate fields without making empty ones. So "a;" gives a trailing
// empty field, but "a; " does not. Quotes group ';' and blanks, a doubled quote stands for one
// quote, an unclosed quote runs to the end of the line, and text after a closing quote starts a
// new field.
INSTANTIATE_TEST_SUITE_P(
    TaxesStore, TaxesStoreSplit,
    ::testing::Values(
        SplitCase{"empty", QString(), {}}, SplitCase{"blanksOnly", QStringLiteral(" \t "), {}},
        SplitCase{"semicolons", QStringLiteral("a;b;c"), {u"a"_s, u"b"_s, u"c"_s}},
        SplitCase{"blanksAroundSemicolons", QStringLiteral("  a ;  b\t;c  "), {u"a"_s, u"b"_s, u"c"_s}},
        SplitCase{"runsOfBlanks",
                  QStringLiteral("a  \t b\x01"
                                 "c"),
                  {u"a"_s, u"b"_s, u"c"_s}},
        SplitCase{"emptyBetweenSemicolons", QStringLiteral("a;;b"), {u"a"_s, QString(), u"b"_s}},
        SplitCase{"leadingSemicolon", QStringLiteral(";a"), {QString(), u"a"_s}},
        SplitCase{"trailingSemicolon", QStringLiteral("a;"), {u"a"_s, QString()}},
        SplitCase{"trailingSemicolonAndBlank", QStringLiteral("a; "), {u"a"_s}},
        SplitCase{"quoted", QStringLiteral("\"a;b c\";d"), {u"a;b c"_s, u"d"_s}},
        SplitCase{"doubledQuote", QStringLiteral("\"a\"\"b\""), {u"a\"b"_s}},
        SplitCase{"emptyQuoted", QStringLiteral("\"\";x"), {QString(), u"x"_s}},
        SplitCase{"unclosedQuote", QStringLiteral("x;\"abc"), {u"x"_s, u"abc"_s}},
        SplitCase{"textAfterClosingQuote", QStringLiteral("\"ab\"cd"), {u"ab"_s, u"cd"_s}},
        SplitCase{"quoteInsideAField", QStringLiteral("a\"b"), {u"a\"b"_s}}),
    [](const ::testing::TestParamInfo<SplitCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(TaxesStoreTest, SplittingStopsAtTheWantedNumberOfFields)
{
    // The second argument caps the number of fields: once four are read, the rest of the text is
    // dropped.
    EXPECT_EQ(TTaxesStore::SplitFields(u"1;2;3;4;5;6", 4), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    // With fewer fields than the cap, the empty field after the trailing ';' is kept.
    EXPECT_EQ(TTaxesStore::SplitFields(u"1;2;", 4), (QStringList{u"1"_s, u"2"_s, QString()}));
    // Once the cap of three is reached, the empty field after the last ';' is never produced.
    EXPECT_EQ(TTaxesStore::SplitFields(u"1;2;3;", 3), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

struct RateCase
{
    const char* text;
    std::optional<std::int64_t> units;
};

class TaxesStoreRate : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(TaxesStoreRate, Parses)
{
    // ParseRate gives no value for text that is not a number of a rate table, and gives Money
    // otherwise.
    const std::optional<Money> rate = TTaxesStore::ParseRate(QString::fromUtf8(GetParam().text));
    ASSERT_EQ(rate.has_value(), GetParam().units.has_value());
    if (rate) {
        EXPECT_EQ(rate->Units(), *GetParam().units);
    }
}

// "-0" gives 0, "+1" gives 10000, and ".5" and "5." are both read. 0.00025 rounds down to 2
// because 2 is even, while 0.000250000001 is above the half and gives 3. A large negative number
// becomes INT64_MIN. Leading or trailing blanks, a decimal comma, an exponent, hex, and digits
// other than ASCII are rejected.
INSTANTIATE_TEST_SUITE_P(
    TaxesStore, TaxesStoreRate,
    ::testing::Values(
        RateCase{"40.12", 401200}, RateCase{"0", 0}, RateCase{"-0", 0}, RateCase{"+1", 10000},
        RateCase{"-25.5", -255000}, RateCase{".5", 5000}, RateCase{"5.", 50000}, RateCase{"007.0100", 70100},
        // Beyond four decimals: half to even, decided by every digit that follows.
        RateCase{"0.00005", 0}, RateCase{"0.00015", 2}, RateCase{"0.00025", 2}, RateCase{"0.000250000001", 3},
        RateCase{"0.00004999999", 0}, RateCase{"1.99995", 20000}, RateCase{"-0.00015", -2},
        // Converted from the digits, so the largest money and tails beyond a double's precision are exact;
        // anything larger is the largest money (a negative rate becomes 0 in the rates anyway).
        RateCase{"922337203685477.5807", INT64_MAX}, RateCase{"922337203685477.58069", INT64_MAX},
        RateCase{"922337203685477.5808", INT64_MAX}, RateCase{"123456789012345678901234567890", INT64_MAX},
        RateCase{"-123456789012345678901234567890", INT64_MIN},
        RateCase{"00000000000000000000000000000000000001.5", 15000},
        RateCase{"0.00000000000000000000000000000000000001", 0},
        // Not numbers of a rate table.
        RateCase{"", std::nullopt}, RateCase{".", std::nullopt}, RateCase{"-", std::nullopt},
        RateCase{"+.", std::nullopt}, RateCase{"40,12", std::nullopt}, RateCase{"1e5", std::nullopt},
        RateCase{"1E5", std::nullopt}, RateCase{" 1", std::nullopt}, RateCase{"1 ", std::nullopt},
        RateCase{"1.2.3", std::nullopt}, RateCase{"--1", std::nullopt}, RateCase{"1-", std::nullopt},
        RateCase{"0x10", std::nullopt}, RateCase{"inf", std::nullopt}, RateCase{"nan", std::nullopt},
        RateCase{"١٢", std::nullopt}, RateCase{"１２", std::nullopt}));

} // namespace
} // namespace stumpex

/*
 * Tests of TTaxesRankStore, which finds the rate class of a compartment in a register of sections
 * named like [4-3-1]. Each entry there is "class=list", where the list holds single numbers and
 * ranges joined by ';', and 255 stands for "no class". Stores are built either from text encoded
 * as cp1251 in memory or from files in a temporary folder. Each case asks GetRank for one district
 * and compartment and compares the class it returns, or expects an Error whose message names the
 * file, the section and the damaged entry.
 */
#include "model/TaxesRankStore.h"

#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::Cp1251;
using stumpex::test::TempFolder;
using stumpex::test::Utf8;

namespace {

// Compartment 40 falls in class 1 through its single number, 41 falls in class 2 through the range
// 41-60, and 25 and 26 sit on either side of the boundary between classes 1 and 2.
const QString ExampleRegister = QStringLiteral("; rate classes of district 1\r\n"
                                               "[4-3-1]\r\n"
                                               "1=1-25;40\r\n"
                                               "2=26-39;41-60\r\n"
                                               "3=61-200\r\n"
                                               "[4-3-5]\r\n"
                                               "2=1-10\r\n");

// The name given here is the one that error messages quote, so the tests can check them without a
// file on disk.
TTaxesRankStore StoreOf(const QString& text)
{
    return TTaxesRankStore(QStringLiteral("TaxesRanks.txt"), Cp1251(text));
}

TEST(TaxesRankStore, FindsTheRateClassOfACompartment)
{
    const TTaxesRankStore store = StoreOf(ExampleRegister);
    struct Case
    {
        int gid, fid, sfid;
        const char16_t* comp;
        int rank;
    };
    // Traced through ExampleRegister: "26" is inside 26-39, so it gets 2. "250" lies beyond every
    // list, so it gets 255. District 4-3-5 holds only 1-10, so "7" gets 2 and "40" gets 255.
    const Case cases[] = {
        {4, 3, 1, u"40", 1},    {4, 3, 1, u"26", 2},  {4, 3, 1, u"25", 1},  {4, 3, 1, u"1", 1},
        {4, 3, 1, u"60", 2},    {4, 3, 1, u"61", 3},  {4, 3, 1, u"200", 3}, {4, 3, 1, u"250", 255},
        {4, 3, 1, u"12a", 255}, // not an integer: compartment 0, which no list holds
        {4, 3, 1, u" 12", 1},   // leading blanks are allowed
        {4, 3, 1, u"", 255},    {4, 3, 1, u"0", 255}, {4, 3, 5, u"7", 2},   {4, 3, 5, u"40", 255},
        {4, 3, 2, u"40", 255}, // no such district
        {3, 4, 1, u"40", 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.GetRank(c.gid, c.fid, c.sfid, QStringView(c.comp)), c.rank)
            << c.gid << '-' << c.fid << '-' << c.sfid << " compartment \""
            << QString::fromUtf16(c.comp).toStdString() << '"';
}

TEST(TaxesRankStore, ReadsEntriesAsTheRegisterWritesThem)
{
    struct Case
    {
        const char* name;
        QString section;
        const char16_t* comp;
        int rank;
    };
    // Entries are read in file order, and the lookup stops at the first list that holds the
    // compartment. For "3=20-29\n2=30\n3=25-35", compartment 30 misses 20-29, is matched by class
    // 2, and never reaches 25-35. In "2=26-39-99" only 26-39 is read, so 39 is found and 50 is
    // not.
    const Case cases[] = {
        {"the first listing wins", QStringLiteral("2=30\n3=30"), u"30", 2},
        {"the first listing wins over a range", QStringLiteral("3=20-29\n2=30\n3=25-35"), u"30", 2},
        {"only the first two numbers of a range count", QStringLiteral("2=26-39-99"), u"50", 255},
        {"the first two numbers of a longer range", QStringLiteral("2=26-39-99"), u"39", 2},
        {"blanks around names and values", QStringLiteral("  2 =  26-39;41  "), u"41", 2},
        {"a leading blank in a bound", QStringLiteral("2=26- 39"), u"39", 2},
        {"an entry without a list", QStringLiteral("1=\n2=5"), u"5", 2},
        {"a line without '='", QStringLiteral("junk\n2=5"), u"5", 2},
        {"a reversed range holds nothing", QStringLiteral("2=39-26\n3=30"), u"30", 3},
        {"a class name that is not an integer", QStringLiteral("II=5"), u"5", 255},
        {"class 0 is returned as it stands", QStringLiteral("0=5"), u"5", 0},
        {"class 254 fits", QStringLiteral("254=5"), u"5", 254},
        {"class 255 and above can't be told from 'none'", QStringLiteral("300=5"), u"5", 255},
        {"a negative class", QStringLiteral("-1=5"), u"5", 255},
        {"a huge class name", QStringLiteral("99999999999999999999=5"), u"5", 255},
        {"a huge compartment counts as 0", QStringLiteral("1=0\n2=5"), u"99999999999999999999", 1},
        {"the largest compartment", QStringLiteral("1=2147483647"), u"2147483647", 1},
        {"an element after the match is never read", QStringLiteral("2=5;x;"), u"5", 2},
        {"a later broken entry is never read", QStringLiteral("2=5\n3=x"), u"5", 2},
    };
    for (const Case& c : cases) {
        // Every section is placed under [4-3-1] and ends with a newline, so the lookup key is
        // always 4, 3, 1.
        const TTaxesRankStore store = StoreOf(QStringLiteral("[4-3-1]\n") + c.section + u'\n');
        EXPECT_EQ(store.GetRank(4, 3, 1, QStringView(c.comp)), c.rank) << c.name;
    }
}

TEST(TaxesRankStore, ADamagedElementThatIsExaminedIsReportedWithFileSectionAndEntry)
{
    // Each damaged entry comes before "2=5", which holds compartment 5. That way the lookup has to
    // examine the damaged entry before it reaches the match.
    const char16_t* const entries[] = {
        u"1=12a",         // letters
        u"1=12 ;7",       // a blank after the digits
        u"1=10-",         // a range with a missing upper bound
        u"1=-10",         // an element that starts with '-'
        u"1=1;;3",        // an empty element
        u"1=1;3;",        // a ';' at the end of the list
        u"1=3; ;4",       // an element of blanks only
        u"1=1 -3",        // a blank after the first bound
        u"1=1-3 ;4",      // a blank after the second bound
        u"1=99999999999", // beyond 32 bits
    };
    for (const char16_t* entry : entries) {
        const QString line = QString::fromUtf16(entry);
        const TTaxesRankStore store = StoreOf(QStringLiteral("[4-3-1]\n") + line + QStringLiteral("\n2=5\n"));
        try {
            store.GetRank(4, 3, 1, u"5");
            ADD_FAILURE() << "no error for " << line.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(),
                      QStringLiteral(
                          "Реестр разрядов такс «TaxesRanks.txt» повреждён: раздел [4-3-1], запись «%1».")
                          .arg(line))
                << line.toStdString();
        }
    }
}

TEST(TaxesRankStore, AnEmptyOrMissingRegisterKnowsNoRateClass)
{
    TempFolder folder;
    // A register file that does not exist is read as an empty register.
    const TTaxesRankStore missing(folder.Path(QStringLiteral("TaxesRanks.txt")));
    EXPECT_EQ(missing.GetRank(4, 3, 1, u"1"), 255);
    // A path that names a folder is read the same way, as an empty register.
    const TTaxesRankStore aFolder(folder.Path());
    EXPECT_EQ(aFolder.GetRank(4, 3, 1, u"1"), 255);
    EXPECT_EQ(StoreOf(QStringLiteral("[4-3-1]\n")).GetRank(4, 3, 1, u"1"), 255);
    // An entry placed before any section belongs to no district, so [4-3-1] finds nothing here.
    EXPECT_EQ(StoreOf(QStringLiteral("1=1-100\n[4-3-2]\n1=1-100\n")).GetRank(4, 3, 1, u"1"), 255);
}

TEST(TaxesRankStore, ReadsTheRegisterFileInItsEncoding)
{
    TempFolder folder;
    const QString text = QStringLiteral("; Реестр: лесничество №1\n[4-3-1]\n1=1-25;40\n[4-3-1]\n2=1-100\n");
    const QByteArray utf8Bom = QByteArray("\xEF\xBB\xBF") + Utf8(text);
    // The cp1251 bytes and the UTF-8 bytes with a byte-order mark must give the same classes.
    for (const QByteArray& bytes : {Cp1251(text), utf8Bom}) {
        const TTaxesRankStore store(folder.Write(QStringLiteral("TaxesRanks.txt"), bytes));
        EXPECT_EQ(store.GetRank(4, 3, 1, u"40"), 1);
        EXPECT_EQ(store.GetRank(4, 3, 1, u"50"), 255)
            << "a second section of the same name is never consulted";
    }
}

TEST(TaxesRankStore, ErrorsNameTheFileItWasLoadedFrom)
{
    TempFolder folder;
    // Here the store is built from a real path, so the message must contain that full path and not
    // only the file name.
    const QString path =
        folder.Write(QStringLiteral("TaxesRanks.txt"), Cp1251(QStringLiteral("[1-2-3]\n1=a\n")));
    const TTaxesRankStore store(path);
    try {
        store.GetRank(1, 2, 3, u"1");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.what();
    }
}

TEST(TaxesRankStore, HugeListsAndNumbersAreReadWithoutTrouble)
{
    QString list;
    // The list holds the odd numbers from 1 to 39999 and ends with 100000. The last element and
    // the last odd number must both still be found.
    for (int i = 0; i < 20000; ++i)
        list += QString::number(i * 2 + 1) + u';';
    list += QStringLiteral("100000");
    const QString digits(100000, u'9');
    const TTaxesRankStore store = StoreOf(QStringLiteral("[1-1-1]\n4=") + list +
                                          QStringLiteral("\n[2-2-2]\n3=") + digits + QStringLiteral("\n"));
    EXPECT_EQ(store.GetRank(1, 1, 1, u"100000"), 4);
    EXPECT_EQ(store.GetRank(1, 1, 1, u"39999"), 4);
    EXPECT_THROW(store.GetRank(2, 2, 2, u"1"), Error);
    EXPECT_EQ(store.GetRank(1, 1, 1, digits), 255) << "a compartment beyond 32 bits counts as 0";
}

} // namespace

/*
 * Tests for TStxOptions, which loads the [Taxes] list and the chosen name under the Taxes key of
 * [Options], then maps that choice to a file name. TaxesFileName() looks the choice up among the
 * list's names ignoring case, takes the first match and gives an empty string when nothing
 * matches. SaveToFile writes only the choice and keeps every other section, including ones written
 * by others after the load. If the file can't be written, it raises Error.
 */
#include "config/StxOptions.h"
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::Cp1251;
using stumpex::test::TempFolder;

namespace {

class StxOptionsTest : public stumpex::test::SettingsFileTest
{
};

} // namespace

TEST_F(StxOptionsTest, LoadsListAndChoiceAndFindsTheFile)
{
    const QString ini =
        WriteIni(QStringLiteral("[Taxes]\r\nA=a.txt\r\nB = b.txt\r\n[Options]\r\nTaxes=b\r\n"));
    TStxOptions options;

    options.LoadFromFile(ini);

    // Spaces around the equals sign are trimmed, and the choice "b" matches the name "B" ignoring
    // case.
    EXPECT_EQ(options.TaxesList(), QStringList({QStringLiteral("A=a.txt"), QStringLiteral("B=b.txt")}));
    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("b"));
    EXPECT_EQ(options.TaxesFileName(), QStringLiteral("b.txt"));
}

TEST_F(StxOptionsTest, ChoiceDefaultsOnlyWhenTheKeyIsAbsent)
{
    TStxOptions options;
    options.LoadFromFile(FTemp.Path(QStringLiteral("missing.ini")));
    EXPECT_TRUE(options.TaxesList().isEmpty());
    // With no key, the choice defaults to "Taxes.txt". No list entry has that name, so the lookup
    // comes back empty.
    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("Taxes.txt"));
    EXPECT_EQ(options.TaxesFileName(), QString()); // nothing in the list matches

    options.LoadFromFile(WriteIni(QStringLiteral("[Options]\r\nTaxes=\r\n")));
    // A key that is present but empty gives an empty choice, not the default.
    EXPECT_EQ(options.TaxesSelected(), QString());
}

TEST_F(StxOptionsTest, FileNameTakesFirstMatchIgnoringCase)
{
    struct Case
    {
        const char16_t* selected;
        const char16_t* expected;
    };
    // The list holds "Таксы 2024" twice in different letter case, and the first one wins. "ТАКСЫ"
    // shows that the whole name has to match.
    const Case cases[] = {
        {u"таксы 2024", u"t2024-first.txt"}, // Cyrillic case ignored, the first of two equal names
        {u"ТАКСЫ", u""},                     // a prefix of a name is no match
        {u"Старые", u"old.txt"},
        {u"", u""},
    };
    TStxOptions options;
    options.LoadFromFile(WriteIni(QStringLiteral("[Taxes]\r\nТаксы 2024=t2024-first.txt\r\nСтарые=old.txt\r\n"
                                                 "ТАКСЫ 2024=t2024-second.txt\r\n")));
    for (const Case& c : cases) {
        options.SetTaxesSelected(QString::fromUtf16(c.selected));
        EXPECT_EQ(options.TaxesFileName(), QString::fromUtf16(c.expected))
            << options.TaxesSelected().toStdString();
    }
}

TEST(StxOptionsDisplayNameTest, IsTheTextBeforeTheFirstEquals)
{
    EXPECT_EQ(TStxOptions::DisplayName(QStringLiteral("Таксы=a=b.txt")), QStringLiteral("Таксы"));
    // Both an empty text before the equals sign and a line with no equals sign give an empty name.
    EXPECT_EQ(TStxOptions::DisplayName(QStringLiteral("=b.txt")), QString());
    EXPECT_EQ(TStxOptions::DisplayName(QStringLiteral("без знака")), QString());
}

TEST_F(StxOptionsTest, SaveWritesTheChoiceAndKeepsEverythingElse)
{
    const QString ini =
        WriteIni(QStringLiteral("[Taxes]\r\nA=a.txt\r\nB=b.txt\r\n[Options]\r\nTaxes=B\r\nOther=1\r\n"));
    TStxOptions options;
    options.LoadFromFile(ini);
    // Written by another part of the program after the options were loaded.
    IniKeyFile(ini).WriteString(QStringLiteral("PERSONS"), QStringLiteral("N0"), QStringLiteral("Орлов"));

    options.SetTaxesSelected(QStringLiteral("A"));
    options.SaveToFile(ini);

    // Only Taxes changes. The PERSONS section written after the load stays, and a blank line
    // separates each section.
    EXPECT_EQ(IniText(),
              QStringLiteral("[Taxes]\r\nA=a.txt\r\nB=b.txt\r\n\r\n[Options]\r\nTaxes=A\r\nOther=1\r\n\r\n"
                             "[PERSONS]\r\nN0=Орлов\r\n\r\n"));
    TStxOptions restarted;
    restarted.LoadFromFile(ini);
    EXPECT_EQ(restarted.TaxesSelected(), QStringLiteral("A"));
    EXPECT_EQ(restarted.TaxesFileName(), QStringLiteral("a.txt"));
}

TEST_F(StxOptionsTest, SaveIntoANewFileCreatesTheOptionsSection)
{
    TStxOptions options;
    options.SetTaxesSelected(QStringLiteral("Таксы"));
    options.SaveToFile(IniPath());

    // A new file is expected in the bytes Cp1251 produces.
    EXPECT_EQ(IniBytes(),
              Cp1251(QStringLiteral("[Options]\r\nTaxes=Таксы\r\n\r\n")));
}

TEST_F(StxOptionsTest, FailedSaveRaisesAndKeepsTheChoice)
{
    TStxOptions options;
    options.SetTaxesSelected(QStringLiteral("A"));

    EXPECT_THROW(options.SaveToFile(UnwritableIniPath()), Error);
    // The choice in memory survives the failed write.
    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("A"));
}

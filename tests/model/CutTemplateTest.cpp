/*
 * Tests how a cut's template section, [DEFAULTCUTITEM], is read from and written to a settings
 * file. The fixture pins today's date through the today provider, so dates that fall back to today
 * can be compared with the fixed Day. Loaded parses a few section lines into an IniDocument and
 * loads a fresh cut from them. Filled sets a non-default value in every template field, and
 * FilledSection is the exact text that SaveToFile writes for it. The tests cover defaults, range
 * limits, unreadable values, flags, key case, encodings, round trips, note line breaks, keeping
 * foreign sections and write errors.
 */
#include "model/Cut.h"

#include "platform/values/DayDate.h"
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "platform/text/TextCodec.h"
#include "support/TestSupport.h"

#include <QDir>

#include <limits>

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::Cp1251;
using stumpex::test::TempFolder;
using stumpex::test::Utf8;

namespace {

// Marks a UTF-8 file: the new-file test checks that it is absent, and the existing-file test puts
// it in front of the UTF-8 case.
const QByteArray Utf8Bom("\xEF\xBB\xBF");

// The template as a settings file holds it; today is fixed.
class CutTemplateTest : public ::testing::Test
{
protected:
    // Every template date that is absent or unreadable is expected to equal this day.
    inline static const QDate Day{2024, 3, 15};

    void SetUp() override
    {
        // Set before each test, so every cut a test creates sees Day as today; TearDown replaces
        // it with an empty provider after each test.
        SetTodayProviderForTesting([] { return Day; });
    }
    void TearDown() override { SetTodayProviderForTesting({}); }

    // A cut loaded from a settings file whose template section has these lines.
    static TCut Loaded(const QString& sectionLines)
    {
        IniDocument ini;
        // The header is prepended so that the given lines fall into the template section; callers
        // separate lines with a bare \n.
        ini.Parse(QStringLiteral("[DEFAULTCUTITEM]\n") + sectionLines);
        TCut cut;
        // Only the template section of the document is read here.
        cut.LoadFromIni(ini);
        return cut;
    }

    // A cut with a value other than the default in every field of the template.
    static TCut Filled()
    {
        TCut cut;
        // Each value differs from its default in the missing-file test (GPLHOID 6 against 4, Age
        // 140 against 81), so a field that is skipped when saving or loading shows up as a
        // mismatch.
        cut.Ticket().SetCustomer(QStringLiteral("ООО «Лесторг»"));
        cut.Location().SetGPLHOID(6);
        cut.Location().SetForestryID(12);
        cut.Location().SetSubForestryID(7);
        cut.Location().SetCompartment(QStringLiteral("105"));
        cut.Location().SetStand(QStringLiteral("14а"));
        cut.Location().SetCut(QStringLiteral("3"));
        cut.Ticket().SetNumber(QStringLiteral("АБ-42"));
        cut.Ticket().SetIssueDate(QDate(2021, 1, 9));
        cut.Ticket().SetYear(2021);
        cut.SetPersonPosition(QStringLiteral("Инженер лесного хозяйства"));
        cut.SetPersonName(QStringLiteral("Петров"));
        cut.SetCalcDate(QDate(2022, 11, 30));
        cut.Info().SetInspectionDate(QDate(2022, 10, 1));
        cut.Info().SetCutKind(12);
        cut.Info().SetForestCategory(1);
        cut.Info().SetForestType(17);
        cut.Info().SetAge(140);
        cut.Info().SetTaxesRank(4);
        cut.Info().SetHardAccessed(true);
        cut.Info().SetPolluted(true);
        cut.Info().SetBuilding(true);
        cut.Info().SetDiscount(12.5);
        cut.Info().SetUserCoefficient(1.15);
        // Lies inside the 100100 to 999999 range that the limits test shows, so it is not moved
        // when read back.
        cut.Info().SetMainSpices(200300);
        // The line break checks that the note is stored as %n, as FilledSection expects.
        cut.SetNote(QStringLiteral("первая строка\nвторая строка"));
        return cut;
    }

    // Compares only template fields; the ID, location names and items are left out, because
    // loading keeps them as they are.
    static void ExpectSameTemplate(const TCut& actual, const TCut& expected)
    {
        EXPECT_EQ(actual.Ticket().Customer(), expected.Ticket().Customer());
        EXPECT_EQ(actual.Location().GPLHOID(), expected.Location().GPLHOID());
        EXPECT_EQ(actual.Location().ForestryID(), expected.Location().ForestryID());
        EXPECT_EQ(actual.Location().SubForestryID(), expected.Location().SubForestryID());
        EXPECT_EQ(actual.Location().Compartment(), expected.Location().Compartment());
        EXPECT_EQ(actual.Location().Stand(), expected.Location().Stand());
        EXPECT_EQ(actual.Location().Cut(), expected.Location().Cut());
        EXPECT_EQ(actual.Ticket().Number(), expected.Ticket().Number());
        EXPECT_EQ(actual.Ticket().IssueDate(), expected.Ticket().IssueDate());
        EXPECT_EQ(actual.Ticket().Year(), expected.Ticket().Year());
        EXPECT_EQ(actual.PersonPosition(), expected.PersonPosition());
        EXPECT_EQ(actual.PersonName(), expected.PersonName());
        EXPECT_EQ(actual.CalcDate(), expected.CalcDate());
        EXPECT_EQ(actual.Info().InspectionDate(), expected.Info().InspectionDate());
        EXPECT_EQ(actual.Info().CutKind(), expected.Info().CutKind());
        EXPECT_EQ(actual.Info().ForestCategory(), expected.Info().ForestCategory());
        EXPECT_EQ(actual.Info().ForestType(), expected.Info().ForestType());
        EXPECT_EQ(actual.Info().Age(), expected.Info().Age());
        EXPECT_EQ(actual.Info().TaxesRank(), expected.Info().TaxesRank());
        EXPECT_EQ(actual.Info().HardAccessed(), expected.Info().HardAccessed());
        EXPECT_EQ(actual.Info().Polluted(), expected.Info().Polluted());
        EXPECT_EQ(actual.Info().Building(), expected.Info().Building());
        EXPECT_EQ(actual.Info().Discount(), expected.Info().Discount());
        EXPECT_EQ(actual.Info().UserCoefficient(), expected.Info().UserCoefficient());
        EXPECT_EQ(actual.Info().MainSpices(), expected.Info().MainSpices());
        EXPECT_EQ(actual.Note(), expected.Note());
    }

    // The section exactly as Filled() writes it, in a Russian locale.
    static QString FilledSection()
    {
        // Lines end in CRLF and keys follow the order of writing. Dates are dd.MM.yyyy, flags are
        // 1, reals use a comma, the note break is %n, and a blank line closes the section.
        return QStringLiteral("[DEFAULTCUTITEM]\r\n"
                              "Customer=ООО «Лесторг»\r\n"
                              "GPLHOID=6\r\n"
                              "ForestryID=12\r\n"
                              "SubForestryID=7\r\n"
                              "Compartment=105\r\n"
                              "Stand=14а\r\n"
                              "Cut=3\r\n"
                              "TicketNumber=АБ-42\r\n"
                              "TicketDate=09.01.2021\r\n"
                              "Year=2021\r\n"
                              "Position=Инженер лесного хозяйства\r\n"
                              "Person=Петров\r\n"
                              "CalculateDate=30.11.2022\r\n"
                              "InspectionDate=01.10.2022\r\n"
                              "CutKind=12\r\n"
                              "ForestCategory=1\r\n"
                              "ForestType=17\r\n"
                              "Age=140\r\n"
                              "TaxesRank=4\r\n"
                              "HardAccessed=1\r\n"
                              "Polluted=1\r\n"
                              "Building=1\r\n"
                              "Discount=12,5\r\n"
                              "UserCoefficient=1,15\r\n"
                              "MainSpices=200300\r\n"
                              "Note=первая строка%nвторая строка\r\n"
                              "\r\n");
    }
};

// Loading over a Filled cut shows that every field is reset to its default, not left as it was.
TEST_F(CutTemplateTest, AMissingFileGivesTheDefaultsOfTheTemplate)
{
    TempFolder folder;
    TCut cut = Filled();
    cut.LoadFromFile(folder.Path(QStringLiteral("Stumpex.ini")));

    EXPECT_TRUE(cut.Ticket().Customer().isEmpty()) << "the template's default customer is empty, not Init's";
    EXPECT_EQ(cut.Ticket().Year(), 2023) << "a fixed year, not the year before today";
    // Every template date falls back to today, which here is the fixed Day.
    EXPECT_EQ(cut.Ticket().IssueDate(), Day);
    EXPECT_EQ(cut.Ticket().Number(), u"1");
    EXPECT_EQ(cut.Location().GPLHOID(), 4);
    EXPECT_EQ(cut.Location().ForestryID(), 3);
    EXPECT_EQ(cut.Location().SubForestryID(), 1);
    EXPECT_EQ(cut.Location().Compartment(), u"1");
    EXPECT_EQ(cut.Location().Stand(), u"1");
    EXPECT_EQ(cut.Location().Cut(), u"1");
    EXPECT_TRUE(cut.PersonPosition().isEmpty());
    EXPECT_TRUE(cut.PersonName().isEmpty());
    EXPECT_EQ(cut.CalcDate(), Day);
    EXPECT_EQ(cut.Info().InspectionDate(), Day);
    EXPECT_EQ(cut.Info().CutKind(), 1);
    EXPECT_EQ(cut.Info().ForestCategory(), 3);
    EXPECT_EQ(cut.Info().ForestType(), 2);
    EXPECT_EQ(cut.Info().Age(), 81);
    EXPECT_EQ(cut.Info().TaxesRank(), 1);
    EXPECT_FALSE(cut.Info().HardAccessed());
    EXPECT_FALSE(cut.Info().Polluted());
    EXPECT_FALSE(cut.Info().Building());
    EXPECT_EQ(cut.Info().Discount(), 0.0);
    EXPECT_EQ(cut.Info().UserCoefficient(), 1.0);
    EXPECT_EQ(cut.Info().MainSpices(), 100100);
    EXPECT_TRUE(cut.Note().isEmpty());
}

TEST_F(CutTemplateTest, ValuesOutsideTheLimitsAreBroughtToTheNearerEnd)
{
    // The getter turns each field into a double, so integer and real fields share one table.
    struct Case
    {
        const char16_t* line;
        double expected;
        double (*get)(const TCut&);
    };
    const auto year = [](const TCut& c) { return double(c.Ticket().Year()); };
    const auto age = [](const TCut& c) { return double(c.Info().Age()); };
    const auto cutKind = [](const TCut& c) { return double(c.Info().CutKind()); };
    const auto category = [](const TCut& c) { return double(c.Info().ForestCategory()); };
    const auto type = [](const TCut& c) { return double(c.Info().ForestType()); };
    const auto rank = [](const TCut& c) { return double(c.Info().TaxesRank()); };
    const auto discount = [](const TCut& c) { return c.Info().Discount(); };
    const auto coefficient = [](const TCut& c) { return c.Info().UserCoefficient(); };
    const auto spices = [](const TCut& c) { return double(c.Info().MainSpices()); };
    // Each row tests one end. Year 2005 rises to 2010 and 2030 is kept. Age 65537 still gives
    // 1000, so it does not wrap around at 16 bits. Discount stops at 49.9 and MainSpices at 100100
    // or 999999.
    const Case cases[] = {
        {u"Year=2005", 2010, year},
        {u"Year=2030", 2030, year},
        {u"Age=0", 1, age},
        {u"Age=2000", 1000, age},
        {u"Age=65537", 1000, age},
        {u"CutKind=50", 38, cutKind},
        {u"CutKind=0", 1, cutKind},
        {u"ForestCategory=7", 3, category},
        {u"ForestType=40", 31, type},
        {u"TaxesRank=9", 5, rank},
        {u"TaxesRank=-2", 1, rank},
        {u"Discount=75", 49.9, discount},
        {u"Discount=-1,5", 0, discount},
        {u"UserCoefficient=-2", 0, coefficient},
        {u"MainSpices=5", 100100, spices},
        {u"MainSpices=1234567", 999999, spices},
    };
    // Each line is loaded alone into a fresh cut, so only its own field can differ from the
    // defaults.
    for (const Case& c : cases)
        EXPECT_EQ(c.get(Loaded(QString::fromUtf16(c.line))), c.expected)
            << QString::fromUtf16(c.line).toStdString();
}

TEST_F(CutTemplateTest, ValuesThatCanNotBeReadGiveTheirDefaults)
{
    // Each value is malformed in its own way: a word, a fraction, an empty value, a number beyond
    // 32 bits, trailing text, a hex prefix, a point separator, an ISO date and 31 February. Every
    // one gives the field's default, not the nearer end; for example, SubForestryID 99999999999
    // reads as 1.
    const TCut cut = Loaded(QStringLiteral("Year=двадцатый\n"
                                           "GPLHOID=4.5\n"
                                           "ForestryID=\n"
                                           "SubForestryID=99999999999\n"
                                           "Age=81 год\n"
                                           "TaxesRank=0x3\n"
                                           "Discount=12.5\n" // a point is not the decimal separator here
                                           "UserCoefficient=abc\n"
                                           "HardAccessed=да\n"
                                           "TicketDate=2021-01-09\n"
                                           "CalculateDate=31.02.2022\n"
                                           "InspectionDate=\n"));
    EXPECT_EQ(cut.Ticket().Year(), 2023);
    EXPECT_EQ(cut.Location().GPLHOID(), 4);
    EXPECT_EQ(cut.Location().ForestryID(), 3);
    EXPECT_EQ(cut.Location().SubForestryID(), 1);
    EXPECT_EQ(cut.Info().Age(), 81);
    EXPECT_EQ(cut.Info().TaxesRank(), 1);
    EXPECT_EQ(cut.Info().Discount(), 0.0);
    EXPECT_EQ(cut.Info().UserCoefficient(), 1.0);
    EXPECT_FALSE(cut.Info().HardAccessed());
    EXPECT_EQ(cut.Ticket().IssueDate(), Day);
    EXPECT_EQ(cut.CalcDate(), Day);
    EXPECT_EQ(cut.Info().InspectionDate(), Day);
}

TEST_F(CutTemplateTest, FlagsAreTrueForAnyIntegerButZero)
{
    const struct
    {
        const char16_t* text;
        bool expected;
    } cases[] = {{u"0", false}, {u"1", true}, {u"2", true}, {u"-1", true}, {u"+0", false}, {u"x", false}};
    for (const auto& c : cases) {
        const QString value = QString::fromUtf16(c.text);
        // The same text goes into all three flags through %1, so one row checks all three.
        const TCut cut = Loaded(QStringLiteral("HardAccessed=%1\nPolluted=%1\nBuilding=%1\n").arg(value));
        EXPECT_EQ(cut.Info().HardAccessed(), c.expected) << value.toStdString();
        EXPECT_EQ(cut.Info().Polluted(), c.expected) << value.toStdString();
        EXPECT_EQ(cut.Info().Building(), c.expected) << value.toStdString();
    }
}

TEST_F(CutTemplateTest, KeysAndTheSectionNameAreFoundWhateverTheirCase)
{
    const TCut cut = [] {
        IniDocument ini;
        // Mixed case in the section name and keys, and blanks around the key and the value.
        ini.Parse(QStringLiteral("[defaultCutItem]\nsubforestryid=8\n CUSTOMER = Лесхоз \n"));
        TCut loaded;
        loaded.LoadFromIni(ini);
        return loaded;
    }();
    EXPECT_EQ(cut.Location().SubForestryID(), 8);
    EXPECT_EQ(cut.Ticket().Customer(), u"Лесхоз") << "text loses its blanks at both ends";
}

TEST_F(CutTemplateTest, ANewFileGetsTheKeysInOrderInWindows1251)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("Config/Stumpex.ini"));
    // Only the folder is made beforehand; SaveToFile is expected to create the file itself.
    ASSERT_TRUE(QDir().mkpath(folder.Path(QStringLiteral("Config"))));
    Filled().SaveToFile(path);
    const QByteArray bytes = folder.Read(QStringLiteral("Config/Stumpex.ini"));
    // A new file has no BOM and decodes as Windows-1251 to exactly FilledSection.
    EXPECT_FALSE(bytes.startsWith(Utf8Bom));
    EXPECT_EQ(DecodeWindows1251(bytes), FilledSection());
}

TEST_F(CutTemplateTest, SavedAndLoadedAgainEveryFieldComesBack)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("Stumpex.ini"));
    const TCut saved = Filled();
    saved.SaveToFile(path);
    TCut loaded;
    loaded.LoadFromFile(path);
    ExpectSameTemplate(loaded, saved);
    EXPECT_EQ(loaded.Location().SubForestryID(), 7) << "the district key, not the enterprise key";
    EXPECT_EQ(loaded.Location().ForestryID(), 12);
}

// Even the largest coefficient the setter allows must not come back as the default.
TEST_F(CutTemplateTest, RealsComeBackToFifteenSignificantDigits)
{
    // With the largest double, a value written with too few digits would fail to read back and
    // return the default of 1.0.
    const double largest = std::numeric_limits<double>::max();
    const struct
    {
        double coefficient;
        double expected;
    } cases[] = {{1.15, 1.15}, {0.1 + 0.2, 0.3},  {1e-7, 1e-7}, {123456.789, 123456.789},
                 {0, 0},       {largest, largest}};
    for (const auto& c : cases) {
        TCut cut;
        cut.Info().SetUserCoefficient(c.coefficient);
        IniDocument ini;
        // The round trip goes through the document only, so it tests the text form of the real and
        // not file handling.
        cut.SaveToIni(ini);
        TCut loaded;
        loaded.LoadFromIni(ini);
        // The tolerance scales with the value: 0 must come back exactly, and 0.1 + 0.2, written to
        // 15 digits as 0.3, lies within 3e-15 of 0.3.
        EXPECT_NEAR(loaded.Info().UserCoefficient(), c.expected, c.expected * 1e-14)
            << ini.Value(u"DEFAULTCUTITEM", u"UserCoefficient").value_or(QString()).toStdString();
    }
}

TEST_F(CutTemplateTest, LoadingLeavesWhatIsNotPartOfTheTemplate)
{
    TCut cut;
    cut.SetID(17);
    cut.Location().SetGPLHO(QStringLiteral("Брестское ГПЛХО"));
    cut.Location().SetForestry(QStringLiteral("Пинский лесхоз"));
    cut.Location().SetSubForestry(QStringLiteral("Лесничество"));
    cut.Info().SetAutoDiscount(false);
    // A tree line added before loading; it must still be there afterwards.
    auto line = std::make_unique<TSpicesItem>();
    line->SetActual(5);
    cut.AddItem(std::move(line));

    // An empty document resets the template fields, while the ID, location names, AutoDiscount and
    // items stay.
    cut.LoadFromIni(IniDocument());

    EXPECT_EQ(cut.ID(), 17);
    EXPECT_EQ(cut.Location().GPLHO(), u"Брестское ГПЛХО");
    EXPECT_EQ(cut.Location().Forestry(), u"Пинский лесхоз");
    EXPECT_EQ(cut.Location().SubForestry(), u"Лесничество");
    EXPECT_FALSE(cut.Info().AutoDiscount());
    ASSERT_EQ(cut.Count(), 1);
    EXPECT_EQ(cut.Items(0).Actual(), 5.0);
}

TEST_F(CutTemplateTest, LineBreaksOfTheNoteAreKeptAsPercentN)
{
    struct Case
    {
        QString note;
        QString stored;
        QString loaded;
    };
    // A CRLF, a lone CR or a lone LF each become a single %n, and each %n reads back as LF, so CRs
    // are lost. "\n\r\n" gives two breaks. A % not followed by n stays as typed, and an empty note
    // is still written as a key with an empty value.
    const Case cases[] = {
        {QStringLiteral("раз\nдва"), QStringLiteral("раз%nдва"), QStringLiteral("раз\nдва")},
        {QStringLiteral("раз\r\nдва"), QStringLiteral("раз%nдва"), QStringLiteral("раз\nдва")},
        {QStringLiteral("раз\rдва"), QStringLiteral("раз%nдва"), QStringLiteral("раз\nдва")},
        {QStringLiteral("раз\n\r\nдва\r"), QStringLiteral("раз%n%nдва%n"), QStringLiteral("раз\n\nдва\n")},
        {QStringLiteral("\r\n\n"), QStringLiteral("%n%n"), QStringLiteral("\n\n")},
        // A "%n" typed by the user can't be told from a stored line break.
        {QStringLiteral("100%n"), QStringLiteral("100%n"), QStringLiteral("100\n")},
        {QStringLiteral("скидка 5% на всё"), QStringLiteral("скидка 5% на всё"),
         QStringLiteral("скидка 5% на всё")},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        TCut cut;
        cut.SetNote(c.note);
        IniDocument ini;
        cut.SaveToIni(ini);
        EXPECT_EQ(ini.Value(u"DEFAULTCUTITEM", u"Note").value_or(QStringLiteral("<missing>")), c.stored)
            << c.note.toStdString();
        // The document is reparsed from its own text, so the value passes through the text form as
        // it would through a file.
        ini.Parse(ini.ToText());
        TCut loaded;
        loaded.LoadFromIni(ini);
        EXPECT_EQ(loaded.Note(), c.loaded) << c.note.toStdString();
    }
}

TEST_F(CutTemplateTest, ALineBreakInASingleLineFieldDoesNotSpillIntoTheFile)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("Stumpex.ini"));
    TCut cut;
    // The customer holds line breaks and a line that looks like a section header.
    cut.Ticket().SetCustomer(QStringLiteral("ООО Лес\n[Options]\nTaxes=evil.txt"));
    cut.SaveToFile(path);
    IniDocument ini;
    ini.LoadFromFile(path);
    // The breaks must not start new lines in the file, so no Options section appears.
    EXPECT_FALSE(ini.SectionExists(u"Options"));
    TCut loaded;
    loaded.LoadFromFile(path);
    EXPECT_TRUE(loaded.Ticket().Customer().startsWith(QStringLiteral("ООО Лес")));
    // The keys after the customer still read as the template's own, with GPLHOID giving 4.
    EXPECT_EQ(loaded.Location().GPLHOID(), 4);
}

// Other parts of the program keep their own sections in the same file; the template must not
// disturb them, whatever encoding the file is in.
TEST_F(CutTemplateTest, WritingIntoAnExistingFileKeepsTheOtherSectionsAndTheEncoding)
{
    // A template section between two foreign sections. Legacy is a key the template does not know,
    // and PERSONS holds lines without '='.
    const QString before = QStringLiteral("[Options]\r\n"
                                          "Taxes=Таксы 2023.txt\r\n"
                                          "\r\n"
                                          "[DEFAULTCUTITEM]\r\n"
                                          "Person=Сидоров\r\n"
                                          "Age=40\r\n"
                                          "Legacy=старое значение\r\n"
                                          "\r\n"
                                          "[PERSONS]\r\n"
                                          "Иванов\r\n"
                                          "Петров\r\n"
                                          "\r\n");
    // The template's keys replace those present, in place; keys of its own not yet there are
    // appended after them; a key it does not know stays.
    QString expected = FilledSection();
    // The result reads Person=Петров, Age=140 and Legacy in their old places, followed by Customer
    // through Note in FilledSection's order, without the two keys already there.
    expected.remove(QStringLiteral("Person=Петров\r\n")).remove(QStringLiteral("Age=140\r\n"));
    expected.replace(
        QStringLiteral("[DEFAULTCUTITEM]\r\n"),
        QStringLiteral("[DEFAULTCUTITEM]\r\nPerson=Петров\r\nAge=140\r\nLegacy=старое значение\r\n"));
    // The Options and PERSONS sections must come back unchanged around the rewritten template.
    const QString after = QStringLiteral("[Options]\r\nTaxes=Таксы 2023.txt\r\n\r\n") + expected +
                          QStringLiteral("[PERSONS]\r\nИванов\r\nПетров\r\n\r\n");

    struct Case
    {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
    };
    // The file is expected back in the encoding it had, compared byte for byte with EncodeText of
    // the expected text.
    const Case cases[] = {
        {"Windows-1251", Cp1251(before), TextEncoding::Windows1251},
        {"UTF-8 with BOM", Utf8Bom + Utf8(before), TextEncoding::Utf8},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // Write puts the bytes into the folder and returns the file's path.
        const QString path = folder.Write(QStringLiteral("Stumpex.ini"), c.bytes);
        Filled().SaveToFile(path);
        const QByteArray written = folder.Read(QStringLiteral("Stumpex.ini"));
        EXPECT_EQ(written, EncodeText(after, c.encoding)) << c.name;
        EXPECT_EQ(DecodeText(written).text, after) << c.name;
    }
}

TEST_F(CutTemplateTest, AFileThatCanNotBeWrittenIsAnErrorNamingIt)
{
    TempFolder folder;
    // The folder does not exist inside the temporary folder, so the file cannot be created there.
    const QString path = folder.Path(QStringLiteral("no such folder/Stumpex.ini"));
    try {
        Filled().SaveToFile(path);
        FAIL() << "no error";
    } catch (const Error& error) {
        // The message must contain the full path; what() is printed if it does not.
        EXPECT_TRUE(error.Message().contains(path)) << error.what();
    }
}

} // namespace

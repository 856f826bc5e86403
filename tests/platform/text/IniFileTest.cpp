/*
 * Tests the settings-file layer in its two forms. IniDocument parses text into ordered sections of
 * trimmed lines, finds sections and keys ignoring letter case with the first match winning, edits
 * them in memory, and writes the whole text back in the encoding it was read in. IniKeyFile reads
 * the file afresh on every call and rewrites only the line of the key it changes, keeping comments
 * and the file's line ends. A missing file or a folder reads as empty, while a file that cannot be
 * read, is too large, or cannot be written raises Error with its path in the message.
 */
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <ostream>
#include <string>
#include <vector>

using stumpex::Error;
using stumpex::IniDocument;
using stumpex::IniKeyFile;
using stumpex::TextEncoding;
using stumpex::test::Cp1251;
using stumpex::test::TempFolder;
using stumpex::test::Utf8;
using namespace Qt::StringLiterals;

namespace {

// Bytes as spaced hex pairs, so a failed comparison of file contents shows exactly which byte
// differs.
std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

// The parsed sections written compactly for comparison: "[name]line|line" per section.
std::vector<std::string> Dump(const IniDocument& document)
{
    std::vector<std::string> dump;
    for (const auto& section : document.Sections())
        dump.push_back((u'[' + section.name + u']' + section.lines.join(u'|')).toStdString());
    return dump;
}

// Puts the little-endian byte-order mark first, then appends the string's UTF-16 code units two
// bytes each, as they lie in memory.
QByteArray Utf16LE(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// ---- Line syntax ----

struct ParseCase
{
    // name becomes the instantiation's name and its printed label; sections is the expected Dump,
    // one string per section in file order.
    const char* name;
    QString text;
    std::vector<std::string> sections;
};

// Lets gtest print a failing case by its name instead of dumping the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(IniParse, GivesTheSectionsAndLines)
{
    IniDocument document;
    document.Parse(GetParam().text);
    EXPECT_EQ(Dump(document), GetParam().sections);
}

// Rules the cases pin down. Blanks and control characters below space are trimmed at both ends of
// a line, but DEL stays. Only the first '=' splits a line. Comments, blank lines and lines before
// the first section are dropped. CR, LF and CR LF each end a line. A header must start with '['
// and end with ']' after trimming, and its name is everything between them, so "[a]b]" names
// "a]b". Duplicate sections are kept in order.
INSTANTIATE_TEST_SUITE_P(
    IniLineSyntax, IniParse,
    ::testing::Values(
        ParseCase{"Empty", u""_s, {}},
        ParseCase{"Entry", u"[Options]\r\nTaxes=Таксы 2023\r\n"_s, {"[Options]Taxes=Таксы 2023"}},
        ParseCase{"KeyValueAndNameTrimmed", u"  [ Options \t]  \r\n\t Taxes \t=\t b.txt \x01\r\n"_s,
                  {"[Options]Taxes=b.txt"}},
        ParseCase{"BlanksInsideKeyAndValueKept", u"[S]\r\nA  B = c  d\r\n"_s, {"[S]A  B=c  d"}},
        ParseCase{"CommentsAndBlankLinesSkipped", u"[S]\r\n; note\r\n\r\n   ;indented=1\r\n \t \r\nk=v\r\n"_s,
                  {"[S]k=v"}},
        ParseCase{"SemicolonLaterInLineIsText", u"[S]\r\nk=a;b\r\n"_s, {"[S]k=a;b"}},
        ParseCase{"LinesBeforeFirstSectionSkipped", u"k=v\r\nloose\r\n[S]\r\nx=1"_s, {"[S]x=1"}},
        ParseCase{"LineWithoutEqualsKeptAsItStands", u"[S]\r\n  just  text \r\n"_s, {"[S]just  text"}},
        ParseCase{"OnlyFirstEqualsSplits", u"[S]\r\nN0 = a = b\r\n"_s, {"[S]N0=a = b"}},
        ParseCase{"EmptyKeyAndEmptyValue", u"[S]\r\n= v\r\nk =\r\n"_s, {"[S]=v|k="}},
        ParseCase{"EveryLineEnd", u"[S]\rA=1\nB=2\r\nC=3\n\rD=4"_s, {"[S]A=1|B=2|C=3|D=4"}},
        ParseCase{"DuplicateSectionsKeptInOrder", u"[A]\r\nk=1\r\n[B]\r\n[a]\r\nk=2\r\n"_s,
                  {"[A]k=1", "[B]", "[a]k=2"}},
        ParseCase{"EmptySectionName", u"[]\r\nk=v\r\n[  ]\r\n"_s, {"[]k=v", "[]"}},
        ParseCase{"BracketLinesThatAreNotHeaders", u"[S]\r\n[\r\n[x]y\r\nz]\r\n[x]=1\r\n"_s,
                  {"[S][|[x]y|z]|[x]=1"}},
        ParseCase{"BracketsInsideName", u"[a]b]\r\n[[c]]\r\n"_s, {"[a]b]", "[[c]]"}},
        ParseCase{"ControlCharactersTrimmedAtBothEnds", u"\x1F[S]\x01\r\n\x7Fk=v\r\n"_s, {"[S]\x7Fk=v"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Parse throws away the previous sections but keeps the encoding set by SetEncoding; only
// LoadFromFile sets the encoding from a file.
TEST(IniParse, ReplacesThePreviousContentButKeepsTheEncoding)
{
    IniDocument document;
    document.SetEncoding(TextEncoding::Utf16BE);
    document.Parse(u"[A]\r\nk=1\r\n"_s);
    document.Parse(u"[B]\r\n"_s);
    EXPECT_EQ(Dump(document), std::vector<std::string>{"[B]"});
    EXPECT_EQ(document.Encoding(), TextEncoding::Utf16BE);
}

// ---- Lookups ----

class IniLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture holds a key repeated in another letter case, an empty value, a line without
        // '=', a Cyrillic section name, and a later section whose name differs from the first only
        // in case.
        FDocument.Parse(u"[Taxes]\r\n"
                        "Основные=a.txt\r\n"
                        "основные=second.txt\r\n"
                        "Empty=\r\n"
                        "NoEquals\r\n"
                        "[Опции]\r\n"
                        "Key=Значение\r\n"
                        "[TAXES]\r\n"
                        "Other=never\r\n"_s);
    }

    IniDocument FDocument;
};

TEST_F(IniLookup, SectionsAndKeysIgnoreLetterCaseCyrillicIncluded)
{
    // Case folding covers Cyrillic letters, not only Latin ones, for both section and key names.
    EXPECT_EQ(FDocument.Value(u"taxes", u"ОСНОВНЫЕ"), u"a.txt"_s);
    EXPECT_EQ(FDocument.Value(u"ОПЦИИ", u"key"), u"Значение"_s);
    EXPECT_TRUE(FDocument.SectionExists(u"опции"));
    // "Опция" differs from "Опции" in a letter, not in case, so the section is absent.
    EXPECT_FALSE(FDocument.SectionExists(u"Опция"));
}

TEST_F(IniLookup, FirstSectionAndFirstKeyWin)
{
    EXPECT_EQ(FDocument.Value(u"Taxes", u"Основные"), u"a.txt"_s);
    EXPECT_EQ(FDocument.Value(u"Taxes", u"Other"), std::nullopt) << "a later duplicate section is never read";
    // SectionLines returns the raw lines of the first matching section only, including the line
    // without '='; the later TAXES section contributes nothing.
    EXPECT_EQ(FDocument.SectionLines(u"TAXES"),
              QStringList({u"Основные=a.txt"_s, u"основные=second.txt"_s, u"Empty="_s, u"NoEquals"_s}));
}

TEST_F(IniLookup, AnEmptyValueIsPresentAndALineWithoutEqualsIsNoKey)
{
    // An empty value is an empty QString that has_value, distinct from nullopt. ReadString falls
    // back to its default only on nullopt, so an empty value beats the default.
    EXPECT_EQ(FDocument.Value(u"Taxes", u"Empty"), QString());
    EXPECT_TRUE(FDocument.Value(u"Taxes", u"Empty").has_value());
    EXPECT_EQ(FDocument.Value(u"Taxes", u"NoEquals"), std::nullopt);
    EXPECT_EQ(FDocument.ReadString(u"Taxes", u"Empty", u"default"_s), QString());
    EXPECT_EQ(FDocument.ReadString(u"Taxes", u"Missing", u"default"_s), u"default"_s);
    EXPECT_EQ(FDocument.ReadString(u"Missing", u"Key", u"default"_s), u"default"_s);
    EXPECT_TRUE(FDocument.SectionLines(u"Missing").isEmpty());
}

// ---- Changes in memory and the text written ----

TEST(IniWrite, ReplacesTheFirstEntryInPlace)
{
    IniDocument document;
    document.Parse(u"[S]\r\na=1\r\nKEY=old\r\nkey=second\r\nz=9\r\n"_s);
    // The first key matching in any case is replaced in its place and takes the spelling given in
    // the call ("Key"). The second, lower-case entry stays untouched.
    document.WriteString(u"S", u"Key", u"new"_s);
    EXPECT_EQ(Dump(document), std::vector<std::string>{"[S]a=1|Key=new|key=second|z=9"});
}

TEST(IniWrite, AppendsToTheFirstSectionOfThatNameOrAddsASectionAtTheEnd)
{
    IniDocument document;
    document.Parse(u"[S]\r\na=1\r\n[T]\r\n[s]\r\nb=2\r\n"_s);
    // "s" matches [S] first, so b=3 is appended there even though the later [s] already holds b;
    // that later entry is never read and stays as it was.
    document.WriteString(u"s", u"b", u"3"_s);
    // An unknown section is added at the end, and the blanks around the value are trimmed when it
    // is stored.
    document.WriteString(u"New", u"c", u" spaced value "_s);
    EXPECT_EQ(Dump(document), (std::vector<std::string>{"[S]a=1|b=3", "[T]", "[s]b=2", "[New]c=spaced value"}));
}

TEST(IniWrite, ALineBreakInAValueCannotForgeASection)
{
    IniDocument document;
    // The value contains CR LF and header-like text. Whatever WriteString makes of the breaks, the
    // stored line reparses to the same document and no Options section appears.
    document.WriteString(u"S", u"k", u"one\r\n[Options]\r\nTaxes=evil"_s);
    IniDocument reread;
    reread.Parse(document.ToText());
    EXPECT_EQ(Dump(reread), Dump(document));
    EXPECT_FALSE(reread.SectionExists(u"Options"));
}

TEST(IniWrite, EraseRemovesEveryDuplicateAndARewrittenSectionMovesToTheEnd)
{
    IniDocument document;
    document.Parse(u"[CUSTOMERS]\r\nN0=a\r\n[Options]\r\nTaxes=x\r\n[customers]\r\nN0=stale\r\n[PERSONS]\r\n"_s);
    // EraseSection removes every section matching in any case, here both CUSTOMERS and customers.
    // The write that follows therefore creates a new section, which lands after PERSONS.
    document.EraseSection(u"Customers");
    EXPECT_FALSE(document.SectionExists(u"CUSTOMERS"));
    document.WriteString(u"CUSTOMERS", u"N0", u"b"_s);
    // ToText writes each section as its header, its lines, then one empty line, with CR LF
    // throughout.
    EXPECT_EQ(document.ToText(), u"[Options]\r\nTaxes=x\r\n\r\n[PERSONS]\r\n\r\n[CUSTOMERS]\r\nN0=b\r\n\r\n"_s);
}

TEST(IniWrite, ToTextWritesEverySectionWithItsLinesAndOneEmptyLine)
{
    IniDocument document;
    document.Parse(u"; header comment\n\nloose=1\n[A]\n  k = v \n\n; gone\ntext line\n[B]\n"_s);
    // Parse has already dropped the header comment, the blank lines, the loose line and the
    // indented comment, so ToText cannot restore them. Trimmed keys come back as "k=v", and an
    // empty document gives empty text.
    EXPECT_EQ(document.ToText(), u"[A]\r\nk=v\r\ntext line\r\n\r\n[B]\r\n\r\n"_s);
    EXPECT_EQ(IniDocument().ToText(), QString());
}

// ---- Whole files ----

class IniDocumentFile : public ::testing::Test
{
protected:
    TempFolder FFolder;
};

TEST_F(IniDocumentFile, AMissingFileOrAFolderReadsAsEmptyWindows1251)
{
    IniDocument document;
    document.SetEncoding(TextEncoding::Utf8);
    document.Parse(u"[Old]\r\n"_s);
    // A missing file neither throws nor keeps the old sections, and it resets the encoding chosen
    // earlier to Windows-1251.
    document.LoadFromFile(FFolder.Path(u"missing.ini"_s));
    EXPECT_TRUE(document.Sections().empty());
    EXPECT_EQ(document.Encoding(), TextEncoding::Windows1251);

    document.Parse(u"[Old]\r\n"_s);
    // A folder in place of the file is treated like a missing one: the document empties without an
    // error.
    document.LoadFromFile(FFolder.Path());
    EXPECT_TRUE(document.Sections().empty());
}

TEST_F(IniDocumentFile, RewriteKeepsOtherSectionsAndMovesTheRewrittenSectionToTheEnd)
{
    const QString path = FFolder.Write(u"Stumpex.ini"_s, Cp1251(u"; settings\r\n"
                                                               "[CUSTOMERS]\r\n"
                                                               "N0=Лесхоз\r\n"
                                                               "\r\n"
                                                               "[Options]\r\n"
                                                               "Taxes = Таксы\r\n"
                                                               "[FormMain]\r\n"
                                                               "Left=10\r\n"_s));
    IniDocument document;
    document.LoadFromFile(path);
    document.EraseSection(u"CUSTOMERS");
    // Because the section was erased first, the two writes build a fresh CUSTOMERS that goes last,
    // instead of editing the old one in place.
    document.WriteString(u"CUSTOMERS", u"N0", u"Иванов"_s);
    document.WriteString(u"CUSTOMERS", u"N1", u"Петров"_s);
    document.SaveToFile(path);

    // The leading comment and the stray blank line are gone, "Taxes = Таксы" comes back without
    // blanks around '=', and each section ends with one empty line.
    EXPECT_EQ(Hex(FFolder.Read(u"Stumpex.ini"_s)), Hex(Cp1251(u"[Options]\r\n"
                                                               "Taxes=Таксы\r\n"
                                                               "\r\n"
                                                               "[FormMain]\r\n"
                                                               "Left=10\r\n"
                                                               "\r\n"
                                                               "[CUSTOMERS]\r\n"
                                                               "N0=Иванов\r\n"
                                                               "N1=Петров\r\n"
                                                               "\r\n"_s)));
}

TEST_F(IniDocumentFile, AnErasedSectionNotWrittenAgainIsLeftOut)
{
    const QString path = FFolder.Write(u"a.ini"_s, "[PERSONS]\r\nN0=x\r\n[Options]\r\nTaxes=t\r\n");
    IniDocument document;
    document.LoadFromFile(path);
    document.EraseSection(u"PERSONS");
    document.SaveToFile(path);
    // An erased section that is not written again simply disappears from the saved file.
    EXPECT_EQ(FFolder.Read(u"a.ini"_s), QByteArray("[Options]\r\nTaxes=t\r\n\r\n"));
}

struct EncodingCase
{
    const char* name;
    // prefix is put before the text only in the Utf8 case; the UTF-16 cases build their own
    // byte-order mark.
    QByteArray prefix;
    TextEncoding encoding;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniDocumentEncoding : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(IniDocumentEncoding, TheFileIsWrittenBackInTheEncodingItWasReadIn)
{
    TempFolder folder;
    const QString original = u"[Options]\r\nTaxes=Таксы №2\r\n\r\n"_s;
    // Builds the file bytes expected for the case's encoding. UTF-16 BE is built by hand, high
    // byte first. Windows1251 breaks out of the switch to the Cp1251 call after it.
    const auto encode = [&](const QString& text) {
        switch (GetParam().encoding) {
        case TextEncoding::Utf8:
            return GetParam().prefix + Utf8(text);
        case TextEncoding::Utf16LE:
            return Utf16LE(text);
        case TextEncoding::Utf16BE: {
            QByteArray bytes("\xFE\xFF");
            for (const QChar ch : text)
                bytes.append(static_cast<char>(ch.unicode() >> 8)).append(static_cast<char>(ch.unicode() & 0xFF));
            return bytes;
        }
        case TextEncoding::Windows1251:
            break;
        }
        return Cp1251(text);
    };
    const QString path = folder.Write(u"a.ini"_s, encode(original));

    IniDocument document;
    document.LoadFromFile(path);
    EXPECT_EQ(document.Encoding(), GetParam().encoding);
    EXPECT_EQ(document.Value(u"Options", u"Taxes"), u"Таксы №2"_s);
    document.SaveToFile(path);
    // Saving a document straight after loading it must give back the very same bytes, byte-order
    // mark included.
    EXPECT_EQ(Hex(folder.Read(u"a.ini"_s)), Hex(encode(original))) << "an unchanged document writes the same bytes";

    document.WriteString(u"Options", u"Taxes", u"Ёлка"_s);
    document.SaveToFile(path);
    // A change is written in the same encoding and with the same mark as the file was read in.
    EXPECT_EQ(Hex(folder.Read(u"a.ini"_s)), Hex(encode(u"[Options]\r\nTaxes=Ёлка\r\n\r\n"_s)));
}

INSTANTIATE_TEST_SUITE_P(IniEncodings, IniDocumentEncoding,
                         ::testing::Values(EncodingCase{"Windows1251", {}, TextEncoding::Windows1251},
                                           EncodingCase{"Utf8WithMark", "\xEF\xBB\xBF", TextEncoding::Utf8},
                                           EncodingCase{"Utf16LEWithMark", {}, TextEncoding::Utf16LE},
                                           EncodingCase{"Utf16BEWithMark", {}, TextEncoding::Utf16BE}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(IniDocumentFile, ANewFileIsWindows1251WithoutMarkAndUnencodableCharactersBecomeQuestionMarks)
{
    IniDocument document;
    // This document was never loaded from a file, so it keeps the default encoding: Windows-1251
    // without a mark. Ω has no place in that code page and is saved as '?'.
    document.WriteString(u"PERSONS", u"N0", u"Сидоров Ω"_s);
    const QString path = FFolder.Path(u"new.ini"_s);
    document.SaveToFile(path);
    EXPECT_EQ(Hex(FFolder.Read(u"new.ini"_s)), Hex("[PERSONS]\r\nN0=\xD1\xE8\xE4\xEE\xF0\xEE\xE2 ?\r\n\r\n"));
}

TEST_F(IniDocumentFile, AFileThatCannotBeWrittenThrowsAnErrorNamingIt)
{
    // The parent of the target is a regular file: no process, root included, can create it.
    FFolder.Write(u"plain"_s, "x");
    // Creating a file inside "plain" must fail, because "plain" is a regular file and not a
    // folder.
    const QString path = FFolder.Path(u"plain/Stumpex.ini"_s);
    IniDocument document;
    document.WriteString(u"S", u"k", u"v"_s);
    try {
        document.SaveToFile(path);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.what();
        EXPECT_TRUE(error.Message().contains(u"записать"_s)) << error.what();
    }
    // The failed save leaves the file that blocked the path as it was.
    EXPECT_EQ(FFolder.Read(u"plain"_s), QByteArray("x"));
}

TEST_F(IniDocumentFile, SavingOverAFolderThrowsAndKeepsTheFolder)
{
    // The target is an existing folder with a file in it; saving over it must throw and must leave
    // the folder's contents alone.
    const QString path = FFolder.Path(u"sub"_s);
    FFolder.Write(u"sub/inner.txt"_s, "keep");
    IniDocument document;
    EXPECT_THROW(document.SaveToFile(path), Error);
    EXPECT_EQ(FFolder.Read(u"sub/inner.txt"_s), QByteArray("keep"));
}

TEST_F(IniDocumentFile, AFileThatCannotBeReadThrowsAnErrorNamingItAndKeepsTheDocument)
{
    // Reading the start of the process's own memory fails even for root.
    const QString path = u"/proc/self/mem"_s;
    if (!QFile::exists(path))
        GTEST_SKIP() << "no /proc here";
    IniDocument document;
    document.Parse(u"[Kept]\r\nk=v\r\n"_s);
    try {
        document.LoadFromFile(path);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.what();
    }
    // The failed load leaves the parsed content in place, so a caller that catches the Error still
    // holds its previous settings.
    EXPECT_EQ(document.Value(u"Kept", u"k"), u"v"_s);
}

TEST_F(IniDocumentFile, AnAbsurdlyLargeFileIsRefusedWithAnError)
{
    const QString path = FFolder.Path(u"huge.ini"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over 64 MiB, made by resize with no data written.
    ASSERT_TRUE(file.resize(64LL * 1024 * 1024 + 1)); // sparse: costs no disk space
    file.close();
    IniDocument document;
    try {
        document.LoadFromFile(path);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.what();
    }
    // IniKeyFile refuses the same file with an Error too, unlike a missing file, which reads as
    // absent.
    EXPECT_THROW(IniKeyFile(path).Read(u"S", u"k"), Error);
}

// ---- Single keys straight in the file ----

class IniKeyFileTest : public ::testing::Test
{
protected:
    // Write and Content both use the one Stumpex.ini in the fixture's folder, so each Write
    // replaces the file that the IniKeyFile under test points at.
    QString Write(const QByteArray& bytes) { return FFolder.Write(u"Stumpex.ini"_s, bytes); }
    QByteArray Content() const { return FFolder.Read(u"Stumpex.ini"_s); }

    TempFolder FFolder;
};

TEST_F(IniKeyFileTest, ChangingAKeyTouchesOnlyItsLine)
{
    const QByteArray before = Cp1251(u"; Настройки Таксомера\n"
                                     "\n"
                                     "[FormMain]\n"
                                     "  ; положение окна\n"
                                     "Left = 10\n"
                                     "Top=20   \n"
                                     "\tstray text\n"
                                     "\n"
                                     "[CUSTOMERS]\n"
                                     "N0 =  ООО  «Бор» \n"_s);
    IniKeyFile file(Write(before));
    file.WriteInteger(u"formmain", u"TOP", -35);
    // Only the Top line changes. It takes the spelling given in the call, loses its trailing
    // blanks and keeps the file's LF. Comments, indentation, the stray text and the other keys'
    // odd spacing stay byte for byte.
    EXPECT_EQ(Hex(Content()), Hex(QByteArray(before).replace("Top=20   \n", "TOP=-35\n")));
}

TEST_F(IniKeyFileTest, ANewKeyGoesAfterTheLastEntryOfItsSection)
{
    IniKeyFile file(Write("[FormMain]\r\nLeft=1\r\n; trailing comment\r\n\r\n[Other]\r\nx=1\r\n"));
    file.WriteBool(u"FormMain", u"Minimized", true);
    // A new key goes right after the section's last key=value line, so the trailing comment and
    // the blank line keep their place after it.
    EXPECT_EQ(Content(), QByteArray("[FormMain]\r\nLeft=1\r\nMinimized=1\r\n; trailing comment\r\n\r\n[Other]\r\nx=1\r\n"));

    IniKeyFile empty(Write("[FormMain]\n\n[Other]\n"));
    empty.WriteBool(u"FormMain", u"Saved", false);
    // In an empty section the key goes straight after the header, and its line ends with LF as the
    // file's lines do.
    EXPECT_EQ(Content(), QByteArray("[FormMain]\nSaved=0\n\n[Other]\n"));
}

TEST_F(IniKeyFileTest, ANewSectionIsAppendedAfterAnEmptyLine)
{
    struct Case
    {
        QByteArray before;
        QByteArray after;
    };
    // The new section is preceded by one empty line unless the file already ends with one, and it
    // uses the file's own line end. A last line without a break gets one before the new section,
    // but the file still ends without a break. An empty file gets CR LF and no leading empty line.
    const Case cases[] = {
        {"[A]\r\nk=1\r\n", "[A]\r\nk=1\r\n\r\n[FormMain]\r\nLeft=5\r\n"},
        {"[A]\r\nk=1\r\n\r\n", "[A]\r\nk=1\r\n\r\n[FormMain]\r\nLeft=5\r\n"},
        {"[A]\nk=1", "[A]\nk=1\n\n[FormMain]\nLeft=5"},
        {"; only a comment\r\n", "; only a comment\r\n\r\n[FormMain]\r\nLeft=5\r\n"},
        {"", "[FormMain]\r\nLeft=5\r\n"},
    };
    for (const Case& c : cases) {
        IniKeyFile file(Write(c.before));
        file.WriteInteger(u"FormMain", u"Left", 5);
        EXPECT_EQ(Content(), c.after) << c.before.toStdString();
    }
}

TEST_F(IniKeyFileTest, ANewFileIsWindows1251WithCrLf)
{
    IniKeyFile file(FFolder.Path(u"Stumpex.ini"_s));
    // Reading an absent file gives nullopt; only the first write creates the file.
    EXPECT_EQ(file.Read(u"FormMain", u"Left"), std::nullopt);
    file.WriteString(u"FormMain", u"Caption", u"Таксомер"_s);
    file.WriteInteger(u"FormMain", u"Left", 100);
    // A file created by IniKeyFile is Windows-1251 without a mark and uses CR LF.
    EXPECT_EQ(Hex(Content()), Hex(Cp1251(u"[FormMain]\r\nCaption=Таксомер\r\nLeft=100\r\n"_s)));
}

TEST_F(IniKeyFileTest, DuplicateSectionsAndKeysFollowTheReaderTheFirstCounts)
{
    IniKeyFile file(Write("[S]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\nonly=4\r\n"));
    EXPECT_EQ(file.Read(u"S", u"k"), u"1"_s);
    // "only" exists only in the later [s] section, which is never read, so it counts as absent.
    EXPECT_EQ(file.Read(u"S", u"only"), std::nullopt);
    file.WriteString(u"S", u"k", u"9"_s);
    file.WriteString(u"S", u"only", u"5"_s);
    // k=9 replaces the first k in place, and only=5 is appended after the last entry of the first
    // [S]; the later [s] and the duplicate k=2 are left alone.
    EXPECT_EQ(Content(), QByteArray("[S]\r\nk=9\r\nk=2\r\nonly=5\r\n[s]\r\nk=3\r\nonly=4\r\n"));
    EXPECT_EQ(file.Read(u"S", u"only"), u"5"_s);
}

TEST_F(IniKeyFileTest, KeepsTheEncodingOfTheFile)
{
    IniKeyFile utf16(Write(Utf16LE(u"[FormMain]\r\n; окно\r\nLeft=1\r\n"_s)));
    utf16.WriteString(u"FormMain", u"Left", u"Ёж"_s);
    // A UTF-16 LE file is rewritten in UTF-16 LE with its mark, and the comment line survives
    // untouched.
    EXPECT_EQ(Hex(Content()), Hex(Utf16LE(u"[FormMain]\r\n; окно\r\nLeft=Ёж\r\n"_s)));

    IniKeyFile utf8(Write("\xEF\xBB\xBF" + Utf8(u"[Опции]\n"_s)));
    utf8.WriteString(u"опции", u"Ключ", u"знач"_s);
    // The UTF-8 file keeps its mark and its LF line ends. The lookup that follows shows that
    // Cyrillic key names also match in any case.
    EXPECT_EQ(Hex(Content()), Hex("\xEF\xBB\xBF" + Utf8(u"[Опции]\nКлюч=знач\n"_s)));
    EXPECT_EQ(utf8.ReadString(u"Опции", u"ключ"), u"знач"_s);
}

// Many keys in one write leave the bytes the same keys written one at a time leave, whatever the
// file: line ends of each kind, a last line without one, a missing or repeated section, a key
// given twice, a line break in a value, a key the file's encoding can't hold.
TEST_F(IniKeyFileTest, ManyKeysInOneWriteLeaveWhatOneAtATimeLeaves)
{
    using Entries = std::vector<std::pair<QString, QString>>;
    // Typical window-placement keys, all new to the file.
    const Entries placement{{u"Minimized"_s, u"0"_s}, {u"Left"_s, u"10"_s}, {u"Top"_s, u"20"_s},
                            {u"Right"_s, u"810"_s},   {u"Bottom"_s, u"620"_s}, {u"Saved"_s, u"1"_s}};
    // Awkward entries: k and K that match each other, Ω that Windows-1251 cannot hold next to '?'
    // that it is written as, a value with line breaks and a forged section, blanks around key and
    // value, a bracket in a key, and k given again last.
    const Entries awkward{{u"k"_s, u"1"_s},           {u"K"_s, u"2"_s},          {u"Ω"_s, u"a"_s},
                          {u"?"_s, u"b"_s},           {u"x"_s, u"3\r\n[S]\r\nk=forged"_s},
                          {u" spaced "_s, u" v "_s}, {u"[T"_s, u"]"_s},     {u"after"_s, u"4"_s},
                          {u"k"_s, u"last"_s}};
    const struct
    {
        const char* what;
        QByteArray before;
        QString section;
        Entries entries;
    } cases[] = {
        {"no file content", "", u"FormMain"_s, placement},
        {"CR LF, the section present", "; c\r\n[FormMain]\r\nLeft=1\r\n\r\n[Other]\r\nx=1\r\n", u"formmain"_s, placement},
        {"LF, no line end at the end", "[A]\nk=1", u"FormMain"_s, placement},
        {"CR only, a comment last", "[FormMain]\rTop=5\r; end\r", u"FormMain"_s, placement},
        {"only a line without a line end", "; only", u"S"_s, awkward},
        {"repeated sections, an empty one first", "[S]\n\n[s]\nk=0\n[S]\nK=9\n", u"S"_s, awkward},
        {"a blank last line", "[T]\r\nk=1\r\n   \r\n", u"S"_s, awkward},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[S]\nk=1\n", u"S"_s, awkward},
        {"UTF-16 LE", Utf16LE(u"[S]\r\nk=1\r\n"_s), u"S"_s, awkward},
        {"a new section whose name Windows-1251 can't hold", "[A]\r\nk=1\r\n", u"Ωmega"_s, awkward},
        {"a new section whose name is given with blanks", "", u" S "_s, placement},
    };
    // Both halves start from the same bytes, so any difference in the final file comes from
    // WriteStrings alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniKeyFile single(Write(c.before));
        for (const auto& [key, value] : c.entries)
            single.WriteString(c.section, key, value);
        const QByteArray oneAtATime = Content();

        IniKeyFile many(Write(c.before));
        many.WriteStrings(c.section, c.entries);
        EXPECT_EQ(Hex(Content()), Hex(oneAtATime));
    }
}

TEST_F(IniKeyFileTest, EveryCallReadsTheFileAfresh)
{
    IniKeyFile file(Write("[FormMain]\r\nLeft=1\r\n"));
    EXPECT_EQ(file.ReadInteger(u"FormMain", u"Left", 0), 1);
    Write("[FormMain]\r\nLeft=2\r\nTop=3\r\n");
    // Nothing is cached: a change made to the file behind the object's back shows in the next
    // read.
    EXPECT_EQ(file.ReadInteger(u"FormMain", u"Left", 0), 2);
    file.WriteInteger(u"FormMain", u"Right", 4);
    // The next write starts from the changed file too, so Top=3 survives and Right goes after it.
    EXPECT_EQ(Content(), QByteArray("[FormMain]\r\nLeft=2\r\nTop=3\r\nRight=4\r\n"));
}

struct NumberCase
{
    const char* value; // nullptr: the key is absent
    int integer;       // read with the default 77
    int flag;          // 1 true, 0 false, -1 the default
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << (c.value ? c.value : "(absent)");
}

class IniKeyFileNumbers : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(IniKeyFileNumbers, ReadIntegerAndBool)
{
    TempFolder folder;
    QByteArray content("[S]\r\n");
    if (GetParam().value)
        content.append("k=").append(GetParam().value).append("\r\n");
    const IniKeyFile file(folder.Write(u"a.ini"_s, content));
    EXPECT_EQ(file.ReadInteger(u"S", u"k", 77), GetParam().integer);
    // flag -1 marks a value that is not an integer, so ReadBool must return whichever default it
    // is given. Otherwise the expected result is true for any nonzero integer and false for 0.
    const bool expectedTrue = GetParam().flag == -1 ? true : GetParam().flag == 1;
    const bool expectedFalse = GetParam().flag == -1 ? false : GetParam().flag == 1;
    EXPECT_EQ(file.ReadBool(u"S", u"k", true), expectedTrue);
    EXPECT_EQ(file.ReadBool(u"S", u"k", false), expectedFalse);
}

// Blanks around a number and a leading '+' are accepted, and both ends of the int range read
// exactly. One past the maximum, trailing letters, a decimal, "true", an empty value and an absent
// key all give the default 77. The minimum is spelled -2147483647 - 1 because the literal
// 2147483648 does not fit in int before it is negated.
INSTANTIATE_TEST_SUITE_P(IniNumbers, IniKeyFileNumbers,
                         ::testing::Values(NumberCase{"12", 12, 1}, NumberCase{"-5", -5, 1}, NumberCase{"+7", 7, 1},
                                           NumberCase{"0", 0, 0}, NumberCase{"  42 ", 42, 1},
                                           NumberCase{"2147483647", 2147483647, 1},
                                           NumberCase{"-2147483648", -2147483647 - 1, 1},
                                           NumberCase{"2147483648", 77, -1}, NumberCase{"12abc", 77, -1},
                                           NumberCase{"1.5", 77, -1}, NumberCase{"true", 77, -1},
                                           NumberCase{"", 77, -1}, NumberCase{nullptr, 77, -1}));

TEST_F(IniKeyFileTest, AMissingFileOrAFolderReadsAsAbsent)
{
    // Neither a missing file nor a folder throws on reading; each gives the caller's default.
    EXPECT_EQ(IniKeyFile(FFolder.Path(u"missing.ini"_s)).ReadInteger(u"S", u"k", 3), 3);
    EXPECT_EQ(IniKeyFile(FFolder.Path()).ReadString(u"S", u"k", u"d"_s), u"d"_s);
}

TEST_F(IniKeyFileTest, AFileThatCannotBeWrittenThrowsAnErrorNamingIt)
{
    FFolder.Write(u"plain"_s, "x");
    // Both a path under a regular file and the folder itself must fail on writing with an Error
    // naming that path.
    for (const QString& path : {FFolder.Path(u"plain/Stumpex.ini"_s), FFolder.Path()}) {
        IniKeyFile file(path);
        try {
            file.WriteInteger(u"FormMain", u"Left", 1);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Error& error) {
            EXPECT_TRUE(error.Message().contains(path)) << error.what();
        }
    }
}

} // namespace

/*
 * Checks the text codec in four directions: single bytes against Windows-1251 characters, decoding
 * by byte-order mark, the file-level guess that takes unmarked valid UTF-8 as UTF-8, and encoding
 * back to bytes. Byte results are compared through Hex so that a failure prints readable bytes
 * rather than raw ones. Most groups are parameterized suites whose case structs carry a name, and
 * each PrintTo and naming lambda gives every case that name in the test output. The last tests
 * check that AppendUtf8 matches QString::toUtf8 and that decoding into a reused string gives the
 * same text as decoding into a new one.
 */
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <ostream>

using stumpex::DecodeText;
using stumpex::DecodeTextFile;
using stumpex::DecodeWindows1251;
using stumpex::EncodeText;
using stumpex::EncodeWindows1251;
using stumpex::TextEncoding;
using namespace Qt::StringLiterals;

namespace {

// Each int is truncated to a char, so values 0x80 to 0xFF give the bytes with the high bit set.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// Byte strings that may hold NUL bytes.
template <std::size_t N> QByteArray Raw(const char (&text)[N])
{
    // N counts the literal's terminating NUL, so N - 1 keeps every byte, embedded NULs included,
    // where a plain const char* constructor would stop at the first NUL.
    return QByteArray(text, N - 1);
}

std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

// ---- Windows-1251 ----

struct CodePageCase
{
    unsigned char byte;
    char16_t unit;
};

void PrintTo(const CodePageCase& c, std::ostream* os)
{
    *os << "byte " << int(c.byte);
}

class Windows1251Letters : public ::testing::TestWithParam<CodePageCase>
{
};

TEST_P(Windows1251Letters, DecodeAndEncodeAgree)
{
    // The byte and the character must map to each other both ways: decoding the byte gives the
    // character and encoding the character gives the byte.
    const QByteArray byte(1, static_cast<char>(GetParam().byte));
    const QString text(QChar(GetParam().unit));
    EXPECT_EQ(DecodeWindows1251(byte), text);
    EXPECT_EQ(Hex(EncodeWindows1251(text)), Hex(byte));
}

// The positions cover both ends of ASCII, both ends of the two Cyrillic letter runs, Ё and ё,
// which lie outside those runs, and several punctuation and other letters placed around the code
// page.
INSTANTIATE_TEST_SUITE_P(TextCodecKnownPositions, Windows1251Letters,
                         ::testing::Values(CodePageCase{0x00, u'\0'}, CodePageCase{0x41, u'A'},
                                           CodePageCase{0x7F, u'\x7F'}, CodePageCase{0xC0, u'А'},
                                           CodePageCase{0xDF, u'Я'}, CodePageCase{0xE0, u'а'},
                                           CodePageCase{0xFF, u'я'}, CodePageCase{0xA8, u'Ё'},
                                           CodePageCase{0xB8, u'ё'}, CodePageCase{0xB9, u'№'},
                                           CodePageCase{0x88, u'€'}, CodePageCase{0x96, u'–'},
                                           CodePageCase{0xAB, u'«'}, CodePageCase{0xBB, u'»'},
                                           CodePageCase{0xA0, u'\u00A0'}, CodePageCase{0xB2, u'І'},
                                           CodePageCase{0xA1, u'Ў'}, CodePageCase{0x80, u'Ђ'}));

TEST(TextCodecWindows1251, EveryByteDecodesToADistinctCharacterAndBack)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    const QString text = DecodeWindows1251(all);
    // One character per byte: with 256 bytes in, both the size and each index line up with the
    // byte value.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Hex(EncodeWindows1251(text)), Hex(all));
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_NE(text.at(byte), QChar::ReplacementCharacter) << "byte " << byte;
}

TEST(TextCodecWindows1251, TheUndefinedByteSurvivesARoundTrip)
{
    // 0x98 has no character in the code page; it must not turn into something that writes back
    // differently.
    const QByteArray bytes = Bytes({0x98});
    EXPECT_EQ(Hex(EncodeWindows1251(DecodeWindows1251(bytes))), Hex(bytes));
}

struct Unencodable
{
    const char* name;
    QString text;
    QByteArray bytes;
};

void PrintTo(const Unencodable& c, std::ostream* os)
{
    *os << c.name;
}

class Windows1251Unencodable : public ::testing::TestWithParam<Unencodable>
{
};

TEST_P(Windows1251Unencodable, BecomesAQuestionMark)
{
    // Each character the code page lacks is written as a single "?", whether it is one code unit
    // or a surrogate pair.
    EXPECT_EQ(Hex(EncodeWindows1251(GetParam().text)), Hex(GetParam().bytes));
}

// A lone surrogate half, high or low, also gives one "?", and the code point U+0098 encodes to the
// byte 0x98, which is what lets the undefined byte come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    TextCodecUnencodable, Windows1251Unencodable,
    ::testing::Values(Unencodable{"LatinAccent", u"é"_s, "?"}, Unencodable{"Chinese", u"лес中"_s, "\xEB\xE5\xF1?"},
                      Unencodable{"SurrogatePairIsOneCharacter", u"a\U0001F332b"_s, "a?b"},
                      Unencodable{"LoneHighSurrogate", QString(QChar(0xD800)) + u'x', "?x"},
                      Unencodable{"LoneLowSurrogate", QString(QChar(0xDC00)), "?"},
                      Unencodable{"ReplacementCharacter", QString(QChar::ReplacementCharacter), "?"},
                      Unencodable{"UndefinedByteItself", QString(QChar(0x98)), "\x98"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- Byte-order marks ----

struct DecodeCase
{
    const char* name;
    QByteArray bytes;
    QString text;
    TextEncoding encoding;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecodeByMark : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeByMark, PicksTheEncodingAndDropsTheMark)
{
    // DecodeText decides by the mark alone, so the unmarked cases here all report Windows-1251.
    const auto decoded = DecodeText(GetParam().bytes);
    EXPECT_EQ(decoded.text, GetParam().text);
    EXPECT_EQ(decoded.encoding, GetParam().encoding);
}

// Only one mark is removed, so a second UTF-8 mark stays in the text as U+FEFF. Two bytes of the
// three-byte UTF-8 mark are not a mark. A UTF-16 text with an odd final byte loses that byte.
INSTANTIATE_TEST_SUITE_P(
    TextCodecMarks, DecodeByMark,
    ::testing::Values(
        DecodeCase{"Empty", {}, {}, TextEncoding::Windows1251},
        DecodeCase{"NoMarkIsWindows1251", "[\xD1\xEE\xF1\xED\xE0]", u"[Сосна]"_s, TextEncoding::Windows1251},
        DecodeCase{"Utf8", "\xEF\xBB\xBF\xD0\xA1\xD0\xBE\xD1\x81\xD0\xBD\xD0\xB0", u"Сосна"_s, TextEncoding::Utf8},
        DecodeCase{"Utf8MarkOnly", "\xEF\xBB\xBF", {}, TextEncoding::Utf8},
        DecodeCase{"Utf8SecondMarkIsText", "\xEF\xBB\xBF\xEF\xBB\xBFx", u"\uFEFFx"_s, TextEncoding::Utf8},
        DecodeCase{"TruncatedUtf8MarkIsWindows1251", "\xEF\xBB", u"п»"_s, TextEncoding::Windows1251},
        DecodeCase{"Utf16LE", Bytes({0xFF, 0xFE, 0x21, 0x04, 0x3E, 0x04, 0x0D, 0x00}), u"Со\r"_s,
                   TextEncoding::Utf16LE},
        DecodeCase{"Utf16BE", Bytes({0xFE, 0xFF, 0x04, 0x21, 0x04, 0x3E, 0x00, 0x0A}), u"Со\n"_s,
                   TextEncoding::Utf16BE},
        DecodeCase{"Utf16LEOddLastByteDropped", Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), u"A"_s,
                   TextEncoding::Utf16LE},
        DecodeCase{"Utf16BEOddLastByteDropped", Bytes({0xFE, 0xFF, 0x00}), {}, TextEncoding::Utf16BE},
        DecodeCase{"Utf16LESurrogatePair", Bytes({0xFF, 0xFE, 0x3C, 0xD8, 0x32, 0xDF}), u"\U0001F332"_s,
                   TextEncoding::Utf16LE}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- Files written by hand ----

class DecodeHandWritten : public ::testing::TestWithParam<DecodeCase>
{
};

// A file without a mark is UTF-8 when its bytes are valid UTF-8 beyond plain ASCII, as a Linux
// editor writes it; else Windows-1251 as before. A mark decides as it always does.
TEST_P(DecodeHandWritten, TakesUnmarkedUtf8AsUtf8)
{
    // Unlike DecodeText, DecodeTextFile also looks at the bytes of an unmarked file before it
    // chooses an encoding.
    const auto decoded = DecodeTextFile(GetParam().bytes);
    EXPECT_EQ(decoded.text, GetParam().text);
    EXPECT_EQ(decoded.encoding, GetParam().encoding);
}

// Plain ASCII stays Windows-1251, because valid UTF-8 counts only beyond ASCII, and a UTF-8
// sequence cut off at the end is not valid, so that file falls back as a whole.
INSTANTIATE_TEST_SUITE_P(
    TextCodecHandWritten, DecodeHandWritten,
    ::testing::Values(
        DecodeCase{"Empty", {}, {}, TextEncoding::Windows1251},
        DecodeCase{"Ascii", "[Options]\r\nTaxes=Taxes2026.txt\r\n", u"[Options]\r\nTaxes=Taxes2026.txt\r\n"_s,
                   TextEncoding::Windows1251},
        DecodeCase{"Windows1251", "Taxes=\xD2\xE0\xEA\xF1\xFB 2026", u"Taxes=Таксы 2026"_s, TextEncoding::Windows1251},
        // Two letters that happen to make one UTF-8 character stay Windows-1251 with a third.
        DecodeCase{"Windows1251ThatStartsLikeUtf8", "\xD0\xB8\xEA", u"Рёк"_s, TextEncoding::Windows1251},
        DecodeCase{"UnmarkedUtf8", "Taxes=\xD0\xA2\xD0\xB0\xD0\xBA\xD1\x81\xD1\x8B 2026", u"Taxes=Таксы 2026"_s,
                   TextEncoding::Utf8},
        DecodeCase{"CutUtf8IsWindows1251", "\xD0\xA2\xD0", u"РўР"_s, TextEncoding::Windows1251},
        DecodeCase{"MarkedUtf8", "\xEF\xBB\xBF\xD0\xA1", u"С"_s, TextEncoding::Utf8}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A file written in Windows-1251 reads back as the text written: text whose Windows-1251 bytes
// would be taken for UTF-8 (letters of a UTF-8 text once read as Windows-1251) goes out in UTF-8
// with its mark; any other keeps its encoding, byte for byte.
TEST(TextCodecHandWritten, AWrittenFileReadsBackAsTheTextWritten)
{
    // The list mixes plain Windows-1251 text, ASCII text and texts of the kind the comment above
    // describes, so both outcomes of the rule are checked.
    for (const QString& text : {u"[Options]\r\nTaxes=Таксы 2026\r\n"_s, u"Taxes=РўР°РєСЃС‹ 2026"_s, u"ascii only"_s,
                                u"Лё"_s}) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray bytes = stumpex::EncodeTextFile(text, TextEncoding::Windows1251);
        EXPECT_EQ(DecodeTextFile(bytes).text, text);
        // Exact Windows-1251 bytes are demanded only when those bytes would themselves read back
        // as Windows-1251; for the other texts only the read-back text is checked.
        if (DecodeTextFile(EncodeWindows1251(text)).encoding == TextEncoding::Windows1251) {
            EXPECT_EQ(bytes, EncodeWindows1251(text));
        }
    }
}

// ---- Whole files, byte for byte ----

struct FileCase
{
    const char* name;
    QByteArray bytes;
    TextEncoding encoding;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileRoundTrip : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(FileRoundTrip, DecodingAndEncodingGivesTheSameBytes)
{
    // The decoded encoding is fed back into EncodeText, so the mark the decoder removed must be
    // the one the encoder adds.
    const auto decoded = DecodeText(GetParam().bytes);
    EXPECT_EQ(decoded.encoding, GetParam().encoding);
    EXPECT_EQ(Hex(EncodeText(decoded.text, decoded.encoding)), Hex(GetParam().bytes));
}

// Each UTF-16 code unit goes out as two bytes after the mark, with no check on surrogates, so a
// lone surrogate can be put into a file. For example 'С', U+0421, gives 0x21 0x04 in little-endian
// order.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? Bytes({0xFE, 0xFF}) : Bytes({0xFF, 0xFE});
    for (const QChar ch : text) {
        const char high = static_cast<char>(ch.unicode() >> 8);
        const char low = static_cast<char>(ch.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// The sample has CRLF line ends, Cyrillic letters with ё, Ё and №, guillemets, a character outside
// the Basic Multilingual Plane, the euro sign and a closing empty line.
const QString SampleText = u"[CUSTOMERS]\r\nN0=ООО «Лесхоз» №1 ёЁ\r\nN1=Tree \U0001F332 €\r\n\r\n"_s;

// The Windows-1251 case holds the undefined byte 0x98, an embedded NUL and 0xFF, and it needs Raw
// to keep the NUL.
INSTANTIATE_TEST_SUITE_P(
    TextCodecFiles, FileRoundTrip,
    ::testing::Values(
        FileCase{"Utf8WithMark", QByteArray("\xEF\xBB\xBF") + SampleText.toUtf8(), TextEncoding::Utf8},
        FileCase{"Utf16LEWithMark", Utf16(SampleText, false), TextEncoding::Utf16LE},
        FileCase{"Utf16BEWithMark", Utf16(SampleText, true), TextEncoding::Utf16BE},
        FileCase{"Utf16LELoneSurrogate", Utf16(QString(QChar(0xDC01)) + u"a"_s, false), TextEncoding::Utf16LE},
        FileCase{"Windows1251Cyrillic",
                 Raw("[PERSONS]\r\nN0=\xC8\xE2\xE0\xED\xEE\xE2 \xB8\xA8 \xB9\r\n\x98\x88\x00\xFF\r\n"),
                 TextEncoding::Windows1251}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TextCodecEncodeText, UnicodeEncodingsGetTheirMarkAndWindows1251None)
{
    // Each Unicode encoding puts its mark before the text, while Windows-1251 output starts
    // directly with the text.
    EXPECT_EQ(Hex(EncodeText(u"Ё", TextEncoding::Utf8)), Hex(Bytes({0xEF, 0xBB, 0xBF, 0xD0, 0x81})));
    EXPECT_EQ(Hex(EncodeText(u"Ё", TextEncoding::Utf16LE)), Hex(Bytes({0xFF, 0xFE, 0x01, 0x04})));
    EXPECT_EQ(Hex(EncodeText(u"Ё", TextEncoding::Utf16BE)), Hex(Bytes({0xFE, 0xFF, 0x04, 0x01})));
    EXPECT_EQ(Hex(EncodeText(u"Ё", TextEncoding::Windows1251)), Hex(Bytes({0xA8})));
    // The mark is written even for empty text.
    EXPECT_EQ(Hex(EncodeText(u"", TextEncoding::Utf16LE)), Hex(Bytes({0xFF, 0xFE})));
}

TEST(TextCodecEncodeText, Windows1251TextWithUnencodableCharactersIsWrittenWithQuestionMarks)
{
    // The pair and the é each become one "?", and the space between them is kept.
    EXPECT_EQ(Hex(EncodeText(u"N0=Ель\U0001F332 é", TextEncoding::Windows1251)), Hex("N0=\xC5\xEB\xFC? ?"));
}

} // namespace

// UTF-8 appended without a string of its own is what QString::toUtf8 gives, odd surrogates
// included (each a "?"), and a reused string decodes Windows-1251 as a new one does.
TEST(TextCodecUtf8, AppendedBytesAreThoseOfToUtf8)
{
    // The two halves of U+1F332, the pair that the UTF-16 surrogate case above spells out in
    // bytes.
    const QChar high(0xD83C);
    const QChar low(0xDF32);
    // The cases cover empty text, ASCII, Cyrillic, three-byte symbols, a whole pair, lone halves
    // at the end and at the start, halves out of order, NUL, and the code points at the edges of
    // the one-, two- and three-byte UTF-8 lengths.
    const QString cases[] = {
        QString(),
        u"latin ascii ~"_s,
        u"Кириллица ёЁ №"_s,
        u"€ — „“ ™ ₽"_s,
        QString(high) + low + u" пара"_s,
        u"конец "_s + high,
        QString(low) + u" начало"_s,
        QString(high) + high + low + low,
        QString(QChar(0x7FF)) + QChar(0x800) + QChar(0xFFFF) + QChar(0x80) + QChar(0x7F) + QChar(0),
    };
    for (const QString& text : cases) {
        // The prefix checks that AppendUtf8 adds to the bytes already there and does not replace
        // them.
        QByteArray bytes("prefix:");
        stumpex::AppendUtf8(bytes, text);
        EXPECT_EQ(bytes, "prefix:" + text.toUtf8()) << text.size() << " characters";
    }
}

TEST(TextCodecWindows1251, DecodingIntoAReusedStringGivesTheSameText)
{
    // The target starts with longer text, so any stale tail left after a shorter decode would
    // show.
    QString into = u"a longer text that was there before"_s;
    // The inputs include empty bytes and, through the explicit length 4, an embedded NUL together
    // with the undefined byte 0x98.
    for (const QByteArray& bytes : {QByteArray("\xcb\xe5\xf1"), QByteArray(), QByteArray("\x98\xff\x00\x41", 4)}) {
        stumpex::DecodeWindows1251(bytes, into);
        EXPECT_EQ(into, DecodeWindows1251(bytes));
    }
}

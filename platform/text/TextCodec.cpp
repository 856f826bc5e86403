#include "platform/text/TextCodec.h"

#include <QStringDecoder>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <utility>

namespace stumpex {

namespace {

constexpr char Utf8Bom[] = {'\xEF', '\xBB', '\xBF'};
constexpr char Utf16LEBom[] = {'\xFF', '\xFE'};
constexpr char Utf16BEBom[] = {'\xFE', '\xFF'};

// Windows-1251 both ways. The table is taken once from Qt's own converter rather than typed in,
// so there is a single source for the code page. Every byte decodes to a character of its own:
// the converter maps the one undefined byte (0x98) to the control character of the same number,
// and should a converter leave any byte without a character, we do the same, so that every file
// reads and writes back byte for byte.
class Windows1251Table
{
public:
    Windows1251Table()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const char raw = static_cast<char>(byte);
            QStringDecoder decoder("windows-1251", QStringDecoder::Flag::Stateless);
            const QString decoded = decoder.isValid() ? decoder.decode(QByteArrayView(&raw, 1)) : QString();
            char16_t unit = static_cast<char16_t>(byte);
            if (decoded.size() == 1 && decoded.front() != QChar::ReplacementCharacter)
                unit = decoded.front().unicode();
            FDecode[byte] = unit;
        }
        if (!QStringDecoder("windows-1251").isValid())
            qWarning("The Windows-1251 converter is missing; Cyrillic text will not be read correctly.");

        for (int byte = 0; byte < 256; ++byte)
            FEncode[byte] = {FDecode[byte], static_cast<unsigned char>(byte)};
        FAsciiIsItself = true;
        for (int byte = 0; byte < 0x80; ++byte)
            FAsciiIsItself = FAsciiIsItself && FDecode[byte] == byte;
        // A stable sort keeps the lowest byte first should two bytes ever decode alike.
        std::stable_sort(FEncode.begin(), FEncode.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    char16_t Decode(unsigned char byte) const { return FDecode[byte]; }

    // The byte for a UTF-16 code unit, or '?' when the code page has none.
    char Encode(char16_t unit) const
    {
        const auto found = Find(unit);
        if (found == FEncode.end())
            return '?';
        return static_cast<char>(found->second);
    }

    bool Holds(char16_t unit) const { return Find(unit) != FEncode.end(); }
    // True when the bytes below 0x80 are the ASCII characters of the same number, as in every
    // Windows-1251 converter: those characters are then their own bytes, with no search.
    bool AsciiIsItself() const { return FAsciiIsItself; }

private:
    using Entry = std::pair<char16_t, unsigned char>;

    std::array<Entry, 256>::const_iterator Find(char16_t unit) const
    {
        const auto found = std::lower_bound(FEncode.begin(), FEncode.end(), unit,
                                            [](const auto& entry, char16_t u) { return entry.first < u; });
        return found != FEncode.end() && found->first == unit ? found : FEncode.end();
    }

    std::array<char16_t, 256> FDecode{};
    std::array<std::pair<char16_t, unsigned char>, 256> FEncode{};
    bool FAsciiIsItself = false;
};

const Windows1251Table& Table()
{
    static const Windows1251Table table;
    return table;
}

bool StartsWith(QByteArrayView bytes, QByteArrayView prefix)
{
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

// UTF-16 is decoded by hand: every whole pair of bytes is one code unit, unpaired surrogates
// are kept as they are (so the text writes back unchanged), and an odd last byte is dropped.
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype count = bytes.size() / 2;
    QString text(count, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < count; ++i) {
        const unsigned first = in[2 * i];
        const unsigned second = in[2 * i + 1];
        out[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

QByteArray EncodeUtf16(QStringView text, bool bigEndian)
{
    QByteArray bytes;
    bytes.reserve(2 + 2 * text.size());
    bytes.append(bigEndian ? QByteArrayView(Utf16BEBom, 2) : QByteArrayView(Utf16LEBom, 2));
    for (const QChar ch : text) {
        const char high = static_cast<char>(ch.unicode() >> 8);
        const char low = static_cast<char>(ch.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

} // namespace

DecodedText DecodeText(QByteArrayView bytes)
{
    if (StartsWith(bytes, QByteArrayView(Utf8Bom, 3))) {
        // The mark is taken off here; a second mark right after it is text and stays.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return {decoder.decode(bytes.sliced(3)), TextEncoding::Utf8};
    }
    if (StartsWith(bytes, QByteArrayView(Utf16LEBom, 2)))
        return {DecodeUtf16(bytes.sliced(2), false), TextEncoding::Utf16LE};
    if (StartsWith(bytes, QByteArrayView(Utf16BEBom, 2)))
        return {DecodeUtf16(bytes.sliced(2), true), TextEncoding::Utf16BE};
    return {DecodeWindows1251(bytes), TextEncoding::Windows1251};
}

DecodedText DecodeTextFile(QByteArrayView bytes)
{
    DecodedText decoded = DecodeText(bytes);
    if (decoded.encoding != TextEncoding::Windows1251)
        return decoded;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) == 0; });
    if (ascii)
        return decoded;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return decoded;
    return {std::move(text), TextEncoding::Utf8};
}

QByteArray EncodeTextFile(QStringView text, TextEncoding encoding)
{
    QByteArray bytes = EncodeText(text, encoding);
    if (encoding == TextEncoding::Windows1251 && DecodeTextFile(bytes).encoding != TextEncoding::Windows1251)
        return EncodeText(text, TextEncoding::Utf8);
    return bytes;
}

QByteArray EncodeText(QStringView text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: {
        QByteArray bytes(Utf8Bom, 3);
        bytes.append(text.toUtf8());
        return bytes;
    }
    case TextEncoding::Utf16LE:
        return EncodeUtf16(text, false);
    case TextEncoding::Utf16BE:
        return EncodeUtf16(text, true);
    case TextEncoding::Windows1251:
        break;
    }
    return EncodeWindows1251(text);
}

void AppendUtf8(QByteArray& out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + 3 * text.size());
    auto* to = reinterpret_cast<unsigned char*>(out.data() + at);
    const char16_t* from = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char32_t unit = from[i];
        if (unit < 0x80) {
            *to++ = static_cast<unsigned char>(unit);
        } else if (unit < 0x800) {
            *to++ = static_cast<unsigned char>(0xC0 | unit >> 6);
            *to++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            *to++ = static_cast<unsigned char>(0xE0 | unit >> 12);
            *to++ = static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3F));
            *to++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        } else if (unit < 0xDC00 && i + 1 < size && from[i + 1] >= 0xDC00 && from[i + 1] <= 0xDFFF) {
            // A pair: four bytes where the pair's two units had room for six.
            const char32_t code = 0x10000 + ((unit - 0xD800) << 10) + (from[++i] - 0xDC00);
            *to++ = static_cast<unsigned char>(0xF0 | code >> 18);
            *to++ = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
            *to++ = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
            *to++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
        } else {
            *to++ = '?';
        }
    }
    out.resize(reinterpret_cast<char*>(to) - out.data());
}

QString DecodeWindows1251(QByteArrayView bytes)
{
    const Windows1251Table& table = Table();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = table.Decode(static_cast<unsigned char>(bytes[i]));
    return text;
}

void DecodeWindows1251(QByteArrayView bytes, QString& into)
{
    // Called for every text of a file being read: the table is looked up once, not at each call.
    static const Windows1251Table& table = Table();
    // A string used again for texts of one length, as the fields of a file's records often are,
    // keeps its room as it is.
    if (into.size() != bytes.size())
        into.resize(bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(into.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = table.Decode(static_cast<unsigned char>(bytes[i]));
}

bool Windows1251Holds(QChar ch)
{
    return Table().Holds(ch.unicode());
}

QByteArray EncodeWindows1251(QStringView text)
{
    const Windows1251Table& table = Table();
    const bool asciiIsItself = table.AsciiIsItself();
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    qsizetype written = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80 && asciiIsItself) {
            out[written++] = static_cast<char>(unit);
            continue;
        }
        // One character outside the code page is one '?', even when it takes two code units.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            out[written++] = '?';
            ++i;
            continue;
        }
        out[written++] = table.Encode(unit);
    }
    bytes.truncate(written);
    return bytes;
}

} // namespace stumpex

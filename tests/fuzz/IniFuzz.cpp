// Feeds arbitrary bytes to the text decoder and the ini-style reader and writer. Besides the
// sanitizers' own findings it stops on any round trip that does not come back the same: bytes
// through the decoder and encoder, a document through its text, and a single-key write.
#include "FuzzCheck.h"
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "platform/text/TextCodec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

bool SameSections(const IniDocument& a, const IniDocument& b)
{
    const auto& x = a.Sections();
    const auto& y = b.Sections();
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].name != y[i].name || x[i].lines != y[i].lines)
            return false;
    }
    return true;
}

void CheckBytesRoundTrip(QByteArrayView bytes, const DecodedText& decoded)
{
    const QByteArray encoded = EncodeText(decoded.text, decoded.encoding);
    switch (decoded.encoding) {
    case TextEncoding::Windows1251:
        Check(encoded == bytes);
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        // An odd last byte is not part of the text.
        Check(encoded == bytes.first(bytes.size() - bytes.size() % 2));
        break;
    case TextEncoding::Utf8:
        // Damaged sequences were replaced on reading; the text itself must come back.
        Check(DecodeText(encoded).text == decoded.text);
        break;
    }
}

// Text and the document read from it again must be the same document, in memory and in bytes.
void CheckDocumentRoundTrip(const IniDocument& document)
{
    const QString text = document.ToText();
    IniDocument again;
    again.Parse(text);
    Check(SameSections(document, again));
    Check(again.ToText() == text);

    const DecodedText reread = DecodeText(EncodeText(text, document.Encoding()));
    Check(reread.encoding == document.Encoding() || text.isEmpty());
    IniDocument fromBytes;
    fromBytes.Parse(reread.text);
    Check(SameSections(document, fromBytes));
}

void QueryDocument(const IniDocument& document)
{
    (void)document.ReadString(u"Options", u"Taxes", u"Taxes.txt"_s);
    (void)document.SectionLines(u"CUSTOMERS");
    if (document.Sections().empty())
        return;
    const IniDocument::Section& first = document.Sections().front();
    Check(document.SectionExists(first.name));
    Check(document.SectionLines(first.name) == first.lines);
    if (!first.lines.isEmpty()) {
        const QString& line = first.lines.front();
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0)
            Check(document.Value(first.name, QStringView(line).first(equals)) == line.sliced(equals + 1));
        else
            (void)document.Value(first.name, line);
    }
}

// A single-key write on a real file, for a small share of the inputs: file work is slow.
void CheckKeyFile(QByteArrayView bytes, const IniDocument& before)
{
    const QString path = QDir::tempPath() + u"/stumpex-ini-fuzz-"_s +
                         QString::number(QCoreApplication::applicationPid()) + u".ini"_s;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.toByteArray()) != bytes.size())
            return;
    }
    try {
        IniKeyFile keys(path);
        keys.WriteInteger(u"FormMain", u"Left", -17);
        Check(keys.ReadInteger(u"FormMain", u"Left", 0) == -17);
        // Every section other than the one written reads as before.
        IniDocument after;
        after.LoadFromFile(path);
        Check(after.Encoding() == before.Encoding() || before.Sections().empty());
        std::size_t unchanged = 0;
        for (const auto& section : after.Sections()) {
            if (section.name.compare(u"FormMain", Qt::CaseInsensitive) != 0)
                ++unchanged;
        }
        std::size_t expected = 0;
        for (const auto& section : before.Sections()) {
            if (section.name.compare(u"FormMain", Qt::CaseInsensitive) != 0)
                ++expected;
        }
        Check(unchanged == expected);
    } catch (const Error&) {
        // Only a temporary folder that can't be written gets here; that is not the code's fault.
    }
    QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DecodedText marked = DecodeText(bytes);
    CheckBytesRoundTrip(bytes, marked);
    // Settings files are read as a person may have written them: unmarked UTF-8 is UTF-8. It can
    // only differ from reading by the mark there, and then it reads the text UTF-8 holds.
    const DecodedText decoded = DecodeTextFile(bytes);
    CheckBytesRoundTrip(bytes, decoded);
    Check(decoded.encoding == marked.encoding ||
          (marked.encoding == TextEncoding::Windows1251 && decoded.encoding == TextEncoding::Utf8 &&
           decoded.text == QString::fromUtf8(bytes)));

    IniDocument document;
    document.Parse(decoded.text);
    document.SetEncoding(decoded.encoding);
    QueryDocument(document);
    CheckDocumentRoundTrip(document);

    // Changes keep the document writable and readable the same way.
    IniDocument changed = document;
    QString value = decoded.text.left(64);
    if (!value.isEmpty() && value.back().isHighSurrogate())
        value.chop(1); // half a character could not be written in UTF-8 at all
    changed.WriteString(u"Options", u"Taxes", value);
    Check(changed.Value(u"Options", u"Taxes").has_value());
    if (!document.Sections().empty()) {
        const QString name = document.Sections().back().name;
        changed.EraseSection(name);
        Check(!changed.SectionExists(name));
        changed.WriteString(name, u"N0", value);
        Check(changed.Sections().back().name == name);
    }
    CheckDocumentRoundTrip(changed);

    static unsigned calls = 0;
    if (calls++ % 200 == 0)
        CheckKeyFile(bytes, document);
    return 0;
}

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace stumpex {

// The encodings our text files come in. A file without a byte-order mark is in the Windows
// code page 1251, which stands for the system's 8-bit code page everywhere in this program.
enum class TextEncoding { Windows1251, Utf8, Utf16LE, Utf16BE };

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Windows1251;
};

// Looks at the byte-order mark (UTF-8, UTF-16 LE or BE) and decodes accordingly; without a mark
// the bytes are Windows-1251. The mark itself is not part of the text.
DecodedText DecodeText(QByteArrayView bytes);
// The same for a file a person may have written by hand: bytes without a mark that are valid
// UTF-8 and not plain ASCII are UTF-8, as a Linux editor writes them (Russian text in Windows-1251
// is practically never valid UTF-8); the encoding says so, and the file is written back in UTF-8,
// with its mark.
DecodedText DecodeTextFile(QByteArrayView bytes);

// Encodes text in the given encoding; the Unicode encodings get their byte-order mark.
QByteArray EncodeText(QStringView text, TextEncoding encoding);
// The same for a file read with DecodeTextFile: Windows-1251 bytes that would read back as UTF-8
// (all their letters being of a UTF-8 text once taken for Windows-1251) are written in UTF-8 with
// its mark instead, so that the file reads back as the text written.
QByteArray EncodeTextFile(QStringView text, TextEncoding encoding);

// UTF-8 appended to bytes, the same bytes QString::toUtf8 gives (a surrogate without its pair
// becomes "?"), without a string made for each text.
void AppendUtf8(QByteArray& out, QStringView text);

// Windows-1251 in both directions. Characters the code page cannot hold become "?".
QString DecodeWindows1251(QByteArrayView bytes);
// The same into a string whose room is reused, for a reader that decodes many short texts.
void DecodeWindows1251(QByteArrayView bytes, QString& into);
QByteArray EncodeWindows1251(QStringView text);
// Whether Windows-1251 has the character (a half of a surrogate pair never is).
bool Windows1251Holds(QChar ch);

} // namespace stumpex

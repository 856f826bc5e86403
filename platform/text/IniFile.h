#pragma once

#include "platform/text/TextCodec.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace stumpex {

// The line syntax shared by the settings file, the rate tables and the rate-class register:
//  - every line is trimmed of blanks and control characters; empty lines and lines starting
//    with ';' are skipped;
//  - "[name]" opens a section (name trimmed); lines before the first section are skipped;
//  - inside a section "key=value" is an entry, key and value trimmed; a line without '=' is kept
//    as it stands but never matches a key;
//  - section names and keys compare without regard to letter case; the first occurrence counts.
//
// IniDocument holds a whole file in memory. Saving writes every section as its "[name]" line,
// its lines and one empty line, so comments and blank lines do not survive a rewrite; the file
// keeps the encoding it was read in (a new file is Windows-1251 without a byte-order mark).
class IniDocument
{
public:
    struct Section
    {
        QString name;
        QStringList lines; // "key=value", or the whole line where it has no '='
    };

    IniDocument() = default;

    // Replaces the content by the parsed text.
    void Parse(QStringView text);
    // Reads a whole file. A missing file or a folder gives an empty document, not an error;
    // a file that exists but can't be read throws Error naming the file.
    void LoadFromFile(const QString& fileName);
    // Writes the whole document in its encoding through a safe save (the old file stays whole
    // until the new one is complete). Throws Error naming the file when it can't be written.
    void SaveToFile(const QString& fileName) const;
    QString ToText() const;

    TextEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TextEncoding encoding) { FEncoding = encoding; }

    const std::vector<Section>& Sections() const { return FSections; }
    bool SectionExists(QStringView section) const;
    // The lines of the first section of that name, in file order; empty when there is none.
    QStringList SectionLines(QStringView section) const;

    // The value of the first entry of that key in the first section of that name.
    std::optional<QString> Value(QStringView section, QStringView key) const;
    QString ReadString(QStringView section, QStringView key, const QString& defaultValue = {}) const;

    // Replaces the value of an existing entry, or appends the entry to the section, or appends
    // a new section at the end. Names and values are trimmed as a reading would trim them, and a
    // line break inside them is written as a blank, so that one entry always stays one line.
    void WriteString(QStringView section, QStringView key, const QString& value);
    // Removes every section of that name.
    void EraseSection(QStringView section);

private:
    Section* FindSection(QStringView section);
    const Section* FindSection(QStringView section) const;

    std::vector<Section> FSections;
    TextEncoding FEncoding = TextEncoding::Windows1251;
};

// Single keys read and written straight in the file, as the window placement and grid
// layouts need them: every call reads the file afresh; a write changes only the line of its
// key (or adds the key to its section, or the section at the end) and keeps every other line,
// comments included, and the file's encoding.
class IniKeyFile
{
public:
    explicit IniKeyFile(QString fileName) : FFileName(std::move(fileName)) {}

    const QString& FileName() const { return FFileName; }

    std::optional<QString> Read(QStringView section, QStringView key) const;
    QString ReadString(QStringView section, QStringView key, const QString& defaultValue = {}) const;
    // A value that can't be read as a decimal integer counts as absent.
    int ReadInteger(QStringView section, QStringView key, int defaultValue) const;
    // Any non-zero integer is true.
    bool ReadBool(QStringView section, QStringView key, bool defaultValue) const;

    // Throw Error naming the file when it can't be written.
    void WriteString(QStringView section, QStringView key, const QString& value);
    // Many keys of one section in one reading and one write of the file (key, value in order),
    // leaving the file as the same keys written one at a time would, or unchanged on an error.
    void WriteStrings(QStringView section, const std::vector<std::pair<QString, QString>>& entries);
    void WriteInteger(QStringView section, QStringView key, int value);
    void WriteBool(QStringView section, QStringView key, bool value);

private:
    QString FFileName;
};

// Holds one settings file in memory while many readers and writers take their turn at it, as at
// the start and the end of the program: the file is read once, every IniDocument and IniKeyFile
// of that file reads and writes the copy in memory, and Commit writes the file once, if anything
// changed. The copy is decoded and parsed once for all the readers that follow one another
// (a window's placement, a grid's columns, the lists); a write makes the next reader take the
// bytes as written, as it would from the disk. A file that can't be read (a folder in its place
// included) is reported to the first reader only (its Error); later readers see no file, and the
// file is never written, so the settings it holds are not lost. One batch at a time; writes not
// committed are dropped when the batch goes.
class IniFileBatch
{
public:
    explicit IniFileBatch(const QString& fileName);
    ~IniFileBatch();
    IniFileBatch(const IniFileBatch&) = delete;
    IniFileBatch& operator=(const IniFileBatch&) = delete;

    // Throws Error naming the file when it can't be written.
    void Commit();
    // True once a read found the file unreadable.
    bool Unreadable() const { return FUnreadable; }

    // For the readers and writers of the file.
    bool Covers(const QString& fileName) const;
    std::optional<QByteArray> Read();
    void Write(const QByteArray& bytes);
    // The copy decoded, and decoded and parsed: null when there is no file (Read's Error first).
    const DecodedText* Text();
    const IniDocument* Document();

private:
    QString FFileName;
    QString FKey;
    std::optional<QByteArray> FBytes;
    // Made from FBytes when first asked for, until the next write.
    std::optional<DecodedText> FText;
    std::optional<IniDocument> FDocument;
    bool FRead = false;
    bool FUnreadable = false;
    bool FChanged = false;
};

// One line of an ini-style text as the readers above take it, for a reader that must say where a
// line stands (the check of a rate table): its number counted from 1 at CR LF, LF or CR alike,
// and what it is. Empty and comment lines are not visited.
enum class IniLineKind { Section, Line };
struct IniTextLine
{
    qsizetype Number = 0;
    IniLineKind Kind = IniLineKind::Line;
    // A section's name, trimmed; or the line as a section keeps it ("key=value" with both parts
    // trimmed, or the whole trimmed line where it has no '='), wherever it stands.
    QString Text;
};
void ForEachIniLine(QStringView text, const std::function<void(const IniTextLine&)>& visit);

// Trims blanks and control characters (everything up to and including U+0020) at both ends.
QString TrimControls(QStringView text);

// The parts of a section line as SectionLines gives it: the name before its first '=' and the
// value after it, trimmed; both empty for a line without '='.
QString IniLineName(QStringView line);
QString IniLineValue(QStringView line);

} // namespace stumpex

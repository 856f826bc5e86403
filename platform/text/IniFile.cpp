#include "platform/text/IniFile.h"

#include "platform/values/Error.h"
#include "platform/text/FileBytes.h"
#include "platform/text/FileWrite.h"
#include "platform/text/NumberFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <deque>
#include <utility>

namespace stumpex {

namespace {

// Settings files, rate tables and the register are a few kilobytes; anything this large is
// not one of them, and reading it whole would only exhaust memory.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

const QString CrLf = QStringLiteral("\r\n");

// One line of a text, with the line end that followed it (empty for a last line without one).
struct TextLine
{
    QStringView content;
    QStringView end;
};

// TrimControls without a copy, for walks that only compare.
QStringView TrimmedView(QStringView text)
{
    const char16_t* units = text.utf16();
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && units[begin] <= 0x20)
        ++begin;
    while (end > begin && units[end - 1] <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}

// Visits the lines of a text, split at CR LF, LF and CR alike: files come from Windows, from Linux
// and from old editors. The line ends are found by Qt's search, a pass over the text for each kind.
template <typename Visit> void ForEachTextLine(QStringView text, Visit&& visit)
{
    qsizetype start = 0;
    qsizetype nextLf = text.indexOf(u'\n');
    qsizetype nextCr = text.indexOf(u'\r');
    while (start < text.size()) {
        if (nextLf >= 0 && nextLf < start)
            nextLf = text.indexOf(u'\n', start);
        if (nextCr >= 0 && nextCr < start)
            nextCr = text.indexOf(u'\r', start);
        const qsizetype i = nextLf < 0 ? nextCr : nextCr < 0 ? nextLf : std::min(nextLf, nextCr);
        if (i < 0) {
            visit(TextLine{text.sliced(start), {}});
            return;
        }
        const qsizetype endSize = (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        visit(TextLine{text.sliced(start, i - start), text.sliced(i, endSize)});
        start = i + endSize;
    }
}

std::vector<TextLine> SplitLines(QStringView text)
{
    std::vector<TextLine> lines;
    ForEachTextLine(text, [&lines](const TextLine& line) { lines.push_back(line); });
    return lines;
}

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What one trimmed line of an ini-style file is.
enum class LineKind { Skipped, Section, Line };

LineKind Classify(QStringView trimmed)
{
    if (trimmed.isEmpty() || trimmed.front() == u';')
        return LineKind::Skipped;
    if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']')
        return LineKind::Section;
    return LineKind::Line;
}

QString SectionName(QStringView trimmed)
{
    return TrimmedView(trimmed.sliced(1, trimmed.size() - 2)).toString();
}

// The stored form of an entry line: key and value trimmed; a line without '=' as it stands.
QString NormalizeLine(QStringView trimmed)
{
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return trimmed.toString();
    const QStringView key = TrimmedView(trimmed.first(equals));
    const QStringView value = TrimmedView(trimmed.sliced(equals + 1));
    QString line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key);
    line.append(u'=');
    line.append(value);
    return line;
}

// The key of a stored line, or nothing for a line without '='.
std::optional<QStringView> LineKey(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return line.first(equals);
}

// A line break inside a name or a value would split its line in the file and could forge
// further entries or sections; such breaks are written as blanks. Blanks at the ends would be
// trimmed away on the next reading anyway, so they are dropped at once.
QString CleanPart(QStringView part)
{
    QString clean = TrimControls(part);
    std::replace_if(
        clean.begin(), clean.end(), [](QChar ch) { return ch == u'\r' || ch == u'\n'; }, QChar(u' '));
    return clean;
}

QString EntryLine(QStringView key, QStringView value)
{
    return CleanPart(key) + u'=' + CleanPart(value);
}

// A line as a reading of the written file gives it back: the encoding may not hold every character.
QString AsReadBack(const QString& line, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Windows1251:
        return DecodeWindows1251(EncodeWindows1251(line));
    case TextEncoding::Utf8:
        return DecodeText(EncodeText(line, encoding)).text;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        break;
    }
    return line;
}

IniFileBatch* ActiveBatch = nullptr;

QString BatchKey(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// The bytes of a file, or nothing when there is no file (a folder counts as no file).
std::optional<QByteArray> ReadFileBytes(const QString& fileName)
{
    if (ActiveBatch && ActiveBatch->Covers(fileName))
        return ActiveBatch->Read();
    return ReadFileUpTo(fileName, MaxFileSize);
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes)
{
    if (ActiveBatch && ActiveBatch->Covers(fileName))
        ActiveBatch->Write(bytes);
    else
        WriteFileChecked(fileName, bytes);
}

} // namespace

QString TrimControls(QStringView text)
{
    return TrimmedView(text).toString();
}

QString IniLineName(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : TrimControls(line.first(equals));
}

QString IniLineValue(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : TrimControls(line.sliced(equals + 1));
}

// ---- IniDocument ----

void ForEachIniLine(QStringView text, const std::function<void(const IniTextLine&)>& visit)
{
    IniTextLine visited;
    ForEachTextLine(text, [&](const TextLine& line) {
        ++visited.Number;
        const QStringView trimmed = TrimmedView(line.content);
        switch (Classify(trimmed)) {
        case LineKind::Skipped:
            return;
        case LineKind::Section:
            visited.Kind = IniLineKind::Section;
            visited.Text = SectionName(trimmed);
            break;
        case LineKind::Line:
            visited.Kind = IniLineKind::Line;
            visited.Text = NormalizeLine(trimmed);
            break;
        }
        visit(visited);
    });
}

void IniDocument::Parse(QStringView text)
{
    std::vector<Section> sections;
    ForEachIniLine(text, [&sections](const IniTextLine& line) {
        if (line.Kind == IniLineKind::Section)
            sections.push_back({line.Text, {}});
        else if (!sections.empty())
            sections.back().lines.append(line.Text);
    });
    FSections = std::move(sections);
}

void IniDocument::LoadFromFile(const QString& fileName)
{
    if (ActiveBatch && ActiveBatch->Covers(fileName)) {
        const IniDocument* parsed = ActiveBatch->Document();
        if (parsed) {
            *this = *parsed;
            return;
        }
        FSections.clear();
        FEncoding = TextEncoding::Windows1251;
        return;
    }
    const std::optional<QByteArray> bytes = ReadFileBytes(fileName);
    if (!bytes) {
        FSections.clear();
        FEncoding = TextEncoding::Windows1251;
        return;
    }
    const DecodedText decoded = DecodeTextFile(*bytes);
    Parse(decoded.text);
    FEncoding = decoded.encoding;
}

void IniDocument::SaveToFile(const QString& fileName) const
{
    WriteFileBytes(fileName, EncodeTextFile(ToText(), FEncoding));
}

QString IniDocument::ToText() const
{
    QString text;
    for (const Section& section : FSections) {
        text += u'[' + section.name + u']' + CrLf;
        for (const QString& line : section.lines)
            text += line + CrLf;
        text += CrLf;
    }
    return text;
}

bool IniDocument::SectionExists(QStringView section) const
{
    return FindSection(section) != nullptr;
}

QStringList IniDocument::SectionLines(QStringView section) const
{
    const Section* found = FindSection(section);
    return found ? found->lines : QStringList();
}

std::optional<QString> IniDocument::Value(QStringView section, QStringView key) const
{
    const Section* found = FindSection(section);
    if (!found)
        return std::nullopt;
    for (const QString& line : found->lines) {
        const std::optional<QStringView> lineKey = LineKey(line);
        if (lineKey && SameName(*lineKey, key))
            return line.sliced(lineKey->size() + 1);
    }
    return std::nullopt;
}

QString IniDocument::ReadString(QStringView section, QStringView key, const QString& defaultValue) const
{
    return Value(section, key).value_or(defaultValue);
}

void IniDocument::WriteString(QStringView section, QStringView key, const QString& value)
{
    const QString line = EntryLine(key, value);
    Section* found = FindSection(section);
    if (!found) {
        FSections.push_back({CleanPart(section), {line}});
        return;
    }
    for (QString& existing : found->lines) {
        const std::optional<QStringView> lineKey = LineKey(existing);
        if (lineKey && SameName(*lineKey, key)) {
            existing = line;
            return;
        }
    }
    found->lines.append(line);
}

void IniDocument::EraseSection(QStringView section)
{
    std::erase_if(FSections, [section](const Section& s) { return SameName(s.name, section); });
}

IniDocument::Section* IniDocument::FindSection(QStringView section)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(section));
}

const IniDocument::Section* IniDocument::FindSection(QStringView section) const
{
    const auto found = std::find_if(FSections.begin(), FSections.end(),
                                    [section](const Section& s) { return SameName(s.name, section); });
    return found == FSections.end() ? nullptr : &*found;
}

// ---- IniFileBatch ----

IniFileBatch::IniFileBatch(const QString& fileName) : FFileName(fileName), FKey(BatchKey(fileName))
{
    if (ActiveBatch)
        throw Error(QStringLiteral("Файл «%1» уже открыт для общей записи.").arg(ActiveBatch->FFileName));
    ActiveBatch = this;
}

IniFileBatch::~IniFileBatch()
{
    ActiveBatch = nullptr;
}

bool IniFileBatch::Covers(const QString& fileName) const
{
    return fileName == FFileName || BatchKey(fileName) == FKey;
}

std::optional<QByteArray> IniFileBatch::Read()
{
    if (!FRead) {
        FRead = true;
        // A folder in place of the settings file is no settings at all, and nothing can be
        // written there either: it is as unreadable as a file that fails to read.
        if (QFileInfo(FFileName).isDir()) {
            FUnreadable = true;
            throw Error(QStringLiteral("Не удается прочитать файл «%1»: %2.")
                            .arg(QDir::toNativeSeparators(FFileName), FileReadProblemText(FileReadProblem::Folder)));
        }
        try {
            FBytes = ReadFileUpTo(FFileName, MaxFileSize);
        } catch (const Error&) {
            FUnreadable = true;
            throw;
        }
    }
    if (FUnreadable)
        return std::nullopt;
    return FBytes;
}

void IniFileBatch::Write(const QByteArray& bytes)
{
    if (!FRead)
        (void)Read();
    // What can't be read is never replaced: the settings in it would be lost.
    if (FUnreadable)
        return;
    FBytes = bytes;
    FText.reset();
    FDocument.reset();
    FChanged = true;
}

const DecodedText* IniFileBatch::Text()
{
    if (!FText) {
        const std::optional<QByteArray> bytes = Read();
        if (!bytes)
            return nullptr;
        FText = DecodeTextFile(*bytes);
    }
    return &*FText;
}

const IniDocument* IniFileBatch::Document()
{
    if (!FDocument) {
        const DecodedText* text = Text();
        if (!text)
            return nullptr;
        IniDocument document;
        document.Parse(text->text);
        document.SetEncoding(text->encoding);
        FDocument = std::move(document);
    }
    return &*FDocument;
}

void IniFileBatch::Commit()
{
    if (!FChanged)
        return;
    FChanged = false;
    WriteFileChecked(FFileName, *FBytes);
}

// ---- IniKeyFile ----

std::optional<QString> IniKeyFile::Read(QStringView section, QStringView key) const
{
    if (ActiveBatch && ActiveBatch->Covers(FFileName)) {
        const IniDocument* parsed = ActiveBatch->Document();
        return parsed ? parsed->Value(section, key) : std::nullopt;
    }
    const std::optional<QByteArray> bytes = ReadFileBytes(FFileName);
    if (!bytes)
        return std::nullopt;
    IniDocument document;
    document.Parse(DecodeTextFile(*bytes).text);
    return document.Value(section, key);
}

QString IniKeyFile::ReadString(QStringView section, QStringView key, const QString& defaultValue) const
{
    return Read(section, key).value_or(defaultValue);
}

int IniKeyFile::ReadInteger(QStringView section, QStringView key, int defaultValue) const
{
    const std::optional<QString> text = Read(section, key);
    if (!text)
        return defaultValue;
    return ParseInt32(*text).value_or(defaultValue);
}

bool IniKeyFile::ReadBool(QStringView section, QStringView key, bool defaultValue) const
{
    const std::optional<QString> text = Read(section, key);
    if (!text)
        return defaultValue;
    const std::optional<std::int32_t> number = ParseInt32(*text);
    return number ? *number != 0 : defaultValue;
}

void IniKeyFile::WriteString(QStringView section, QStringView key, const QString& value)
{
    WriteStrings(section, {{key.toString(), value}});
}

void IniKeyFile::WriteStrings(QStringView section, const std::vector<std::pair<QString, QString>>& entries)
{
    if (entries.empty())
        return;
    DecodedText read;
    const DecodedText* decoded = &read;
    if (ActiveBatch && ActiveBatch->Covers(FFileName)) {
        if (const DecodedText* held = ActiveBatch->Text())
            decoded = held;
    } else if (const std::optional<QByteArray> bytes = ReadFileBytes(FFileName)) {
        read = DecodeTextFile(*bytes);
    }
    // The lines look into the text: a copy of it keeps them valid while the batch takes the new bytes.
    const QString source = decoded->text;
    const TextEncoding encoding = decoded->encoding;
    std::vector<TextLine> lines = SplitLines(source);
    // The texts of the lines added on the way; a deque keeps each where the lines look.
    std::deque<QString> added;
    const auto keep = [&added](QString text) -> QStringView { return added.emplace_back(std::move(text)); };

    // New lines take the line end the file already uses. Only a last line goes without one, so
    // this stays the same however many lines are added.
    QStringView lineEnd = CrLf;
    for (const TextLine& line : lines) {
        if (!line.end.isEmpty()) {
            lineEnd = line.end;
            break;
        }
    }

    // The first section of that name, as the reader finds it. Lines are added only after it (or it
    // is added at the end), so it stays where it is found.
    const auto findHeader = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QStringView trimmed = TrimmedView(lines[i].content);
            if (Classify(trimmed) == LineKind::Section &&
                SameName(TrimmedView(trimmed.sliced(1, trimmed.size() - 2)), section))
                return i;
        }
        return std::nullopt;
    };
    std::optional<std::size_t> header = findHeader();

    // Each key as if written alone, one after another: the next write sees the lines the file
    // would then hold, in the form a reading would give them.
    for (const auto& [key, value] : entries) {
        // Walk the section as the reader sees it: in it the first line of that key, and the last
        // line of the section that carries anything.
        std::optional<std::size_t> sectionLine = header;
        std::optional<std::size_t> keyLine;
        for (std::size_t i = header ? *header + 1 : lines.size(); i < lines.size(); ++i) {
            const QStringView trimmed = TrimmedView(lines[i].content);
            const LineKind kind = Classify(trimmed);
            if (kind == LineKind::Section)
                break;
            if (kind == LineKind::Line) {
                // The key as the reader stores it: the part before the first '=', trimmed.
                const qsizetype equals = trimmed.indexOf(u'=');
                if (equals >= 0 && SameName(TrimmedView(trimmed.first(equals)), key)) {
                    keyLine = i;
                    break;
                }
                sectionLine = i; // now the last line of the section with content
            }
        }

        const QStringView entry = keep(AsReadBack(EntryLine(key, value), encoding));
        if (keyLine) {
            lines[*keyLine].content = entry;
        } else if (sectionLine) {
            // A last line without a line end gets one; the new last line then goes without, as before.
            TextLine& after = lines[*sectionLine];
            const QStringView end = after.end.isEmpty() ? QStringView() : lineEnd;
            if (after.end.isEmpty())
                after.end = lineEnd;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionLine) + 1, TextLine{entry, end});
        } else {
            const QStringView name = keep(AsReadBack(u'[' + CleanPart(section) + u']', encoding));
            if (lines.empty() || (!lines.back().end.isEmpty() && TrimmedView(lines.back().content).isEmpty())) {
                lines.push_back({name, lineEnd});
                lines.push_back({entry, lineEnd});
            } else {
                // Separate the new section from the text before it by one empty line.
                const bool lastEnded = !lines.back().end.isEmpty();
                if (!lastEnded)
                    lines.back().end = lineEnd;
                lines.push_back({{}, lineEnd});
                lines.push_back({name, lineEnd});
                lines.push_back({entry, lastEnded ? lineEnd : QStringView()});
            }
            // Found again as a reading would find it: a name the file can't hold as given is not
            // the same name, and the next key then adds a section of its own, as it would alone.
            header = findHeader();
        }
    }

    QString text;
    qsizetype size = 0;
    for (const TextLine& line : lines)
        size += line.content.size() + line.end.size();
    text.reserve(size);
    for (const TextLine& line : lines) {
        text += line.content;
        text += line.end;
    }
    WriteFileBytes(FFileName, EncodeTextFile(text, encoding));
}

void IniKeyFile::WriteInteger(QStringView section, QStringView key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniKeyFile::WriteBool(QStringView section, QStringView key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace stumpex

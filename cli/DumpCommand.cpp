/*
 * Dumps a document as JSON. One object is written holding the version, every cut row and every
 * species line row. The text grows in one buffer, and JsonOutput sends it to standard output each
 * time it passes 1 MiB. A failed write becomes an Error, and RunDump reports it with ExitFailed.
 */
#include "DumpCommand.h"

#include "cli/Command.h"
#include "cli/DocumentFile.h"
#include "cli/JsonText.h"
#include "data/CutItems.h"
#include "data/DataStore.h"
#include "platform/values/Error.h"

#include <QDir>

#include <cstdio>
#include <string>

namespace stumpex::cli {

namespace {

// Collects the JSON text and hands it to the output in large pieces, so that a document of a
// million lines is never held twice.
class JsonOutput
{
public:
    // The chunk size plus slack is reserved, so the buffer normally holds the row that crosses
    // ChunkSize without reallocating.
    explicit JsonOutput(std::FILE* stream) : FStream(stream) { FText.reserve(ChunkSize + 4096); }

    std::string& Text() { return FText; }
    void FlushIfFull()
    {
        // The size is checked only between rows, so a chunk may run past ChunkSize by up to one
        // row.
        if (FText.size() >= ChunkSize)
            Flush();
    }
    void Flush()
    {
        // An empty buffer writes nothing. A short write throws instead of losing part of the
        // output silently.
        if (!FText.empty() && std::fwrite(FText.data(), 1, FText.size(), FStream) != FText.size())
            throw Error(QStringLiteral("Не удается вывести результат."));
        FText.clear();
    }

private:
    static constexpr std::size_t ChunkSize = 1 << 20;
    std::FILE* FStream;
    std::string FText;
};

// Every row the table presents, as an array of objects; names are written once, as JSON text.
void WriteRows(JsonOutput& output, DataTable& table)
{
    // Each field name is escaped once, e.g. into "Name": , and reused for every row instead of
    // being escaped per row.
    std::vector<std::string> names;
    for (const FieldDef& field : table.Fields()) {
        std::string name;
        AppendJsonString(name, field.Name);
        names.push_back(name + ": ");
    }
    std::string& out = output.Text();
    out += '[';
    TableCursor rows(table);
    bool first = true;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // The comma goes before every row but the first, so the JSON never has a trailing comma. A
        // table with no rows gives [].
        out += first ? "\n  {" : ",\n  {";
        first = false;
        for (std::size_t field = 0; field < names.size(); ++field) {
            if (field > 0)
                out += ", ";
            out += names[field];
            AppendJsonValue(out, rows.Value(static_cast<int>(field)));
        }
        out += '}';
        output.FlushIfFull();
    }
    out += first ? "]" : "\n]";
}

} // namespace

int RunDump(const QStringList& arguments)
{
    if (arguments.size() != 1)
        return ExitUsage;
    const QString& fileName = arguments.front();
    try {
        TDMCuts document;
        const std::int32_t version = ReadDocument(document, fileName);
        DataTable& lines = document.DMCutsSpices().Spices();

        JsonOutput output(stdout);
        std::string& out = output.Text();
        out += "{\"version\": " + std::to_string(version) + ", \"cuts\": ";
        WriteRows(output, document.CutsTable());
        out += ", \"lines\": ";
        {
            // The suspension lasts only for this block, around the single WriteRows call of the
            // lines table.
            MasterLinkSuspension allLines(lines);
            WriteRows(output, lines);
        }
        out += "}\n";
        output.Flush();
        // The buffer is flushed after Flush because fwrite can leave bytes in stdio's buffer, and
        // a failure there would otherwise go unreported.
        if (std::fflush(stdout) != 0)
            throw Error(QStringLiteral("Не удается вывести результат."));
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace stumpex::cli

/*
 * Reads and writes cut documents, each held as a master table of cuts and a details table of
 * lines. TStreamCutFile holds both tables. Every load, save and snapshot freezes their controls
 * and suspends the details' master link for its duration, and a load leaves both tables on their
 * first rows however it ends. ExamineDocumentFile and CheckDocumentFile look only at a file's
 * leading bytes to tell a document from an empty or foreign file. Files are opened with a size
 * limit, so a huge file is refused before it is read.
 */
#include "DataStore.h"

#include "data/DocumentFormat.h"
#include "data/DocumentReader.h"
#include "data/DocumentRows.h"
#include "data/DocumentWriter.h"
#include "platform/table/DataTable.h"
#include "platform/values/DayDate.h"
#include "platform/values/Error.h"
#include "platform/text/FileBytes.h"
#include "platform/text/FileWrite.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace stumpex {

// Sets the buffer's fields to fixed starting values; the inspection date becomes today, as a day
// number.
void TInfoBuffer::Init()
{
    Age = 81;
    AutoDiscount = true;
    Building = false;
    CutKind = 1;
    Discount = 0.0;
    ForestCategory = 3;
    ForestType = 2;
    HardAccessed = false;
    InspectionDate = DaysFromDate(Today());
    MainSpices = 100100;
    Polluted = false;
    TaxesRank = 1;
    UserCoefficient = 1.0;
}

namespace {

QString ShownName(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// Documents of a million species lines take a few hundred megabytes; far beyond that a file is
// no document of this program, and is refused before memory is taken for it.
constexpr qint64 MaxDocumentSize = qint64(4) << 30;

// Both tables stand on their first row when a read ends, however it ends: the first cut is
// current and the lines table presents its lines.
class FirstRowsAfterward
{
public:
    // Holds references only. The destructor runs both on a normal return and on an exception, so
    // both cursors move to their first row either way.
    FirstRowsAfterward(DataTable& master, DataTable& details) : FMaster(master), FDetails(details) {}
    ~FirstRowsAfterward()
    {
        FMaster.Cursor().First();
        FDetails.Cursor().First();
    }
    FirstRowsAfterward(const FirstRowsAfterward&) = delete;
    FirstRowsAfterward& operator=(const FirstRowsAfterward&) = delete;

private:
    DataTable& FMaster;
    DataTable& FDetails;
};

} // namespace

DocumentFileKind ExamineDocumentFile(const QString& AFileName)
{
    QFile file;
    qint64 size = 0;
    // The size limit is 4 << 30, that is 4294967296 bytes. Any problem opening the file throws
    // before a byte is read.
    const FileReadProblem problem = OpenRegularFile(AFileName, MaxDocumentSize, file, size);
    if (problem != FileReadProblem::None)
        throw Error(QStringLiteral("Не удается открыть файл «%1»: %2.")
                        .arg(ShownName(AFileName), FileReadProblemText(problem, MaxDocumentSize)));
    using DocumentFormat::Magic;
    char head[sizeof(Magic)] = {};
    qint64 got = 0;
    // A read may return fewer bytes than asked for, so this loops until the head is full or the
    // file ends. A negative result is a read failure and throws.
    while (got < qint64(sizeof(head))) {
        const qint64 read = file.read(head + got, qint64(sizeof(head)) - got);
        if (read < 0)
            throw Error(QStringLiteral("Не удается открыть файл «%1»: %2.")
                            .arg(ShownName(AFileName), FileReadProblemText(FileReadProblem::ReadFailed)));
        if (read == 0)
            break;
        got += read;
    }
    // Zero bytes read means the file is empty. A file shorter than the magic, or one with other
    // leading bytes, is Foreign.
    if (got == 0)
        return DocumentFileKind::Empty;
    if (got == qint64(sizeof(head)) && std::memcmp(head, Magic, sizeof(head)) == 0)
        return DocumentFileKind::Document;
    return DocumentFileKind::Foreign;
}

QString NotADocumentText(const QString& AFileName)
{
    return QStringLiteral("Файл «%1» не является документом Таксомера.").arg(ShownName(AFileName));
}

DocumentFileKind CheckDocumentFile(const QString& AFileName)
{
    const DocumentFileKind kind = ExamineDocumentFile(AFileName);
    // Only Foreign throws; an Empty file is returned for the caller to handle.
    if (kind == DocumentFileKind::Foreign)
        throw Error(NotADocumentText(AFileName));
    return kind;
}

TStreamCutFile::TStreamCutFile(DataTable& AMaster, DataTable& ADetails) : FDetails(ADetails), FMaster(AMaster)
{
}

void TStreamCutFile::SaveFile(const QString& AFileName)
{
    // The old file is replaced only by a complete new one.
    WriteFileChecked(
        AFileName, [&](QIODevice& device) { SaveToDevice(device, ShownName(AFileName)); },
        QStringLiteral("Не удается сохранить файл «%1»: %2."));
}

void TStreamCutFile::SaveToDevice(QIODevice& device, const QString& displayName)
{
    // The controls stay frozen and the master link stays suspended until WriteDocument returns.
    // They are then undone in reverse order of construction.
    ControlsFreeze freezeMaster(FMaster);
    ControlsFreeze freezeDetails(FDetails);
    MasterLinkSuspension allLines(FDetails);
    WriteDocument(device, displayName, FMaster, FDetails);
}

DocumentSnapshot TStreamCutFile::Snapshot()
{
    ControlsFreeze freezeMaster(FMaster);
    ControlsFreeze freezeDetails(FDetails);
    MasterLinkSuspension allLines(FDetails);
    // Both snapshots are taken under the same freeze and suspension as a save, so they cover the
    // rows a saved file would hold.
    return DocumentSnapshot{TableSnapshot(TableCursor(FMaster)), TableSnapshot(TableCursor(FDetails))};
}

void TStreamCutFile::LoadFile(const QString& AFileName, Part part)
{
    // The file is read piece by piece as the records are parsed, so that a large document is not
    // held in memory twice (its bytes and its rows).
    QFile file;
    qint64 size = 0;
    const FileReadProblem problem = OpenRegularFile(AFileName, MaxDocumentSize, file, size);
    if (problem != FileReadProblem::None)
        throw Error(QStringLiteral("Не удается открыть файл «%1»: %2.")
                        .arg(ShownName(AFileName), FileReadProblemText(problem, MaxDocumentSize)));
    if (size == 0) {
        // No size known (a file of the kernel's folders) or an empty file: read whole.
        file.close();
        const FileContent content = ReadRegularFile(AFileName, MaxDocumentSize);
        if (content.Problem != FileReadProblem::None)
            throw Error(QStringLiteral("Не удается открыть файл «%1»: %2.")
                            .arg(ShownName(AFileName), FileReadProblemText(content.Problem, MaxDocumentSize)));
        LoadFromBytes(content.Bytes, ShownName(AFileName), part);
        return;
    }
    LoadFromDevice(file, size, ShownName(AFileName), part);
}

void TStreamCutFile::LoadFromDevice(QIODevice& device, qint64 size, const QString& displayName, Part part)
{
    // Part::Cuts reads only the cuts table; any other part reads both tables.
    Load([&](DataTable& cuts, DataTable& lines) {
        return part == Part::Cuts ? ReadDocumentCuts(device, size, displayName, cuts)
                                  : ReadDocument(device, size, displayName, cuts, lines);
    });
}

void TStreamCutFile::LoadFromBytes(QByteArrayView bytes, const QString& displayName, Part part)
{
    Load([&](DataTable& cuts, DataTable& lines) {
        return part == Part::Cuts ? ReadDocumentCuts(bytes, displayName, cuts)
                                  : ReadDocument(bytes, displayName, cuts, lines);
    });
}

void TStreamCutFile::Load(const std::function<std::optional<std::int32_t>(DataTable&, DataTable&)>& read)
{
    // Reset before reading, so a read that throws leaves FIsDocument false and FVersion 0.
    FVersion = 0;
    FIsDocument = false;
    ControlsFreeze freezeMaster(FMaster);
    ControlsFreeze freezeDetails(FDetails);
    // Declared before allLines, so it is destroyed after it. The master link is restored first,
    // then both cursors go to their first rows, all while the controls are still frozen.
    FirstRowsAfterward firstRows(FMaster, FDetails);
    MasterLinkSuspension allLines(FDetails);
    const std::optional<std::int32_t> version = read(FMaster, FDetails);
    // A read that returns no version marks the data as not a document, with version 0.
    FIsDocument = version.has_value();
    FVersion = version.value_or(0);
}

} // namespace stumpex

#pragma once

#include "platform/values/Money.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QIODevice;

namespace stumpex {

struct DocumentSnapshot;

class DataTable;

// The characteristics of a cut as a record of a file carries them, read before they go into the
// row (the other values of a record go straight into their fields). Init gives the defaults that
// a version-1 record, which lacks them, is read with; dates are kept as the file keeps them, days
// since 1899-12-30 as a double.
struct TInfoBuffer
{
    std::uint16_t Age = 0;
    bool AutoDiscount = false;
    bool Building = false;
    std::uint8_t CutKind = 0;
    double Discount = 0.0;
    std::uint8_t ForestCategory = 0;
    std::uint8_t ForestType = 0;
    bool HardAccessed = false;
    double InspectionDate = 0.0;
    std::int32_t MainSpices = 0;
    bool Polluted = false;
    std::uint8_t TaxesRank = 0;
    double UserCoefficient = 0.0;

    // The characteristics of a cut that has none recorded; inspected today.
    void Init();
};

// What a file is, by its first bytes, looked at before an open document is given up for it.
enum class DocumentFileKind
{
    Empty,    // no bytes at all: opens as an empty document under its name (users make such files)
    Document, // starts with the magic "STX1"
    Foreign,  // anything else: some other kind of file, never to be opened (and then saved over)
};

// Reads the first bytes of a file. Throws Error naming the file when it can't be opened.
DocumentFileKind ExamineDocumentFile(const QString& AFileName);
// "Файл «…» не является документом Таксомера.", the file named with the system's separators.
QString NotADocumentText(const QString& AFileName);
// Throws Error with NotADocumentText for a file that is neither empty nor a document, and the
// error of ExamineDocumentFile for one that can't be opened; answers the kind otherwise.
DocumentFileKind CheckDocumentFile(const QString& AFileName);

// Writes the cuts table and the species lines table of a document into a charge document file
// (".stx") and reads them back. Made for one load or save on the two tables, which it does not
// own; the lines table is expected to be linked to the cuts table, and the link is suspended
// while the whole document is read or written.
//
// The file: a 32-byte header (magic "STX1", version), the cut records, the species line
// records. Version 2 is written; versions 1 and 2 are read (an older version than 1 is read as
// version 1), a newer one is refused rather than misread. Texts are Windows-1251.
class TStreamCutFile
{
public:
    static constexpr std::int32_t WrittenVersion = 2;

    TStreamCutFile(DataTable& AMaster, DataTable& ADetails);

    // Writes the document. The file is replaced only once it is written completely: a failure
    // throws Error naming the file and leaves an existing file as it was.
    void SaveFile(const QString& AFileName);
    // The same onto a device; displayName names it in errors.
    void SaveToDevice(QIODevice& device, const QString& displayName);
    // The document's rows as they stand now, to be written by WriteDocument on another thread
    // while the tables go on changing.
    DocumentSnapshot Snapshot();

    // Reads the document into the tables, which the caller has emptied. A file that does not
    // start with the magic is read as nothing, without an error. A file that cannot be opened,
    // an unknown version or a damaged file throws Error naming the file and what is wrong; the
    // records read before the damage stay in the tables. Afterwards both tables stand on their
    // first row.
    // With Cuts, the species lines are read through and checked but not kept: the lines table
    // stays empty (for a list of the cuts, which needs none).
    enum class Part { Whole, Cuts };
    void LoadFile(const QString& AFileName, Part part = Part::Whole);
    // The same from bytes in memory; displayName names them in errors.
    void LoadFromBytes(QByteArrayView bytes, const QString& displayName, Part part = Part::Whole);
    // The same from a device open for reading, size bytes long, read piece by piece as LoadFile
    // reads a file; a device that ends before size bytes is a damaged document.
    void LoadFromDevice(QIODevice& device, qint64 size, const QString& displayName, Part part = Part::Whole);

    // After a read: whether the bytes started with the magic, and the version in the header.
    bool IsDocument() const { return FIsDocument; }
    std::int32_t Version() const { return FVersion; }

private:
    // Runs a read with the tables prepared for it (views suspended, link suspended) and put back
    // afterwards, however the read ends.
    void Load(const std::function<std::optional<std::int32_t>(DataTable&, DataTable&)>& read);

    DataTable& FDetails;
    DataTable& FMaster;
    std::int32_t FVersion = 0;
    bool FIsDocument = false;
};

} // namespace stumpex

#pragma once

#include "platform/values/Money.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace stumpex {

class DataTable;

// What the table's own cursor is doing with its edit buffer (see DataTable::Edit).
enum class TableState : std::uint8_t
{
    Browse, // no edit in progress
    Edit,   // the current row is being changed
    Insert, // a new row is being filled; it is not a row of the table before it is posted
};

// The in-memory table behind the grids, the lookup lists, the report and the files: typed
// fields, rows in the order they were appended, an optional order by a list of fields, an
// optional master link, and cursors over the rows it presents.
//
// Rows are presented in this order: the master's key fields (when linked), then the index
// fields, then the order of appending. Under a master link the table presents only the rows
// whose key fields equal those of the master cursor's current row; the range is found by a
// binary search in the ordered rows, never by a scan, so moving the master is cheap whatever
// the number of rows.

enum class FieldType : std::uint8_t
{
    Integer = 1, // 32-bit signed
    Double = 2,
    Money = 3,
    Date = 4, // whole days
    Boolean = 5,
    Text = 6, // at most Size characters; a longer text keeps its first Size characters
};

struct FieldDef
{
    QString Name;
    FieldType Type = FieldType::Integer;
    int Size = 0; // characters of a text field; ignored for the other types
    // The values an integer field takes from an edit (SetEditValue); rows appended, read or
    // pasted in whole keep what they hold.
    std::int32_t Lowest = std::numeric_limits<std::int32_t>::min();
    std::int32_t Highest = std::numeric_limits<std::int32_t>::max();
    // A text field whose texts go where only Windows-1251 is kept (a document, a text export): an
    // edit with a character the code page lacks is refused, as it would come back as "?".
    bool Windows1251Only = false;
};

// A value of one field. std::monostate is an empty (null) field.
using FieldValue = std::variant<std::monostate, std::int32_t, double, Money, QDate, bool, QString>;

// A detached row: one value per field of the table it was made for, all empty at first.
// Reused across appends so that a bulk load does not allocate per row.
class RowValues
{
public:
    RowValues() = default;
    explicit RowValues(int fieldCount) : FValues(static_cast<std::size_t>(fieldCount)) {}

    int Count() const { return static_cast<int>(FValues.size()); }
    const FieldValue& Value(int field) const { return FValues.at(static_cast<std::size_t>(field)); }
    void Set(int field, FieldValue value) { FValues.at(static_cast<std::size_t>(field)) = std::move(value); }
    void Clear(); // every field empty again

private:
    std::vector<FieldValue> FValues;
};

// Remembers a row; going back fails softly once the row is gone.
struct Bookmark
{
    std::uint32_t Slot = 0;
    std::uint64_t Serial = 0; // 0: no row was remembered
};

// A position over the rows a table presents. Every table has one cursor of its own (Cursor());
// further cursors made on the same table see the same rows in the same order and keep their
// own position. A further cursor may outlive its table but must not be used afterwards.
class TableCursor
{
public:
    explicit TableCursor(DataTable& table);
    ~TableCursor();
    TableCursor(const TableCursor&) = delete;
    TableCursor& operator=(const TableCursor&) = delete;

    DataTable& Table() const { return *FTable; }

    // Number of presented rows; IsEmpty when there is none.
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }

    // Position among the presented rows, 0 … RecordCount() - 1, or -1 when there is none.
    int RecNo() const;
    // Moves to the presented row at that position (clamped); false when nothing is presented.
    bool MoveTo(int presentedIndex);
    void First();
    void Last();
    void Next();  // past the last row: Eof() becomes true and the cursor stays on the last row
    void Prior(); // before the first row: Bof() becomes true and the cursor stays on the first row
    // First sets Bof, Last sets Eof; a move to a row (or a new current row) clears both; with
    // nothing presented both are true.
    bool Eof() const;
    bool Bof() const;

    // True when the cursor stands on a presented row.
    bool HasCurrent() const;

    Bookmark GetBookmark() const;
    // Goes back to the remembered row if it still exists and is presented; otherwise returns
    // false and leaves the cursor where it is.
    bool GotoBookmark(const Bookmark& bookmark);

    // Values of the current row. An empty field reads as 0, 0.0, money 0, a null date, false
    // or "". Reading without a current row throws Error.
    bool IsNull(int field) const;
    FieldValue Value(int field) const;
    std::int32_t AsInteger(int field) const;
    double AsDouble(int field) const;
    Money AsMoney(int field) const;
    QDate AsDate(int field) const;
    bool AsBoolean(int field) const;
    QString AsText(int field) const;
    // The same by field name (letter case ignored); an unknown name throws Error.
    std::int32_t AsInteger(QStringView name) const;
    double AsDouble(QStringView name) const;
    Money AsMoney(QStringView name) const;
    QDate AsDate(QStringView name) const;
    bool AsBoolean(QStringView name) const;
    QString AsText(QStringView name) const;
    RowValues CurrentValues() const;

    // Values of the presented row at a position, for views; the cursor does not move.
    FieldValue ValueAt(int presentedIndex, int field) const;
    // Every value of that row at once into a row made by NewRow (reused by a caller reading many rows).
    void ValuesAt(int presentedIndex, RowValues& values) const;

private:
    friend class DataTable;
    std::uint32_t CurrentSlot() const; // throws Error without a current row
    int Field(int field) const;        // checks the number of a field
    int Field(int field, FieldType type) const;
    // Brings the position up to date with the table: rows placed, link followed, current row
    // still there and presented (else the first presented row).
    void Resolve() const;
    void Land(std::size_t position) const;
    void LandFirst() const;
    void Forget() const;
    // Tells the views when the table's own cursor changed rows.
    void Moved(std::uint32_t slot, std::uint64_t serial) const;

    DataTable* FTable; // null once the table is gone
    mutable std::uint32_t FSlot = 0;
    mutable std::uint64_t FSerial = 0; // 0: no current row
    mutable std::size_t FPosition = 0; // cached place in the table's order, valid while FOrderVersion matches
    mutable std::uint64_t FOrderVersion = 0;
    mutable std::uint64_t FLinkGeneration = 0; // the master link as last seen; a new one means the first row
    mutable bool FEof = true;
    mutable bool FBof = true;
};

class DataTable : public QObject
{
    Q_OBJECT

public:
    // An empty table with these fields; names are unique, letter case ignored. At most 64 fields,
    // and a text field has a size of at least 1; anything else throws Error.
    explicit DataTable(std::vector<FieldDef> fields, QObject* parent = nullptr);
    ~DataTable() override;

    const std::vector<FieldDef>& Fields() const { return FFields; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    // Index of a field by name, letter case ignored; -1 when there is none.
    int FindField(QStringView name) const;
    // The same, but an unknown name throws Error naming it.
    int FieldIndex(QStringView name) const;
    RowValues NewRow() const { return RowValues(FieldCount()); }

    // The table's own cursor; the operations below act on it.
    TableCursor& Cursor() { return *FCursor; }
    const TableCursor& Cursor() const { return *FCursor; }

    // Appends a row (a text is cut to its field's size); the new row becomes current.
    void Append(const RowValues& values);
    // Overwrites the current row; throws Error when there is none. When the row's key fields
    // change it moves to its new place and stays current; if it leaves the presented rows the
    // cursor goes to the first presented row.
    void Overwrite(const RowValues& values);
    // Deletes the current row; the cursor goes to the row that followed it, or to the new last
    // row. Does nothing when there is no current row. Views hear of the one row going
    // (RowAboutToBeRemoved, RowRemoved), so that they need not read every row again.
    void Delete();
    // Deletes every presented row whose integer field holds the value, in one go (the cost is the
    // rows presented and one move of the order, whatever their number); the cursor goes to the
    // first presented row, and so does every other cursor that stood on a deleted row. Returns
    // the number of rows deleted.
    int DeleteWhere(int field, std::int32_t value);
    // Removes every row, presented or not.
    void RemoveAll();
    // Append, Overwrite, RemoveAll and a TableAppender drop an edit in progress first; Delete
    // drops it too, and while inserting it only drops the new row, which was never a row of the
    // table.

    // Editing through a buffer, the way a grid and a navigator bar change a table: Edit takes
    // the current row into the buffer, Insert starts an empty one (under a master link with the
    // master's key values already in it), SetEditValue changes a value of the buffer, Post
    // writes the buffer (Overwrite or Append) and Cancel drops it. Nothing reaches the rows
    // before Post, so a value that was refused never leaves half a row behind.
    TableState State() const { return FState; }
    bool Editing() const { return FState != TableState::Browse; }
    // True once a value of the buffer was set.
    bool Modified() const { return FModified; }
    // Starts editing the current row; throws Error when there is none. Nothing while editing.
    void Edit();
    // Starts a new row; an edit in progress is settled first (CheckBrowseMode).
    void Insert();
    // The buffer; throws Error while browsing.
    const RowValues& EditValues() const;
    // Throws Error, leaving the buffer as it was, while browsing or when the value does not fit
    // the field: another type, or a text longer than the field's size.
    void SetEditValue(int field, FieldValue value);
    // Writes the buffer and browses again; nothing while browsing. When the edited row is no
    // longer presented the edit is dropped and Error tells so. A buffer whose unique fields (see
    // SetUniqueFields) repeat another row's throws Error and stays in edit, to be corrected.
    void Post();
    // Integer fields, by name separated by ";", that no two rows may share once an edit is posted:
    // a catalog's code. A buffer with one of them empty is not checked (rows kept without a code).
    // Rows appended or read are not checked either. Unknown names throw Error.
    void SetUniqueFields(const QString& names);
    // Drops the buffer and browses again; nothing while browsing.
    void Cancel();
    // What a move to another row does: posts a modified buffer, drops an unmodified one.
    void CheckBrowseMode();
    // The presented row that shows the buffer: the edited row, or RecordCount() for a row being
    // inserted (one past the presented rows); -1 while browsing or when the edited row is not
    // where the own cursor stands.
    int EditRowIndex() const;

    // Number of rows held, whatever the master link presents.
    int TotalCount() const;
    // The memory that grows with the rows: the rows, their texts and their order, room reserved
    // included.
    std::size_t MemoryBytes() const;

    // Order by a list of field names separated by ";" ("ID;Spices"); empty for the order of
    // appending. An unknown field throws Error and keeps the order as it was. Texts compare
    // as the user's locale sorts them.
    void SetIndexFieldNames(const QString& names);
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    // The same, but only when the rows stand in that order already (ties in the order of
    // appending), so that no row moves; else the order stays as it is. Whether the table is
    // ordered by these fields now. One pass over the rows, the views not told: nothing they show
    // changes.
    bool OrderByIfStanding(const QString& names);

    // Links the table to the own cursor of a master table: only rows whose fields named in masterFields (";"
    // separated; the same names in both tables) equal those of the master's current row are
    // presented, and the table follows the master's moves, each move putting the cursor on the
    // first presented row. A null master detaches. The master cursor must outlive the link (when
    // the master table goes, the table detaches itself). A wrong field or a circle throws Error.
    void SetMaster(TableCursor* master, const QString& masterFields);
    TableCursor* Master() const { return FMaster; }
    const QString& MasterFields() const { return FMasterFieldNames; }

    // Largest value of an integer field over every row held (not only the presented ones);
    // empty when the table has no row with a value there. Kept up to date by the table.
    std::optional<std::int32_t> MaxInteger(int field) const;

    // Suspends the notifications of views; they resume, with one refresh, when every
    // DisableControls has had its EnableControls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

signals:
    // The presented rows changed as a whole (rows added, removed, reordered, relinked): views
    // reset.
    void RowsChanged();
    // The presented row at that index is about to go (Delete), and is gone. Between the two the
    // table still presents it; a view must not move the cursor then.
    void RowAboutToBeRemoved(int presentedIndex);
    void RowRemoved(int presentedIndex);
    // One presented row changed its values in place.
    void RowChanged(int presentedIndex);
    // The current row of the table's own cursor moved.
    void CurrentChanged();
    // The table started or ended an edit (State() changed). Values set into the buffer are told
    // by RowChanged: the edited row's presented index, or RecordCount() for a row being inserted.
    void StateChanged();

private:
    friend class TableCursor;
    friend class TableAppender;
    friend class TableScan;
    struct Storage;

    std::vector<int> ParseFieldNames(const QString& names) const;
    bool ApplyKey(); // false when the order stays as it was
    void DropMaster();
    void OnMasterChanged();
    // The last row appended becomes current; the views hear of the new rows.
    void Appended(std::uint32_t lastSlot);
    void NotifyRows();
    void NotifyRow(int presentedIndex);
    void NotifyCurrent();

    std::vector<FieldDef> FFields;
    std::unique_ptr<Storage> FStorage;
    std::unique_ptr<TableCursor> FCursor;
    QString FIndexFieldNames;
    TableCursor* FMaster = nullptr;
    QString FMasterFieldNames;
    int FDisableCount = 0;

    // Ends an edit without writing it (the table's own writes do this first).
    void DropEdit();
    // Throws Error when the buffer's unique fields repeat a row other than the edited one.
    void CheckUnique();
    std::vector<int> FUniqueFields;
    TableState FState = TableState::Browse;
    bool FModified = false;
    RowValues FEditRow;
    Bookmark FEditBookmark; // the row being edited
};

// Suspends a table's view notifications for a scope.
class ControlsFreeze
{
public:
    explicit ControlsFreeze(DataTable& table) : FTable(table) { FTable.DisableControls(); }
    ~ControlsFreeze() { FTable.EnableControls(); }
    ControlsFreeze(const ControlsFreeze&) = delete;
    ControlsFreeze& operator=(const ControlsFreeze&) = delete;

private:
    DataTable& FTable;
};

// Detaches a table from its master for a scope and links it again afterwards, also when an
// error leaves the scope.
class MasterLinkSuspension
{
public:
    explicit MasterLinkSuspension(DataTable& table);
    ~MasterLinkSuspension();
    MasterLinkSuspension(const MasterLinkSuspension&) = delete;
    MasterLinkSuspension& operator=(const MasterLinkSuspension&) = delete;

private:
    DataTable& FTable;
    TableCursor* FMaster;
    QString FFields;
};

} // namespace stumpex

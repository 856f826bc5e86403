#pragma once

#include "platform/table/DataTable.h"

#include <QAbstractTableModel>
#include <QMetaType>

namespace stumpex {

// What views attach to: a table model over the rows a cursor presents, one column per field.
// It follows the table's changes (reset on RowsChanged, dataChanged on RowChanged, one row removed
// on RowRemoved, nothing while the table's controls are disabled) and its current row, and lets a
// view move it.
//
// Editing: over the table's own cursor cells are editable. A value set into a cell starts
// editing that row (DataTable::Edit) and goes into the table's buffer, read from a string typed
// in the cell (ParseFieldText) or taken as a typed value; a value that does not fit its field is
// refused with a Russian message box, and the row stays in edit until it is corrected or
// cancelled. insertRows (one row at the end) starts a new row, shown as one more row after the
// presented ones until it is posted or cancelled; removeRows deletes a row (or drops the new one).
// Moving to another row posts a changed buffer first, as the table's CheckBrowseMode does.
//
// Roles: Qt::DisplayRole gives a plain text (integers in decimal, doubles in general format,
// money with two decimals, dates in the short date format, booleans as "Да"/""), ValueRole the
// typed value (int, double, stumpex::Money, QDate, bool, QString; an invalid QVariant for an
// empty field), Qt::EditRole the text an editor starts from (FieldEditText),
// Qt::TextAlignmentRole right for numbers. headerData gives the field names.
class DataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit DataSource(TableCursor& cursor, QObject* parent = nullptr);

    TableCursor& Cursor() const { return FCursor; }
    DataTable& Table() const { return FCursor.Table(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Views read every row again (a navigator's "refresh"); the cursor stays where it is.
    void Refresh();

    // True when the source stands on the table's own cursor: only then can it edit the table.
    bool CanEdit() const;

    // The cursor's position among the presented rows, -1 when there is none.
    int CurrentRow() const;
    // Moves the cursor (views call this when the user selects a row). An edit in progress on
    // another row is settled first; when it can't be posted the error is shown and the cursor
    // stays where it is.
    void SetCurrentRow(int row);

    // A value typed into a cell and refused: where, and what was typed, so that a view can give
    // it back to the user to correct. Row -1 while no typed value is being refused.
    struct RefusedEntry
    {
        int Row = -1;
        int Column = -1;
        QVariant Value;
    };
    // During RefusalShowing and RefusalShown: the value refused, when the refusal is of one.
    const RefusedEntry& Refused() const { return FRefused; }

signals:
    void CurrentRowChanged(int row);
    // Around the box that refuses a value: a view whose editor handed it over notes whether it
    // held the keyboard, and takes it back once the box is closed.
    void RefusalShowing();
    void RefusalShown();

private:
    FieldValue ValueAt(int row, int column) const;
    void OnStateChanged();
    // Settles an edit in progress before the cursor leaves its row; false (after telling the user)
    // when it could not be posted.
    bool SettleEdit();
    // Shows a refusal. While its box is open, a view may hand the same value over again (its
    // editor loses the focus to the box): that second attempt is refused without a second box.
    void Tell(const QString& message, const RefusedEntry* refused = nullptr);

    TableCursor& FCursor;
    // The new row of an insert is shown as one more row; the model says so itself, so that
    // views see the row come and go through rowsInserted and rowsRemoved.
    bool FInsertRowShown = false;
    // While the views hear of the new row coming or going they may move their current cell and
    // hand over what a cell editor holds: nothing they hand over meanwhile is taken, and a state
    // that changes meanwhile is looked at again once they are done.
    bool FInsertRowChanging = false;
    bool FStateChangedMeanwhile = false;
    bool FTelling = false;
    RefusedEntry FRefused;
    bool FRemoving = false; // between a row's RowAboutToBeRemoved and RowRemoved
};

} // namespace stumpex

Q_DECLARE_METATYPE(stumpex::Money)

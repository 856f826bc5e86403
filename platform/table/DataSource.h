#pragma once

#include "platform/table/DataTable.h"

#include <QAbstractTableModel>
#include <QMetaType>

namespace stumpex {

// What views attach to: a table model over the rows a cursor presents, one column per field.
// It follows the table's changes (reset on RowsChanged, dataChanged on RowChanged, nothing
// while the table's controls are disabled) and its current row, and lets a view move it.
//
// Roles: Qt::DisplayRole gives a plain text (integers in decimal, doubles in general format,
// money with two decimals, dates in the short date format, booleans as "Да"/""), ValueRole the
// typed value (int, double, stumpex::Money, QDate, bool, QString; an invalid QVariant for an
// empty field), Qt::TextAlignmentRole right for numbers. headerData gives the field names.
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

    // The cursor's position among the presented rows, -1 when there is none.
    int CurrentRow() const;
    // Moves the cursor (views call this when the user selects a row).
    void SetCurrentRow(int row);

signals:
    void CurrentRowChanged(int row);

private:
    TableCursor& FCursor;
};

} // namespace stumpex

Q_DECLARE_METATYPE(stumpex::Money)

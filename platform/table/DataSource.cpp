#include "platform/table/DataSource.h"

#include "platform/table/FieldText.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/NumberFormat.h"
#include "platform/values/Error.h"

#include <QLocale>

namespace stumpex {

namespace {

bool IsNumber(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Double || type == FieldType::Money;
}

QString DisplayText(const FieldValue& value)
{
    if (const auto* integer = std::get_if<std::int32_t>(&value))
        return QString::number(*integer);
    if (const auto* real = std::get_if<double>(&value))
        return FormatGeneral(*real);
    if (const auto* money = std::get_if<Money>(&value))
        return FormatFixed(*money, 2);
    if (const auto* date = std::get_if<QDate>(&value))
        return QLocale().toString(*date, QLocale::ShortFormat);
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("Да") : QString();
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return {};
}

QVariant TypedValue(const FieldValue& value)
{
    if (const auto* integer = std::get_if<std::int32_t>(&value))
        return *integer;
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    if (const auto* money = std::get_if<Money>(&value))
        return QVariant::fromValue(*money);
    if (const auto* date = std::get_if<QDate>(&value))
        return *date;
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag;
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return {};
}

} // namespace

DataSource::DataSource(TableCursor& cursor, QObject* parent) : QAbstractTableModel(parent), FCursor(cursor)
{
    qRegisterMetaType<Money>("stumpex::Money");
    DataTable& table = cursor.Table();
    // The table reports after the change; views only ever see a whole reset, never a half-changed model.
    connect(&table, &DataTable::RowsChanged, this, [this] {
        beginResetModel();
        FInsertRowShown = CanEdit() && Table().State() == TableState::Insert;
        endResetModel();
    });
    // One row going: views keep what they know of the others (a footer's sums, a sorted order).
    connect(&table, &DataTable::RowAboutToBeRemoved, this, [this](int row) {
        FRemoving = true;
        beginRemoveRows(QModelIndex(), row, row);
    });
    connect(&table, &DataTable::RowRemoved, this, [this] {
        endRemoveRows();
        FRemoving = false;
    });
    connect(&table, &DataTable::StateChanged, this, &DataSource::OnStateChanged);
    connect(&table, &DataTable::RowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&table, &DataTable::CurrentChanged, this, [this] { emit CurrentRowChanged(CurrentRow()); });
}

int DataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FCursor.RecordCount() + (FInsertRowShown ? 1 : 0);
}

void DataSource::Refresh()
{
    beginResetModel();
    FInsertRowShown = CanEdit() && Table().State() == TableState::Insert;
    endResetModel();
    emit CurrentRowChanged(CurrentRow());
}

bool DataSource::CanEdit() const
{
    return &FCursor == &Table().Cursor();
}

FieldValue DataSource::ValueAt(int row, int column) const
{
    // The row being edited shows the buffer, so a typed value is seen before it is posted.
    if (CanEdit() && Table().Editing() && row == Table().EditRowIndex())
        return Table().EditValues().Value(column);
    if (row >= FCursor.RecordCount())
        return {};
    return FCursor.ValueAt(row, column);
}

int DataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Table().FieldCount();
}

QVariant DataSource::data(const QModelIndex& index, int role) const
{
    // While the table's controls are disabled the view may ask for rows that are gone already.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= Table().FieldCount())
        return {};
    const FieldType type = Table().Fields()[static_cast<std::size_t>(index.column())].Type;
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(ValueAt(index.row(), index.column()));
    case Qt::EditRole:
        return FieldEditText(ValueAt(index.row(), index.column()));
    case ValueRole:
        return TypedValue(ValueAt(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        if (IsNumber(type))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Table().FieldCount())
        return Table().Fields()[static_cast<std::size_t>(section)].Name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSource::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (CanEdit())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (FTelling || FInsertRowChanging || (role != Qt::EditRole && role != ValueRole) || !CanEdit() || !index.isValid() ||
        index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    DataTable& table = Table();
    // Typing into another row settles the row that was being edited, as moving to it would.
    if (index.row() != table.EditRowIndex()) {
        if (!SettleEdit())
            return false;
        SetCurrentRow(index.row());
        if (CurrentRow() != index.row())
            return false;
    }
    try {
        table.Edit();
        const FieldDef& field = table.Fields()[static_cast<std::size_t>(index.column())];
        table.SetEditValue(index.column(), FieldValueFromVariant(field, value));
    } catch (const Error& error) {
        // The row stays in edit with the values it had: the user corrects the value or cancels.
        const RefusedEntry refused{index.row(), index.column(), value};
        Tell(error.Message(), &refused);
        return false;
    }
    return true;
}

bool DataSource::insertRows(int row, int count, const QModelIndex& parent)
{
    // A new row is one row, after the presented ones; the table places it by its order on Post.
    if (FInsertRowChanging || parent.isValid() || count != 1 || !CanEdit() || !SettleEdit() || row != rowCount())
        return false;
    try {
        Table().Insert();
    } catch (const Error& error) {
        Tell(error.Message());
        return false;
    }
    return FInsertRowShown;
}

bool DataSource::removeRows(int row, int count, const QModelIndex& parent)
{
    if (FInsertRowChanging || parent.isValid() || count != 1 || !CanEdit() || row < 0 || row >= rowCount())
        return false;
    DataTable& table = Table();
    if (FInsertRowShown && row == rowCount() - 1) {
        table.Cancel();
        return true;
    }
    table.Cancel();
    if (!FCursor.MoveTo(row) || FCursor.RecNo() != row)
        return false;
    table.Delete();
    return true;
}

void DataSource::OnStateChanged()
{
    if (FInsertRowChanging) {
        FStateChangedMeanwhile = true;
        return;
    }
    FInsertRowChanging = true;
    bool changed = false;
    do {
        FStateChangedMeanwhile = false;
        const bool show = CanEdit() && Table().State() == TableState::Insert;
        if (show == FInsertRowShown)
            break;
        const int row = FCursor.RecordCount();
        if (show) {
            beginInsertRows(QModelIndex(), row, row);
            FInsertRowShown = true;
            endInsertRows();
        } else {
            beginRemoveRows(QModelIndex(), row, row);
            FInsertRowShown = false;
            endRemoveRows();
        }
        changed = true;
    } while (FStateChangedMeanwhile);
    FInsertRowChanging = false;
    if (changed)
        emit CurrentRowChanged(CurrentRow());
}

bool DataSource::SettleEdit()
{
    if (!CanEdit() || !Table().Editing())
        return true;
    try {
        Table().CheckBrowseMode();
    } catch (const Error& error) {
        Tell(error.Message());
        return false;
    }
    return true;
}

void DataSource::Tell(const QString& message, const RefusedEntry* refused)
{
    if (FTelling)
        return;
    FRefused = refused ? *refused : RefusedEntry();
    // The cell editor that handed the value over is closed while the box is open; a view that
    // held the keyboard takes it back once the box is gone (see RefusalShowing/RefusalShown).
    FTelling = true;
    emit RefusalShowing();
    ShowError(message);
    FTelling = false;
    emit RefusalShown();
    FRefused = {};
}

int DataSource::CurrentRow() const
{
    if (FInsertRowShown)
        return FCursor.RecordCount();
    return FCursor.RecNo();
}

void DataSource::SetCurrentRow(int row)
{
    // While a row goes, a view may move its selection away from it; the table puts the cursor on
    // the row that followed once the row is gone, and the views follow that.
    if (FRemoving || row == CurrentRow())
        return;
    // The row the user picked, remembered by a second cursor: posting may reorder the rows.
    std::optional<Bookmark> target;
    if (CanEdit() && Table().Editing()) {
        TableCursor probe(Table());
        if (probe.MoveTo(row))
            target = probe.GetBookmark();
        if (!SettleEdit())
            return;
    }
    const int before = CurrentRow();
    if (target)
        FCursor.GotoBookmark(*target);
    else
        FCursor.MoveTo(row);
    // The table tells about moves of its own cursor; another cursor's moves are told here.
    if (&FCursor != &Table().Cursor() && CurrentRow() != before)
        emit CurrentRowChanged(CurrentRow());
}

} // namespace stumpex

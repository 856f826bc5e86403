/*
 * Maps the grid's columns onto a flat source model by header name and serves each cell's value and
 * text from the mapped model column. Bind fills FSourceColumns with one model column, or -1, per
 * grid column. It runs again inside a reset whenever the source, the column list, the model's
 * columns or their horizontal headers change. Connect mirrors the source's top-level row signals
 * one to one, because row i here is row i of the source. Every change of rows, values, layout or
 * mapping bumps FRevision, and the readers go through SourceIndex, so an unmapped column gives
 * empty cells everywhere.
 */
#include "platform/sheet/GridColumnsModel.h"

#include "platform/table/DataSource.h"
#include "platform/text/DateText.h"
#include "platform/values/Money.h"
#include "platform/text/NumberFormat.h"

namespace stumpex {

namespace {

// Text for a value the model gives no display text for.
QString PlainText(const QVariant& value)
{
    // Money is written with two decimals and a double or float in the general number format. True
    // becomes a fixed word and false an empty text, so an unset flag shows nothing.
    if (IsGridMoney(value))
        return FormatFixed(value.value<Money>(), 2);
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return FormatGeneral(value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Да") : QString();
    return value.toString();
}

} // namespace

// A valid index of another model, or one at or past the current row or column count, is no cell
// here.
bool GridColumnsModel::IsCell(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < rowCount() &&
           index.column() < columnCount();
}

bool IsGridMoney(const QVariant& value)
{
    // Only the exact Money meta type counts; a Money already turned into a double is a plain
    // number.
    return value.metaType() == QMetaType::fromType<Money>();
}

bool IsGridNumber(const QVariant& value)
{
    // Every integer and floating type counts, and Money through IsGridMoney. Bool, dates and
    // strings do not, so they are neither right-aligned nor formatted by a number pattern.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return IsGridMoney(value);
    }
}

std::optional<QString> FormatGridValue(const QVariant& value, const QString& pattern)
{
    // Dates are checked first and get the short date whatever the pattern, even an empty one. A
    // number without a pattern gives nothing, so the caller falls back to the model's own text.
    if (value.typeId() == QMetaType::QDate)
        return FormatShortDate(value.toDate());
    if (pattern.isEmpty() || !IsGridNumber(value))
        return std::nullopt;
    if (IsGridMoney(value))
        return FormatPattern(value.value<Money>(), pattern);
    return FormatPattern(static_cast<long double>(value.toDouble()), pattern);
}

GridColumnsModel::GridColumnsModel(QObject* parent) : QAbstractTableModel(parent) {}

GridColumnsModel::~GridColumnsModel()
{
    Disconnect();
}

void GridColumnsModel::SetSourceModel(QAbstractItemModel* model)
{
    // The reset brackets the whole switch, so views never see the new source with the old mapping.
    // The old source's connections go before the new one's are made.
    beginResetModel();
    Disconnect();
    FSource = model;
    Connect();
    Bind();
    ++FRevision;
    endResetModel();
}

void GridColumnsModel::SetColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    // A new column list needs a new mapping; the source's connections stay as they are.
    FColumns = std::move(columns);
    Bind();
    ++FRevision;
    endResetModel();
}

int GridColumnsModel::SourceColumn(int column) const
{
    // After each Bind FSourceColumns has one entry per grid column. A column outside it reads as
    // unmapped, like a field the model lacks.
    if (column < 0 || column >= static_cast<int>(FSourceColumns.size()))
        return -1;
    return FSourceColumns[static_cast<std::size_t>(column)];
}

void GridColumnsModel::SetEditable(bool editable)
{
    FEditable = editable;
}

void GridColumnsModel::Connect()
{
    QAbstractItemModel* source = FSource;
    // With no source nothing is connected, and rowCount gives 0.
    if (!source)
        return;
    // The grid works on flat tables: changes below a parent are not ours.
    auto& c = FConnections;
    // Each connection is kept so Disconnect can drop exactly these on a change of source. A reset
    // of the source becomes a reset here with the mapping rebuilt in between, since the model's
    // columns may have changed with it.
    c.push_back(
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }));
    c.push_back(connect(source, &QAbstractItemModel::modelReset, this, [this] {
        Bind();
        ++FRevision;
        endResetModel();
    }));
    c.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                        [this](const QModelIndex& parent, int first, int last) {
                            // Row numbers pass unchanged because rows here are the source's rows
                            // one to one. The matching end checks the same parent, so begin and
                            // end stay paired.
                            if (!parent.isValid())
                                beginInsertRows(QModelIndex(), first, last);
                        }));
    c.push_back(connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        if (!parent.isValid()) {
            ++FRevision;
            endInsertRows();
        }
    }));
    c.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                        [this](const QModelIndex& parent, int first, int last) {
                            if (!parent.isValid())
                                beginRemoveRows(QModelIndex(), first, last);
                        }));
    c.push_back(connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) {
        if (!parent.isValid()) {
            ++FRevision;
            endRemoveRows();
        }
    }));
    c.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                        [this](const QModelIndex& from, int first, int last, const QModelIndex& to, int row) {
                            // A move is forwarded only when both ends are top level; a move into
                            // or out of a child list is ignored by both handlers alike.
                            if (!from.isValid() && !to.isValid())
                                beginMoveRows(QModelIndex(), first, last, QModelIndex(), row);
                        }));
    c.push_back(connect(source, &QAbstractItemModel::rowsMoved, this,
                        [this](const QModelIndex& from, int, int, const QModelIndex& to) {
                            if (!from.isValid() && !to.isValid()) {
                                ++FRevision;
                                endMoveRows();
                            }
                        }));
    // A change of the model's columns may change which of them carries each field.
    const auto beginColumns = [this](const QModelIndex& parent) {
        // Column inserts, removals and moves reset the whole model instead of forwarding column
        // numbers, because grid positions do not follow the model's. After the model inserts a
        // column at 0, every field's model column shifts by one and Bind must find it again.
        if (!parent.isValid())
            beginResetModel();
    };
    const auto endColumns = [this](const QModelIndex& parent) {
        if (!parent.isValid()) {
            Bind();
            ++FRevision;
            endResetModel();
        }
    };
    c.push_back(connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, beginColumns));
    c.push_back(connect(source, &QAbstractItemModel::columnsInserted, this, endColumns));
    c.push_back(connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, beginColumns));
    c.push_back(connect(source, &QAbstractItemModel::columnsRemoved, this, endColumns));
    c.push_back(connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this,
                        [beginColumns](const QModelIndex& parent) { beginColumns(parent); }));
    c.push_back(connect(source, &QAbstractItemModel::columnsMoved, this,
                        [endColumns](const QModelIndex& parent) { endColumns(parent); }));
    c.push_back(
        connect(source, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
            // Vertical header changes leave the mapping alone; a horizontal one may rename a
            // field, so the mapping is rebuilt.
            if (orientation != Qt::Horizontal)
                return;
            beginResetModel();
            Bind();
            ++FRevision;
            endResetModel();
        }));
    c.push_back(
        connect(source, &QAbstractItemModel::dataChanged, this, &GridColumnsModel::OnSourceDataChanged));
    c.push_back(connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                        &GridColumnsModel::OnSourceLayoutAboutToBeChanged));
    c.push_back(
        connect(source, &QAbstractItemModel::layoutChanged, this, &GridColumnsModel::OnSourceLayoutChanged));
    c.push_back(connect(source, &QObject::destroyed, this, [this] {
        // The model's own connections end with it, so the list is only cleared before the mapping
        // is rebuilt inside the reset.
        beginResetModel();
        FConnections.clear();
        Bind();
        ++FRevision;
        endResetModel();
    }));
}

void GridColumnsModel::Disconnect()
{
    for (const QMetaObject::Connection& connection : FConnections)
        disconnect(connection);
    FConnections.clear();
}

void GridColumnsModel::Bind()
{
    // Every grid column starts unmapped, so a missing field or a missing source leaves -1 rather
    // than a stale column.
    FSourceColumns.assign(FColumns.size(), -1);
    QAbstractItemModel* source = FSource;
    if (!source)
        return;
    const int count = source->columnCount();
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        // The first model column whose display header matches wins, so a later column with the
        // same name is never used. Two grid columns with one field name both map to the same model
        // column. Each grid column rereads the headers: 10 grid columns over 50 model columns read
        // up to 500 headers.
        for (int c = 0; c < count; ++c) {
            const QString name = source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (name.compare(FColumns[i].FieldName, Qt::CaseInsensitive) == 0) {
                FSourceColumns[i] = c;
                break;
            }
        }
    }
}

QModelIndex GridColumnsModel::SourceIndex(int row, int column) const
{
    const int sourceColumn = SourceColumn(column);
    // An unmapped column gives an invalid index, whose data is an empty QVariant for every role.
    if (!FSource || sourceColumn < 0)
        return {};
    return FSource->index(row, sourceColumn);
}

QVariant GridColumnsModel::Value(int row, int column) const
{
    const QModelIndex source = SourceIndex(row, column);
    if (!source.isValid())
        return {};
    // The model's typed value wins: a model giving ValueRole 12.5 and DisplayRole "12,50" yields
    // the double 12.5.
    const QVariant value = source.data(DataSource::ValueRole);
    if (value.isValid())
        return value;
    // Models without typed values: their edit value, but an empty text is no value.
    const QVariant edit = source.data(Qt::EditRole);
    // An empty string from the edit role becomes an invalid value, so an empty cell is no value
    // rather than an empty text.
    if (edit.typeId() == QMetaType::QString && edit.toString().isEmpty())
        return {};
    return edit;
}

QString GridColumnsModel::Text(int row, int column) const
{
    return ValueAndText(row, column).second;
}

std::pair<QVariant, QString> GridColumnsModel::ValueAndText(int row, int column) const
{
    QVariant value = Value(row, column);
    // Text comes from three places in order: the column's pattern or the date format, then the
    // model's display text, then PlainText. A double 1234.5 under "#,##0.00" takes the pattern.
    // Without a pattern it takes the model's display text, and a model with none gives
    // FormatGeneral's text.
    if (std::optional<QString> text = FormatGridValue(value, Column(column).DisplayFormat))
        return {std::move(value), std::move(*text)};
    const QVariant shown = SourceIndex(row, column).data(Qt::DisplayRole);
    if (shown.isValid())
        return {std::move(value), shown.toString()};
    QString plain = PlainText(value);
    return {std::move(value), std::move(plain)};
}

int GridColumnsModel::rowCount(const QModelIndex& parent) const
{
    // Child indexes have no rows, because the grid is flat.
    if (parent.isValid() || !FSource)
        return 0;
    return FSource->rowCount();
}

int GridColumnsModel::columnCount(const QModelIndex& parent) const
{
    // The count is the grid's column list, not the model's; unmapped columns are counted and show
    // empty.
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant GridColumnsModel::data(const QModelIndex& index, int role) const
{
    if (!IsCell(index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case DataSource::ValueRole:
        return Value(index.row(), index.column());
    // Only numbers are forced right; for anything else the model's own alignment, if any, is
    // passed through below.
    case Qt::TextAlignmentRole:
        if (IsGridNumber(Value(index.row(), index.column())))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        break;
    default:
        break;
    }
    // Every other role, and alignment for non-numbers, comes from the mapped model cell; an
    // unmapped column returns nothing.
    return SourceIndex(index.row(), index.column()).data(role);
}

bool GridColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!FEditable || !IsCell(index))
        return false;
    const QModelIndex source = SourceIndex(index.row(), index.column());
    // The role goes to the model as given, and the model's answer is the result.
    return source.isValid() && FSource->setData(source, value, role);
}

QVariant GridColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are 1-based numbers, so section 0 shows 1; other roles give nothing.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole) {
        const GridColumn& column = Column(section);
        return column.Title.isEmpty() ? column.FieldName : column.Title;
    }
    return {};
}

Qt::ItemFlags GridColumnsModel::flags(const QModelIndex& index) const
{
    if (!IsCell(index))
        return Qt::NoItemFlags;
    const QModelIndex source = SourceIndex(index.row(), index.column());
    // A cell of an unmapped column stays enabled and selectable; editing is stripped unless the
    // grid is editable.
    Qt::ItemFlags flags = source.isValid() ? source.flags() : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!FEditable)
        flags &= ~Qt::ItemIsEditable;
    return flags;
}

void GridColumnsModel::OnSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // A child range is not ours. With no columns, columnCount() - 1 would be -1, so nothing is
    // sent.
    if (topLeft.parent().isValid() || FColumns.empty())
        return;
    // Whole rows: a grid column may stand on any of the changed model columns, and a sort by
    // any column must see the change.
    ++FRevision;
    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
}

void GridColumnsModel::OnSourceLayoutAboutToBeChanged()
{
    // The signal goes out first, so views can store their persistent indexes before they are
    // collected. Each is paired with a persistent index on its source row, which the source moves
    // with the row.
    emit layoutAboutToBeChanged();
    FLayoutIndexes = persistentIndexList();
    FLayoutSource.clear();
    FLayoutSource.reserve(static_cast<std::size_t>(FLayoutIndexes.size()));
    for (const QModelIndex& index : std::as_const(FLayoutIndexes))
        FLayoutSource.emplace_back(FSource->index(index.row(), 0));
}

void GridColumnsModel::OnSourceLayoutChanged()
{
    QModelIndexList moved;
    moved.reserve(FLayoutIndexes.size());
    for (qsizetype i = 0; i < FLayoutIndexes.size(); ++i) {
        const QPersistentModelIndex& source = FLayoutSource[static_cast<std::size_t>(i)];
        // The row comes from the source's persistent index and the column from the old grid index.
        // A grid index at (3, 2) whose source row sorted to 7 moves to (7, 2); a row the source
        // dropped becomes invalid.
        moved.append(source.isValid() ? index(source.row(), FLayoutIndexes[i].column()) : QModelIndex());
    }
    changePersistentIndexList(FLayoutIndexes, moved);
    // Both lists are emptied so no persistent source index outlives the change and the next one
    // starts fresh.
    FLayoutIndexes.clear();
    FLayoutSource.clear();
    ++FRevision;
    emit layoutChanged();
}

} // namespace stumpex

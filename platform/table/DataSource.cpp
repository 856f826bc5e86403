#include "platform/table/DataSource.h"

#include "platform/text/NumberFormat.h"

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
        endResetModel();
    });
    connect(&table, &DataTable::RowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&table, &DataTable::CurrentChanged, this, [this] { emit CurrentRowChanged(CurrentRow()); });
}

int DataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FCursor.RecordCount();
}

int DataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Table().FieldCount();
}

QVariant DataSource::data(const QModelIndex& index, int role) const
{
    // While the table's controls are disabled the view may ask for rows that are gone already.
    if (!index.isValid() || index.row() >= FCursor.RecordCount() || index.column() >= Table().FieldCount())
        return {};
    const FieldType type = Table().Fields()[static_cast<std::size_t>(index.column())].Type;
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(FCursor.ValueAt(index.row(), index.column()));
    case ValueRole:
        return TypedValue(FCursor.ValueAt(index.row(), index.column()));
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

int DataSource::CurrentRow() const
{
    return FCursor.RecNo();
}

void DataSource::SetCurrentRow(int row)
{
    const int before = CurrentRow();
    FCursor.MoveTo(row);
    // The table tells about moves of its own cursor; another cursor's moves are told here.
    if (&FCursor != &Table().Cursor() && CurrentRow() != before)
        emit CurrentRowChanged(CurrentRow());
}

} // namespace stumpex

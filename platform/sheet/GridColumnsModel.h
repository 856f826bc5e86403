#pragma once

#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace stumpex {

enum class FooterKind
{
    None,
    Sum
};

// One column of a data grid as its owner describes it.
struct GridColumn
{
    QString FieldName;     // the model column whose horizontal header names this field (letter case ignored)
    QString Title;         // empty: the field name
    int Width = 0;         // in pixels; 0 or less: the grid's default width
    QString DisplayFormat; // number pattern such as "#,##0.00"; empty: the model's own text
    FooterKind Footer = FooterKind::None;
    QString FooterFormat; // empty: the display format, and without one the general format
};

// The grid's columns over any flat table model: column i of this model is the model column that
// carries GridColumn i's field. It formats the cells (numbers by the column's pattern, dates as
// short dates) and passes every change of the model through, so the views above never notice
// that the columns were picked and reordered.
//
// Roles: Qt::DisplayRole the text the grid shows, ValueRole the typed value (the model's
// ValueRole when it has one, otherwise its edit value), Qt::TextAlignmentRole right for numbers;
// other roles come from the model.
class GridColumnsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridColumnsModel(QObject* parent = nullptr);
    ~GridColumnsModel() override;

    // The model is not owned; it may be null.
    void SetSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* SourceModel() const { return FSource; }

    void SetColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& Columns() const { return FColumns; }
    const GridColumn& Column(int column) const { return FColumns.at(static_cast<std::size_t>(column)); }
    // The model column of a grid column; -1 when the model has no such field.
    int SourceColumn(int column) const;

    // Cells are editable only when this is on and the model allows it.
    void SetEditable(bool editable);
    bool Editable() const { return FEditable; }

    // Counts the changes of the rows, their values and the columns, so that what is worked out
    // from the cells can tell when it is out of date.
    std::uint64_t Revision() const { return FRevision; }

    QVariant Value(int row, int column) const;
    QString Text(int row, int column) const;
    // Both at once, the value read from the model only once (what an export of every cell uses).
    std::pair<QVariant, QString> ValueAndText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void Connect();
    void Disconnect();
    void Bind();
    bool IsCell(const QModelIndex& index) const;
    QModelIndex SourceIndex(int row, int column) const;

    void OnSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnSourceLayoutAboutToBeChanged();
    void OnSourceLayoutChanged();

    QPointer<QAbstractItemModel> FSource;
    std::vector<QMetaObject::Connection> FConnections;
    std::vector<GridColumn> FColumns;
    std::vector<int> FSourceColumns;
    bool FEditable = false;
    std::uint64_t FRevision = 1;
    // Persistent indexes of this model and the source rows they stood on, across a layout change.
    QModelIndexList FLayoutIndexes;
    std::vector<QPersistentModelIndex> FLayoutSource;
};

// Kinds of typed values a grid cell can carry.
bool IsGridNumber(const QVariant& value);
bool IsGridMoney(const QVariant& value);

// The text of a value under a display pattern: numbers by the pattern (when there is one), dates
// as short dates; nothing for other values, which keep the model's own text.
std::optional<QString> FormatGridValue(const QVariant& value, const QString& pattern);

} // namespace stumpex

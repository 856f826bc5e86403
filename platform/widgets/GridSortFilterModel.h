#pragma once

#include <QCollator>
#include <QDate>
#include <QSortFilterProxyModel>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace stumpex {

class GridColumnsModel;

struct GridSortKey
{
    int Column = 0;
    Qt::SortOrder Order = Qt::AscendingOrder;

    bool operator==(const GridSortKey&) const = default;
};

// What the user typed into the filter cell of a column. Plain text matches the cells whose shown
// text contains it, letter case ignored. A leading comparison ("=", "<>", "<", "<=", ">", ">=")
// compares numbers as numbers and dates as dates when the operand reads as one, and otherwise
// compares the shown text, letter case ignored.
class GridFilter
{
public:
    GridFilter() = default;
    explicit GridFilter(const QString& text);

    bool IsEmpty() const { return FOperand.isEmpty() && FOp == Op::Contains; }
    bool Matches(const QVariant& value, const QString& text) const;

private:
    enum class Op
    {
        Contains,
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual
    };
    bool Holds(int comparison) const;

    Op FOp = Op::Contains;
    QString FOperand;
    std::optional<double> FNumber;
    QDate FDate;
};

// Sorting and filtering of the loaded rows between a grid's columns and its view, so that the
// table underneath keeps every row in its own order. Sorting is by several columns at once, on
// the typed values (texts as the user's language sorts them); rows that compare equal keep the
// table's order. The filter keeps the rows that match every column's filter.
// A cell value reduced to what ordering needs.
struct GridSortValue
{
    int Kind = 0; // empty, number, date, boolean, text: values of different kinds order by kind
    bool IsMoney = false;
    std::int64_t Units = 0; // money units, a date's day number, a boolean's 0 or 1
    long double Number = 0;
    QString Text;
};

GridSortValue MakeGridSortValue(const QVariant& value);
int CompareGridSortValues(const GridSortValue& left, const GridSortValue& right, const QCollator& collator);

class GridSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit GridSortFilterModel(QObject* parent = nullptr);

    void SetColumnsModel(GridColumnsModel* model);
    GridColumnsModel* ColumnsModel() const { return FColumns; }

    // An empty list gives the table's own order.
    void SetSortKeys(std::vector<GridSortKey> keys);
    const std::vector<GridSortKey>& SortKeys() const { return FKeys; }

    void SetFilterText(int column, const QString& text);
    QString FilterText(int column) const;
    void ClearFilters();
    bool IsFiltered() const;

    // Shows no row at all, whatever the filters (a detail grid whose master has no current row).
    void SetHideAll(bool hide);
    bool HideAll() const { return FHideAll; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void Refilter();
    void UpdateSortCache() const;

    GridColumnsModel* FColumns = nullptr;
    std::vector<GridSortKey> FKeys;
    std::vector<QString> FFilterTexts;
    std::vector<GridFilter> FFilters;
    QCollator FCollator;
    bool FHideAll = false;
    // The cells of the sort columns, one vector per key, as of a revision of the columns model.
    mutable std::vector<std::vector<GridSortValue>> FCache;
    mutable std::vector<GridSortKey> FCacheKeys;
    mutable std::uint64_t FCacheRevision = 0;
};

// Order of two typed cell values: empty first, then numbers by value, dates, booleans and texts
// (by the collator); values of different kinds by their kind.
int CompareGridValues(const QVariant& left, const QVariant& right, const QCollator& collator);

} // namespace stumpex

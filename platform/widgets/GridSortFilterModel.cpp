/*
 * Provides a proxy over the grid's column model that sorts by several keys and filters each column
 * by a typed condition. Each cell is first reduced to a GridSortValue whose Kind orders empty
 * cells before numbers, dates, booleans and text. Within a kind, values compare by exact money
 * units, long doubles, Julian days or the collator. Sorting follows the key list instead of the
 * proxy's own sort column, and per-key value vectors stay cached until the table's revision or the
 * keys change. Each column's filter text is parsed once into a GridFilter, and filterAcceptsRow
 * keeps a row only if every non-empty filter matches it.
 */
#include "platform/widgets/GridSortFilterModel.h"

#include "platform/text/DateText.h"
#include "platform/sheet/GridColumnsModel.h"
#include "platform/values/Money.h"
#include "platform/text/NumberFormat.h"

#include <QLocale>

#include <array>
#include <utility>

namespace stumpex {

namespace {

// A number as the user types or the grid shows it: blanks used as thousands separators are
// dropped, and a point is also taken for the decimal separator.
std::optional<double> ReadNumber(QString text)
{
    // Blanks are removed before parsing, so "1 234,5" reads as 1234.5 in a locale whose decimal
    // separator is a comma.
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    const QLocale locale;
    const QString group = locale.groupSeparator();
    // The group separator is dropped only when it is visible and differs from the decimal point.
    // Blank group separators were already removed above.
    if (!group.trimmed().isEmpty() && group != locale.decimalPoint())
        text.remove(group);
    // The locale parse comes first. On failure, a point is retried as the decimal separator, so
    // "12.5" still reads in a comma locale.
    if (std::optional<double> number = ParseReal(text, locale))
        return number;
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return ParseReal(text, locale);
}

template <typename T> int Order(const T& left, const T& right)
{
    // Uses only operator<, giving -1, 0 or 1.
    return left < right ? -1 : (right < left ? 1 : 0);
}

// The declaration order is the order between kinds: empty cells first and text last, because
// CompareGridSortValues compares the Kind integers.
enum class Kind
{
    Empty,
    Number,
    Date,
    Boolean,
    Text
};

Kind KindOf(const QVariant& value)
{
    // Invalid dates count as empty, so they sort and filter together with blank cells.
    if (!value.isValid() || value.isNull())
        return Kind::Empty;
    if (IsGridNumber(value))
        return Kind::Number;
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? Kind::Date : Kind::Empty;
    if (value.typeId() == QMetaType::Bool)
        return Kind::Boolean;
    return Kind::Text;
}

long double AsReal(const QVariant& value)
{
    return IsGridMoney(value) ? value.value<Money>().ToReal() : static_cast<long double>(value.toDouble());
}

} // namespace

GridSortValue MakeGridSortValue(const QVariant& value)
{
    GridSortValue sortValue;
    const Kind kind = KindOf(value);
    sortValue.Kind = static_cast<int>(kind);
    switch (kind) {
    case Kind::Empty:
        break;
    case Kind::Number:
        // Money also keeps its exact Units, so two money cells compare without rounding.
        sortValue.IsMoney = IsGridMoney(value);
        if (sortValue.IsMoney)
            sortValue.Units = value.value<Money>().Units();
        // A long double holds every 64-bit integer exactly.
        sortValue.Number = value.typeId() == QMetaType::LongLong
                               ? static_cast<long double>(value.toLongLong())
                               : AsReal(value);
        break;
    case Kind::Date:
        sortValue.Units = value.toDate().toJulianDay();
        break;
    case Kind::Boolean:
        sortValue.Units = value.toBool() ? 1 : 0;
        break;
    case Kind::Text:
        sortValue.Text = value.toString();
        break;
    }
    return sortValue;
}

int CompareGridSortValues(const GridSortValue& left, const GridSortValue& right, const QCollator& collator)
{
    // Different kinds never compare by content; any number sorts before any date.
    if (left.Kind != right.Kind)
        return Order(left.Kind, right.Kind);
    switch (static_cast<Kind>(left.Kind)) {
    case Kind::Empty:
        return 0;
    case Kind::Number:
        // A money cell compared with a plain number falls back to the long double Number.
        if (left.IsMoney && right.IsMoney)
            return Order(left.Units, right.Units);
        return Order(left.Number, right.Number);
    case Kind::Date:
    case Kind::Boolean:
        return Order(left.Units, right.Units);
    case Kind::Text:
        break;
    }
    // The collator result is folded to -1, 0 or 1, the same scale the other kinds use.
    const int result = collator.compare(left.Text, right.Text);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CompareGridValues(const QVariant& left, const QVariant& right, const QCollator& collator)
{
    return CompareGridSortValues(MakeGridSortValue(left), MakeGridSortValue(right), collator);
}

// ---- GridFilter ----

GridFilter::GridFilter(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Two-character operators are listed before the one-character ones they start with, so "<=5"
    // is not read as "<" with the operand "=5".
    static const std::array<std::pair<QLatin1StringView, Op>, 6> operators{{
        {QLatin1StringView("<>"), Op::NotEqual},
        {QLatin1StringView("<="), Op::LessOrEqual},
        {QLatin1StringView(">="), Op::GreaterOrEqual},
        {QLatin1StringView("<"), Op::Less},
        {QLatin1StringView(">"), Op::Greater},
        {QLatin1StringView("="), Op::Equal},
    }};
    // Without an operator, the whole trimmed text is the operand.
    FOperand = trimmed;
    for (const auto& [prefix, op] : operators) {
        if (trimmed.startsWith(prefix)) {
            FOp = op;
            FOperand = trimmed.mid(prefix.size()).trimmed();
            break;
        }
    }
    if (FOp == Op::Contains || FOperand.isEmpty())
        return;
    // Both readings are kept, and Matches uses whichever fits the cell's kind. Example: ">=5"
    // gives FNumber 5 and no valid date.
    FNumber = ReadNumber(FOperand);
    FDate = ParseShortDate(FOperand);
}

bool GridFilter::Holds(int comparison) const
{
    switch (FOp) {
    case Op::Equal:
        return comparison == 0;
    case Op::NotEqual:
        return comparison != 0;
    case Op::Less:
        return comparison < 0;
    case Op::LessOrEqual:
        return comparison <= 0;
    case Op::Greater:
        return comparison > 0;
    case Op::GreaterOrEqual:
        return comparison >= 0;
    case Op::Contains:
        break;
    }
    // An operator with no comparison keeps the row.
    return true;
}

bool GridFilter::Matches(const QVariant& value, const QString& text) const
{
    if (FOp == Op::Contains)
        return text.contains(FOperand, Qt::CaseInsensitive);
    if (FOperand.isEmpty()) {
        // "=" alone asks for empty cells, "<>" for filled ones; a comparison still being typed
        // keeps every row.
        if (FOp == Op::Equal)
            return text.isEmpty();
        if (FOp == Op::NotEqual)
            return !text.isEmpty();
        return true;
    }
    const Kind kind = KindOf(value);
    // The numeric comparison applies only when the operand read as a number and the cell holds a
    // number. Otherwise a date comparison is tried, then plain text.
    if (FNumber && kind == Kind::Number) {
        // The number as the cell shows it: what the user sees is what the filter compares.
        const std::optional<double> shown = ReadNumber(text);
        const long double cell = shown ? static_cast<long double>(*shown) : AsReal(value);
        return Holds(Order(cell, static_cast<long double>(*FNumber)));
    }
    if (FDate.isValid() && kind == Kind::Date)
        return Holds(Order(value.toDate(), FDate));
    // A numeric or date condition holds for an empty cell only with "<>".
    if ((FNumber || FDate.isValid()) && text.isEmpty())
        return FOp == Op::NotEqual;
    // The fallback compares the shown text case-insensitively, so ">b" keeps a cell showing "Cat".
    const int comparison = text.compare(FOperand, Qt::CaseInsensitive);
    return Holds(comparison < 0 ? -1 : (comparison > 0 ? 1 : 0));
}

// ---- GridSortFilterModel ----

GridSortFilterModel::GridSortFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // With dynamic sorting and filtering, the proxy sorts and filters again when the source
    // changes.
    setDynamicSortFilter(true);
}

void GridSortFilterModel::SetColumnsModel(GridColumnsModel* model)
{
    FColumns = model;
    setSourceModel(model);
}

void GridSortFilterModel::SetSortKeys(std::vector<GridSortKey> keys)
{
    // Column 0 ascending is only a trigger. lessThan ignores the proxy's sort column and order and
    // applies FKeys with each key's own order.
    FKeys = std::move(keys);
    if (FKeys.empty()) {
        sort(-1); // back to the table's order
        return;
    }
    // The keys are ours; the proxy only needs to be told to sort again.
    if (sortColumn() == 0 && sortOrder() == Qt::AscendingOrder)
        invalidate();
    else
        sort(0, Qt::AscendingOrder);
}

void GridSortFilterModel::SetFilterText(int column, const QString& text)
{
    if (column < 0)
        return;
    const auto index = static_cast<std::size_t>(column);
    // Both vectors grow together, so a column index is valid in both.
    if (FFilterTexts.size() <= index) {
        FFilterTexts.resize(index + 1);
        FFilters.resize(index + 1);
    }
    // An unchanged text skips the refilter.
    if (FFilterTexts[index] == text)
        return;
    FFilterTexts[index] = text;
    FFilters[index] = GridFilter(text);
    Refilter();
}

QString GridSortFilterModel::FilterText(int column) const
{
    if (column < 0 || static_cast<std::size_t>(column) >= FFilterTexts.size())
        return {};
    return FFilterTexts[static_cast<std::size_t>(column)];
}

void GridSortFilterModel::ClearFilters()
{
    // When no filter is active, the texts are cleared without a refilter, because the accepted
    // rows cannot change.
    if (!IsFiltered()) {
        FFilterTexts.clear();
        FFilters.clear();
        return;
    }
    FFilterTexts.clear();
    FFilters.clear();
    Refilter();
}

bool GridSortFilterModel::IsFiltered() const
{
    for (const GridFilter& filter : FFilters) {
        if (!filter.IsEmpty())
            return true;
    }
    return false;
}

void GridSortFilterModel::Refilter()
{
    // One layout change rather than a removal per run of rows: in a sorted view the rows a
    // filter takes away lie scattered, and views pay for every run.
    invalidate();
}

void GridSortFilterModel::UpdateSortCache() const
{
    // A sort compares each row many times: every cell it needs is read once, and read again
    // only after the table or the keys changed.
    if (FCacheRevision == FColumns->Revision() && FCacheKeys == FKeys)
        return;
    const int rows = FColumns->rowCount();
    // One value vector per key, indexed by source row. A key whose column is out of range keeps an
    // empty vector, which lessThan skips.
    FCache.assign(FKeys.size(), {});
    for (std::size_t k = 0; k < FKeys.size(); ++k) {
        const int column = FKeys[k].Column;
        if (column < 0 || column >= FColumns->columnCount())
            continue;
        std::vector<GridSortValue>& values = FCache[k];
        values.reserve(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row)
            values.push_back(MakeGridSortValue(FColumns->Value(row, column)));
    }
    // Keys and revision are recorded last, once every vector is filled.
    FCacheKeys = FKeys;
    FCacheRevision = FColumns->Revision();
}

bool GridSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (!FColumns)
        return false;
    UpdateSortCache();
    // The proxy passes source indexes, which match the source-row indexing of the cache.
    const auto leftRow = static_cast<std::size_t>(left.row());
    const auto rightRow = static_cast<std::size_t>(right.row());
    for (std::size_t k = 0; k < FKeys.size(); ++k) {
        const std::vector<GridSortValue>& values = FCache[k];
        if (leftRow >= values.size() || rightRow >= values.size())
            continue;
        // The first key whose values differ decides, and a descending key flips the result.
        const int result = CompareGridSortValues(values[leftRow], values[rightRow], FCollator);
        if (result != 0)
            return FKeys[k].Order == Qt::AscendingOrder ? result < 0 : result > 0;
    }
    return false; // equal rows keep the table's order: the proxy sorts stably
}

void GridSortFilterModel::SetHideAll(bool hide)
{
    if (hide == FHideAll)
        return;
    FHideAll = hide;
    Refilter();
}

bool GridSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Hiding all rows takes precedence over every filter.
    if (FHideAll)
        return false;
    if (!FColumns || sourceParent.isValid())
        return true;
    const int columns = FColumns->columnCount();
    // Filters past the current column count are ignored, such as after the table lost columns.
    for (std::size_t i = 0; i < FFilters.size() && static_cast<int>(i) < columns; ++i) {
        const GridFilter& filter = FFilters[i];
        if (filter.IsEmpty())
            continue;
        const int column = static_cast<int>(i);
        // Each filter gets both the raw value and the shown text: number and date conditions
        // depend on the value's kind, while text matching uses what the cell shows.
        if (!filter.Matches(FColumns->Value(sourceRow, column), FColumns->Text(sourceRow, column)))
            return false;
    }
    return true;
}

} // namespace stumpex

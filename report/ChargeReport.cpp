/*
 * Builds a ChargeReport for one cut by copying the cut's title fields from the cut cursor and
 * walking a run of species lines of the spices cursor. Each line's volumes and charges are
 * formatted for its row and added to running totals. The totals, the sum to pay and the closing
 * sentence are then formatted from those sums. Neither cursor is moved: rows are read by index
 * through ValuesAt.
 */
#include "report/ChargeReport.h"

#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "platform/table/DataTable.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"
#include "platform/values/Error.h"

#include <algorithm>

namespace stumpex {

namespace {

// A field that holds no double, such as an empty one, counts as 0; MoneyOf and TextOf below give
// zero money and an empty text the same way.
double DoubleOf(const FieldValue& value)
{
    const double* number = std::get_if<double>(&value);
    return number ? *number : 0.0;
}

Money MoneyOf(const FieldValue& value)
{
    const Money* money = std::get_if<Money>(&value);
    return money ? *money : Money::Zero();
}

QString TextOf(const FieldValue& value)
{
    const QString* text = std::get_if<QString>(&value);
    return text ? *text : QString();
}

} // namespace

QString ChargeReport::CutTitle(const QString& cutNumber, const QString& customer)
{
    // Both texts are trimmed, so a number of only spaces also reads as "без номера"; the customer
    // is added in brackets only when it has text.
    QString title = cutNumber.trimmed().isEmpty() ? QStringLiteral("лесосека без номера")
                                                  : QStringLiteral("лесосека № %1").arg(cutNumber.trimmed());
    if (!customer.trimmed().isEmpty())
        title += QStringLiteral(" (%1)").arg(customer.trimmed());
    return title;
}

ChargeReport ChargeReport::FromTables(const TableCursor& cut, const TableCursor& spices, const QLocale& locale)
{
    // Every line the spices cursor presents, from index 0.
    return FromRows(cut, spices, 0, spices.RecordCount(), locale);
}

ChargeReport ChargeReport::FromRows(const TableCursor& cut, const TableCursor& spices, int first, int count,
                                    const QLocale& locale)
{
    ChargeReport report;
    report.Customer = cut.AsText(CutsColumn::Customer);
    report.Forestry = cut.AsText(CutsColumn::Forestry);
    report.SubForestry = cut.AsText(CutsColumn::SubForestry);
    report.Compartment = cut.AsText(CutsColumn::Compartment);
    report.Stand = cut.AsText(CutsColumn::Stand);
    report.Cut = cut.AsText(CutsColumn::Cut);
    report.Ticket = cut.AsText(CutsColumn::TicketNumber) + QStringLiteral(" от ") +
                    FormatShortDate(cut.AsDate(CutsColumn::TicketDate), locale);
    report.CalcDate = FormatShortDate(cut.AsDate(CutsColumn::CalcDate), locale);
    report.Note = cut.AsText(CutsColumn::Note);
    report.Position = cut.AsText(CutsColumn::Position);
    report.Person = cut.AsText(CutsColumn::Person);

    // Volumes are summed as the rows hold them; the charges as exact money, so that the totals
    // cell and the closing sentence can never disagree.
    long double allowed = 0;
    long double actual = 0;
    long double over = 0;
    Money toPay = Money::Zero();
    // A negative count is clamped to 0 for the reservation; the loop then makes no rows, and the
    // report has zero totals.
    report.Rows.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // One row buffer is made from the table's layout and refilled for each line instead of
    // allocating a new row per line.
    RowValues values = spices.Table().NewRow();
    for (int i = first; i < first + count; ++i) {
        spices.ValuesAt(i, values);
        const double rowAllowed = DoubleOf(values.Value(SpicesColumn::VolumeAllowed));
        const double rowActual = DoubleOf(values.Value(SpicesColumn::VolumeActual));
        const double rowOver = DoubleOf(values.Value(SpicesColumn::VolumeOver));
        const Money rowToPay = MoneyOf(values.Value(SpicesColumn::CostToPay));
        allowed += rowAllowed;
        actual += rowActual;
        over += rowOver;
        // Money's += throws Error when the sum outgrows what Money holds; the message is rethrown
        // prefixed with the capitalized cut title. The title always starts with a word, so its
        // first character exists.
        try {
            toPay += rowToPay;
        } catch (const Error& error) {
            QString title = CutTitle(report.Cut, report.Customer);
            title[0] = title[0].toUpper();
            throw Error(title + QStringLiteral(": ") + error.Message());
        }
        // Rows are formatted from the line's own double and Money values, with three decimals for
        // volumes and four for costs.
        report.Rows.push_back(ChargeReportRow{
            TextOf(values.Value(SpicesColumn::Spices)),
            FormatThousands(rowAllowed, 3, locale),
            FormatThousands(rowActual, 3, locale),
            FormatThousands(rowOver, 3, locale),
            FormatThousands(MoneyOf(values.Value(SpicesColumn::CostAverage)), 4, locale),
            FormatThousands(rowToPay, 4, locale),
        });
    }

    // The allowed total uses FormatFixed, without thousands separators, unlike the other totals.
    report.TotalAllowed = FormatFixed(allowed, 3, locale);
    report.TotalActual = FormatThousands(actual, 3, locale);
    report.TotalOver = FormatThousands(over, 3, locale);
    report.ToPaySum = toPay;
    // The total to pay is shown with two decimals, though each row shows four. The closing
    // sentence reuses this text, so the two always read the same.
    report.TotalToPay = FormatThousands(toPay, 2, locale);
    report.Closing = QStringLiteral("Подлежит дополнительной уплате лесопользователем: ") + report.TotalToPay +
                     QStringLiteral(" рублей.");
    return report;
}

} // namespace stumpex

#pragma once

#include "platform/values/Money.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace stumpex {

class TableCursor;

// The fixed texts of the charge report, shared by the page layout and the RTF writer.
namespace ReportText {
inline const QString TitleLine1 = QStringLiteral("РАСЧЕТ");
inline const QString TitleLine2 = QStringLiteral("стоимости дополнительно заготовленной древесины");
inline const QString CustomerLabel = QStringLiteral("Лесопользователь:");
inline const QString ForestryLabel = QStringLiteral("Лесхоз:");
inline const QString SubForestryLabel = QStringLiteral("Лесничество:");
inline const QString CompartmentLabel = QStringLiteral("Квартал №:");
inline const QString StandLabel = QStringLiteral("Выдел №:");
inline const QString CutLabel = QStringLiteral("Лесосека №");
inline const QString TicketLabel = QStringLiteral("Лесорубочный билет:");
inline const QString CalcDateLabel = QStringLiteral("Дата расчета:");
inline const QString SpicesTitle = QStringLiteral("Порода");
inline const QString AllowedTitle = QStringLiteral("Объем древесины по лесорубочному билету, м.куб.");
inline const QString ActualTitle = QStringLiteral("Объем фактической заготовленной древесины, м.куб.");
inline const QString OverTitle = QStringLiteral("Дополнительно заготовленная древесина по породе, м.куб.");
inline const QString AverageTitle = QStringLiteral("Средняя таксовая стоимость, руб./м.куб.");
inline const QString ToPayTitle = QStringLiteral("Стоимость подлежащая доплате, руб.");
inline const QString TotalLabel = QStringLiteral("ИТОГО:");
inline const QString NoAverage = QStringLiteral("х"); // the Cyrillic letter
inline const QString CalculatedBy = QStringLiteral("Расчет выполнил ");
} // namespace ReportText

// One species row of the report, every number already formatted.
struct ChargeReportRow
{
    QString Spices;
    QString VolumeAllowed; // "%2.3n"
    QString VolumeActual;  // "%2.3n"
    QString VolumeOver;    // "%2.3n"
    QString CostAverage;   // "%2.4n"
    QString CostToPay;     // "%2.4n"
};

// What the charge report of one cut shows: the title block, the species rows, the totals, the
// closing sentence, the note and the signature, as texts ready to be set on a page or written to a
// file. It knows no widget, printer or painter.
class ChargeReport
{
public:
    // The report of the cut at the current row of `cut` (a cursor over the cuts table) with the
    // species lines that `spices` presents, in their order; neither cursor moves. Numbers take the
    // separators of `locale`, dates its short format. Throws Error when `cut` has no current row.
    static ChargeReport FromTables(const TableCursor& cut, const TableCursor& spices,
                                   const QLocale& locale = QLocale());
    // The same with the lines at the presented rows first … first + count - 1 of `spices`. When
    // the sum to pay goes beyond what money can hold, the Error names the cut (CutTitle).
    static ChargeReport FromRows(const TableCursor& cut, const TableCursor& spices, int first, int count,
                                 const QLocale& locale = QLocale());

    // How a message names a cut: its number and its customer ("лесосека № 3 (ООО «Лес»)").
    static QString CutTitle(const QString& cutNumber, const QString& customer);

    // Title block
    QString Customer;
    QString Forestry;
    QString SubForestry;
    QString Compartment;
    QString Stand;
    QString Cut;
    QString Ticket; // number, " от ", date
    QString CalcDate;

    std::vector<ChargeReportRow> Rows;

    // Totals row: the allowed volume without thousands separators, the others with them.
    QString TotalAllowed;
    QString TotalActual;
    QString TotalOver;
    QString TotalToPay;
    // The exact sum of the rows' charges that TotalToPay and the closing sentence both show.
    Money ToPaySum;

    QString Closing; // "Подлежит дополнительной уплате лесопользователем: … рублей."
    QString Note;    // line breaks as "\n"
    QString Position;
    QString Person;
};

} // namespace stumpex

#pragma once

#include "data/CutItems.h"
#include "data/DocumentTestSupport.h"
#include "model/Cut.h"
#include "report/ChargeReport.h"

#include <QDate>
#include <QString>

#include <memory>

namespace stumpex::test {

// A document with cuts added through the cuts module, as the cut dialog adds them.
class ReportDocument
{
public:
    ReportDocument() { FCuts.NewFile(); }

    // A cut with a recognisable title block and the given lines; returns its identifier.
    template <typename... Lines> std::int32_t Add(const QString& customer, Lines... lines)
    {
        TCut cut = CutWith(std::move(lines)...);
        cut.Ticket().SetCustomer(customer);
        cut.Ticket().SetNumber(QStringLiteral("45"));
        cut.Ticket().SetIssueDate(QDate(2024, 1, 10));
        cut.SetCalcDate(QDate(2024, 2, 3));
        cut.Location().SetStand(QStringLiteral("7"));
        cut.Location().SetCut(QStringLiteral("3"));
        cut.SetNote(QStringLiteral("Пробная заметка"));
        FCuts.AddCut(cut);
        return FCuts.CutsTable().Cursor().AsInteger(CutsColumn::ID);
    }

    void AddCut(const TCut& cut) { FCuts.AddCut(cut); }

    // The report of the current cut, read the way the window reads it.
    ChargeReport Report()
    {
        TableCursor lines(FCuts.DMCutsSpices().Spices());
        return ChargeReport::FromTables(FCuts.CutsTable().Cursor(), lines);
    }

    TDMCuts& Cuts() { return FCuts; }

private:
    TDMCuts FCuts;
};

// A cut with `count` species lines named "Сосна 1", "Сосна 2", ….
inline TCut CutWithLines(int count, const QString& customer = QStringLiteral("ООО «Лес»"))
{
    TCut cut = CutWith();
    cut.Ticket().SetCustomer(customer);
    for (int i = 1; i <= count; ++i)
        cut.AddItem(Line(QStringLiteral("Сосна %1").arg(i), 10.0, 12.5, 1000.0 + i, 100100 + i));
    return cut;
}

} // namespace stumpex::test

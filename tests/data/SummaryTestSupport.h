#pragma once

// A small set of documents whose summary is worked out by hand: two enterprises, three districts,
// species shared between documents and species of one document only, a document of version 1,
// empty documents and a damaged one.
#include "DocumentTestSupport.h"
#include "support/TestSupport.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace stumpex::test {

inline CutRecord SummaryCut(std::int32_t id, const QString& forestry, const QString& subForestry, double over,
                            std::int64_t toPayUnits, const QString& customer)
{
    CutRecord cut;
    cut.ID = id;
    cut.Forestry = forestry;
    cut.SubForestry = subForestry;
    cut.Over = over;
    cut.ToPay = toPayUnits;
    cut.Customer = customer;
    return cut;
}

inline LineRecord SummaryLine(std::int32_t id, const QString& name, std::int32_t code, double allowed,
                              double actual, std::int64_t toPayUnits)
{
    LineRecord line;
    line.ID = id;
    line.Spices = name;
    line.SpicesID = code;
    line.Allowed = allowed;
    line.Actual = actual;
    line.Over = actual - allowed;
    line.CostToPay = toPayUnits;
    return line;
}

// "весна.stx" (version 2): Речицкий / Бабчинское cut 1 (Сосна), Речицкий / Холмечское cut 2 (Ель, Сосна).
// "лето.stx" (version 1): Гомельский / Ченковское cut 7 (Сосна), Речицкий / Бабчинское cut 3 (Дуб).
// Sums by hand:
//   Гомельский / Ченковское: 1 cut, 3 m3 over, 333.3333
//   Речицкий / Бабчинское:   2 cuts, 20 + 0.001 m3, 1000.0000 + 0.0001
//   Речицкий / Холмечское:   1 cut, 5.5 m3, 250.5050
//   Речицкий in all:         3 cuts, 25.501 m3, 1250.5051; everything: 4 cuts, 28.501 m3, 1583.8384
//   Дуб 100500:   allowed 1, actual 1.001, over 0.001, 0.0001
//   Ель 100200:   allowed 10, actual 14, over 4, 200.5050
//   Сосна 100100: allowed 100 + 1 + 7, actual 120 + 2.5 + 10, over 20 + 1.5 + 3, 1000 + 50 + 333.3333
struct SummaryFixture
{
    QString Spring;
    QString Summer;

    explicit SummaryFixture(const TempFolder& folder)
    {
        Spring = folder.Write(
            QStringLiteral("весна.stx"),
            Document(2,
                     {SummaryCut(1, QStringLiteral("Речицкий"), QStringLiteral("Бабчинское"), 20.0, 10'000'000,
                                 QStringLiteral("ООО «Бор»")),
                      SummaryCut(2, QStringLiteral("Речицкий"), QStringLiteral("Холмечское"), 5.5, 2'505'050,
                                 QStringLiteral("ИП Ёлкин"))},
                     {SummaryLine(1, QStringLiteral("Сосна"), 100100, 100.0, 120.0, 10'000'000),
                      SummaryLine(2, QStringLiteral("Ель"), 100200, 10.0, 14.0, 2'005'050),
                      SummaryLine(2, QStringLiteral("Сосна"), 100100, 1.0, 2.5, 500'000)}));
        Summer = folder.Write(
            QStringLiteral("лето.stx"),
            Document(1,
                     {SummaryCut(7, QStringLiteral("Гомельский"), QStringLiteral("Ченковское"), 3.0, 3'333'333,
                                 QStringLiteral("ОАО «Древмаркет»")),
                      SummaryCut(3, QStringLiteral("Речицкий"), QStringLiteral("Бабчинское"), 0.001, 1,
                                 QStringLiteral("ООО «Бор»"))},
                     {SummaryLine(7, QStringLiteral("Сосна"), 100100, 7.0, 10.0, 3'333'333),
                      SummaryLine(3, QStringLiteral("Дуб"), 100500, 1.0, 1.001, 1)}));
    }
};

} // namespace stumpex::test

#pragma once

#include <QFont>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <Qt>
#include <vector>

namespace stumpex {

class ChargeReport;

// The charge report set on A4 pages. Positions and sizes are in units of 1/96 inch, measured from
// the top left corner of the printable area (inside the margins).
namespace ReportPage {
inline constexpr double UnitsPerInch = 96.0;
inline constexpr double MillimetresPerInch = 25.4;
// The page and its margins, in millimetres.
inline const QMarginsF MarginsMm{30.1625, 20.108333, 10.00125, 20.108333};
inline constexpr double WidthMm = 210.0;
inline constexpr double HeightMm = 297.0;
inline constexpr double ToUnits(double mm) { return mm / MillimetresPerInch * UnitsPerInch; }
inline const double PrintableHeight = ToUnits(HeightMm) - ToUnits(MarginsMm.top()) - ToUnits(MarginsMm.bottom());
inline const double PrintableWidth = ToUnits(WidthMm) - ToUnits(MarginsMm.left()) - ToUnits(MarginsMm.right());
// What the layout uses of the printable width.
inline constexpr double LayoutWidth = 640.0;
// "Times New Roman" 12 pt: 16 units high.
inline constexpr int FontPixels = 16;
// Space between a box's edge and its text.
inline constexpr double PaddingX = 2.0;
inline constexpr double PaddingY = 1.0;
} // namespace ReportPage

// The font every text of the report is set in, sized in layout units.
QFont ReportFont();

// One line of text in a box, where the painter puts it: its baseline's left end.
struct PlacedLine
{
    double X = 0;
    double Baseline = 0;
    QString Text;
};

// A box on a page, optionally framed, with its text already broken into placed lines.
struct PlacedBox
{
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    bool Framed = false;
    std::vector<PlacedLine> Lines;
};

struct LaidOutPage
{
    std::vector<PlacedBox> Boxes;
};

// Lays one report out on pages: the title block once at the top of the first page, the table
// header once before the first species row, one row per species (rows that do not fit go on to
// the next page, without a repeated header), then the totals and the closing lines. A box that
// grows with its text pushes what lies below it down; no text leaves the layout width. A text
// taller than a whole page is continued on the next page line by line.
std::vector<LaidOutPage> LayOutReport(const ChargeReport& report);

} // namespace stumpex

namespace stumpex {

// Several reports one after another, each starting on a new page.
std::vector<LaidOutPage> LayOutReports(const std::vector<ChargeReport>& reports);

} // namespace stumpex

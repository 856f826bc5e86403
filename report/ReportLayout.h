#pragma once

#include <QMarginsF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace stumpex {

class ChargeReport;
class Hyphenator;
class ReportTypeface;
struct BrokenLine;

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
// Space between a framed box's frame and its text, on every side: a millimetre, so that no text
// touches a frame. A row grows to keep it.
inline constexpr double FramePadding = ToUnits(1.0);
// Space between the edge of an unframed box and its text.
inline constexpr double LabelPaddingX = 2.0;
inline constexpr double LabelPaddingY = 1.0;
} // namespace ReportPage

// One line of text in a box, where the painter puts it: its baseline's left end, and how wide it is.
struct PlacedLine
{
    double X = 0;
    double Baseline = 0;
    QString Text;
    double Width = 0;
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

// Hands each page on as soon as it is full.
using PageSink = std::function<void(LaidOutPage&& page)>;

// Sets charge reports on pages: the title block once at the top of the first page, the table
// header once before the first species row, one row per species (rows that do not fit go on to
// the next page, without a repeated header), then the totals and the closing lines. A box that
// grows with its text pushes what lies below it down; no text leaves the layout width. A text
// taller than a whole page is continued on the next page line by line.
//
// One typesetter serves any number of reports: it keeps the face, the hyphenation patterns and
// the lines it has broken already (the fixed texts of every report are broken once).
class ReportTypesetter
{
public:
    // Hyphenates by the system's Russian patterns.
    ReportTypesetter();
    // Hyphenates by these patterns, which must outlive the typesetter.
    explicit ReportTypesetter(const Hyphenator& hyphenator);
    ~ReportTypesetter();
    ReportTypesetter(const ReportTypesetter&) = delete;
    ReportTypesetter& operator=(const ReportTypesetter&) = delete;

    const ReportTypeface& Typeface() const { return *FTypeface; }

    // Lays one report out, starting on a new page; each page goes to `sink` once it is full and
    // the last when the report ends. Memory does not grow with the number of pages.
    void LayOut(const ChargeReport& report, const PageSink& sink);

    // The text broken into lines no wider than `width`.
    const std::vector<BrokenLine>& Break(const QString& text, double width);

private:
    struct Cache;
    std::unique_ptr<ReportTypeface> FTypeface;
    const Hyphenator& FHyphenator;
    std::unique_ptr<Cache> FCache;
};

// The system's Russian hyphenation patterns, read once.
const Hyphenator& RussianHyphenation();

// One report, or several one after another each starting on a new page, with all their pages.
std::vector<LaidOutPage> LayOutReport(const ChargeReport& report);
std::vector<LaidOutPage> LayOutReports(const std::vector<ChargeReport>& reports);

} // namespace stumpex

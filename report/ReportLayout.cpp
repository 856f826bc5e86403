#include "report/ReportLayout.h"

#include "report/ChargeReport.h"
#include "report/Hyphenation.h"
#include "report/LineBreaker.h"
#include "report/ReportTypeface.h"

#include <QHashFunctions>

#include <algorithm>
#include <unordered_map>

namespace stumpex {

const Hyphenator& RussianHyphenation()
{
    static const Hyphenator patterns;
    return patterns;
}

namespace {

using namespace ReportPage;

constexpr double Fuzz = 0.01;

enum class Align { Left, Centre };

// A box of a band before it is placed: where it stands across the page and what it says.
struct Cell
{
    double X = 0;
    double Width = 0;
    QString Text;
    Align Horizontal = Align::Left;
    bool CentreVertically = false;
    bool Framed = false;

    double PaddingX() const { return Framed ? FramePadding : LabelPaddingX; }
    double PaddingY() const { return Framed ? FramePadding : LabelPaddingY; }
};

// A horizontal strip of boxes that share their top and their height; a band is a list of strips.
struct Strip
{
    double GapBefore = 0;
    double MinHeight = 20;
    std::vector<Cell> Cells;
};

// A cell with its text broken into lines, placed relative to the top of its strip.
struct MeasuredCell
{
    const Cell* Source = nullptr;
    std::vector<PlacedLine> Lines; // X absolute, Baseline from the strip's top
};

// Places strips on pages one after another, handing each page on once it is full.
class Paginator
{
public:
    Paginator(ReportTypesetter& typesetter, const PageSink& sink)
        : FTypesetter(typesetter), FFace(typesetter.Typeface()), FSink(sink)
    {
    }

    // The height the strip takes with its text.
    double Height(const Strip& strip)
    {
        double height = strip.MinHeight;
        for (const Cell& cell : strip.Cells) {
            const std::size_t lines = FTypesetter.Break(cell.Text, cell.Width - 2 * cell.PaddingX()).size();
            if (lines > 0)
                height = std::max(height, FFace.TextHeight(lines) + 2 * cell.PaddingY());
        }
        return height;
    }

    // Places the strip below the previous one; `keepWithNext` is the height of what must follow
    // it on the same page.
    void Place(const Strip& strip, double keepWithNext = 0)
    {
        FCells.clear();
        double height = strip.MinHeight;
        for (const Cell& cell : strip.Cells) {
            FCells.push_back(Measure(cell));
            const MeasuredCell& measured = FCells.back();
            if (!measured.Lines.empty())
                height = std::max(height, measured.Lines.back().Baseline + FFace.Descent() + cell.PaddingY());
        }
        // A vertically centred cell moves its lines into the middle of the final height.
        for (MeasuredCell& cell : FCells) {
            if (!cell.Source->CentreVertically || cell.Lines.empty())
                continue;
            const double textHeight = FFace.TextHeight(cell.Lines.size());
            const double shift = std::max(0.0, (height - 2 * cell.Source->PaddingY() - textHeight) / 2);
            for (PlacedLine& line : cell.Lines)
                line.Baseline += shift;
        }

        double top = FY + (FY > 0 || FFirstPage ? strip.GapBefore : 0.0);
        if (top + height + keepWithNext > PrintableHeight + Fuzz && FY > 0 && height + keepWithNext <= PrintableHeight) {
            NewPage();
            top = 0;
        }
        if (top + height <= PrintableHeight + Fuzz) {
            Put(top, 0, height, height);
            FY = top + height;
            return;
        }
        // Taller than what is left: continue it page by page, line by line.
        if (FY > 0) {
            NewPage();
            top = 0;
        }
        double from = 0;
        while (from < height - Fuzz) {
            const double room = PrintableHeight - top;
            // The part [from, to) of the strip goes on this page: up to the last line that ends in it.
            double to = std::min(height, from + room);
            if (to < height) {
                double cutAt = from;
                for (const MeasuredCell& cell : FCells)
                    for (const PlacedLine& line : cell.Lines) {
                        const double lineBottom = line.Baseline + FFace.Descent();
                        if (line.Baseline - FFace.Ascent() >= from - Fuzz && lineBottom <= to + Fuzz)
                            cutAt = std::max(cutAt, lineBottom);
                    }
                // A single line taller than the page cannot happen at this font size; never stall.
                to = cutAt > from ? cutAt : to;
            }
            Put(top, from, to, height);
            FY = top + (to - from);
            from = to;
            if (from < height - Fuzz) {
                NewPage();
                top = 0;
            }
        }
    }

    // Hands on the last page.
    void Finish()
    {
        FSink(std::move(FPage));
        FPage = LaidOutPage();
    }

private:
    MeasuredCell Measure(const Cell& cell)
    {
        MeasuredCell measured;
        measured.Source = &cell;
        const double inner = cell.Width - 2 * cell.PaddingX();
        const std::vector<BrokenLine>& lines = FTypesetter.Break(cell.Text, inner);
        double baseline = cell.PaddingY() + FFace.Ascent();
        measured.Lines.reserve(lines.size());
        for (const BrokenLine& line : lines) {
            double x = cell.X + cell.PaddingX();
            if (cell.Horizontal == Align::Centre)
                x += std::max(0.0, (inner - line.Width) / 2);
            measured.Lines.push_back({x, baseline, line.Text, line.Width});
            baseline += FFace.LineSpacing();
        }
        return measured;
    }

    // Puts the part [from, to) of the strip's cells on the current page at `top`.
    void Put(double top, double from, double to, double height)
    {
        for (const MeasuredCell& cell : FCells) {
            PlacedBox box;
            box.X = cell.Source->X;
            box.Y = top;
            box.Width = cell.Source->Width;
            box.Height = std::min(to, height) - from;
            box.Framed = cell.Source->Framed;
            for (const PlacedLine& line : cell.Lines) {
                if (line.Baseline - FFace.Ascent() < from - Fuzz || line.Baseline + FFace.Descent() > to + Fuzz)
                    continue;
                box.Lines.push_back({line.X, top + line.Baseline - from, line.Text, line.Width});
            }
            FPage.Boxes.push_back(std::move(box));
        }
    }

    void NewPage()
    {
        FSink(std::move(FPage));
        FPage = LaidOutPage();
        FY = 0;
        FFirstPage = false;
    }

    ReportTypesetter& FTypesetter;
    const ReportTypeface& FFace;
    const PageSink& FSink;
    LaidOutPage FPage;
    std::vector<MeasuredCell> FCells;
    double FY = 0;
    bool FFirstPage = true;
};

Cell Label(double x, double width, const QString& text)
{
    return Cell{x, width, text, Align::Left, false, false};
}

Cell Framed(double x, double width, const QString& text, Align horizontal)
{
    return Cell{x, width, text, horizontal, false, true};
}

// The six columns of the table.
constexpr double ColumnX[] = {0, 160, 256, 352, 448, 544};
constexpr double ColumnWidth[] = {160, 96, 96, 96, 96, 96};

Strip TableStrip(const QString (&texts)[6], bool header)
{
    Strip strip;
    strip.MinHeight = header ? 112 : 20;
    strip.Cells.reserve(6);
    for (int i = 0; i < 6; ++i) {
        Cell cell = Framed(ColumnX[i], ColumnWidth[i], texts[i], i == 0 && !header ? Align::Left : Align::Centre);
        cell.CentreVertically = header;
        strip.Cells.push_back(std::move(cell));
    }
    return strip;
}

Strip RowStrip(const ChargeReportRow& row)
{
    const QString texts[6] = {row.Spices, row.VolumeAllowed, row.VolumeActual, row.VolumeOver, row.CostAverage,
                              row.CostToPay};
    return TableStrip(texts, false);
}

std::vector<Strip> TitleBand(const ChargeReport& report)
{
    std::vector<Strip> strips;
    strips.push_back({4, 44, {Label(0, LayoutWidth, ReportText::TitleLine1 + QLatin1Char('\n') + ReportText::TitleLine2)}});
    strips.push_back({16, 40, {Label(0, 160, ReportText::CustomerLabel), Label(160, 480, report.Customer)}});
    const std::pair<const QString*, const QString*> fields[] = {
        {&ReportText::ForestryLabel, &report.Forestry},   {&ReportText::SubForestryLabel, &report.SubForestry},
        {&ReportText::CompartmentLabel, &report.Compartment}, {&ReportText::StandLabel, &report.Stand},
        {&ReportText::CutLabel, &report.Cut},             {&ReportText::TicketLabel, &report.Ticket},
        {&ReportText::CalcDateLabel, &report.CalcDate},
    };
    double gap = 4;
    for (const auto& [label, value] : fields) {
        strips.push_back({gap, 20, {Label(0, 160, *label), Label(160, 480, *value)}});
        gap = 0;
    }
    return strips;
}

struct BreakKey
{
    QString Text;
    double Width = 0;
    bool operator==(const BreakKey& other) const { return Width == other.Width && Text == other.Text; }
};

struct BreakKeyHash
{
    std::size_t operator()(const BreakKey& key) const noexcept
    {
        return qHash(key.Text) ^ (std::hash<double>()(key.Width) << 1);
    }
};

} // namespace

struct ReportTypesetter::Cache
{
    // The lines of the texts that had to be broken (the header's titles come back with every
    // report). The first ones met are kept; past the limit a text is broken anew each time.
    static constexpr std::size_t Limit = 1024;
    std::unordered_map<BreakKey, std::vector<BrokenLine>, BreakKeyHash> Lines;
    // A text that fits its line whole, handed out until the next call.
    std::vector<BrokenLine> One;
    std::vector<BrokenLine> Scratch;
};

ReportTypesetter::ReportTypesetter() : ReportTypesetter(RussianHyphenation()) {}

ReportTypesetter::ReportTypesetter(const Hyphenator& hyphenator)
    : FTypeface(std::make_unique<ReportTypeface>()), FHyphenator(hyphenator), FCache(std::make_unique<Cache>())
{
}

ReportTypesetter::~ReportTypesetter() = default;

const std::vector<BrokenLine>& ReportTypesetter::Break(const QString& text, double width)
{
    Cache& cache = *FCache;
    // Most texts (every figure) fit their box on one line: measured, not kept.
    if (text.isEmpty()) {
        cache.One.clear();
        return cache.One;
    }
    if (!text.contains(u'\n') && !text.contains(u'\r') && !text.endsWith(u' ')) {
        const double advance = FTypeface->Advance(text);
        if (advance <= width + Fuzz) {
            cache.One.resize(1);
            cache.One.front().Text = text;
            cache.One.front().Width = advance;
            return cache.One;
        }
    }
    BreakKey key{text, width};
    const auto found = cache.Lines.find(key);
    if (found != cache.Lines.end())
        return found->second;
    std::vector<BrokenLine> lines = BreakLines(text, width, *FTypeface, FHyphenator);
    if (cache.Lines.size() >= Cache::Limit) {
        cache.Scratch = std::move(lines);
        return cache.Scratch;
    }
    return cache.Lines.emplace(std::move(key), std::move(lines)).first->second;
}

void ReportTypesetter::LayOut(const ChargeReport& report, const PageSink& sink)
{
    Paginator pages(*this, sink);
    for (const Strip& strip : TitleBand(report))
        pages.Place(strip);

    const QString headerTexts[6] = {ReportText::SpicesTitle, ReportText::AllowedTitle, ReportText::ActualTitle,
                                    ReportText::OverTitle,   ReportText::AverageTitle, ReportText::ToPayTitle};
    Strip header = TableStrip(headerTexts, true);
    header.GapBefore = 4; // the title band ends 4 below its last line

    const QString totalTexts[6] = {ReportText::TotalLabel, report.TotalAllowed,   report.TotalActual,
                                   report.TotalOver,       ReportText::NoAverage, report.TotalToPay};
    Strip totals = TableStrip(totalTexts, false);

    // The header never stays alone at the bottom of a page: it keeps the first row (or, for a cut
    // without lines, the totals) with it.
    pages.Place(header, pages.Height(report.Rows.empty() ? totals : RowStrip(report.Rows.front())));
    for (const ChargeReportRow& row : report.Rows)
        pages.Place(RowStrip(row));
    pages.Place(totals);
    pages.Place({24, 20, {Label(0, LayoutWidth, report.Closing)}});
    pages.Place({16, 20, {Label(0, LayoutWidth, report.Note)}});
    // "Расчет выполнил" never ends a page without the position and name that sign the charge.
    const Strip signature{0, 20, {Label(0, 352, report.Position), Label(444, 192, report.Person)}};
    pages.Place({16, 20, {Label(0, 352, ReportText::CalculatedBy)}}, pages.Height(signature));
    pages.Place(signature);
    pages.Finish();
}

std::vector<LaidOutPage> LayOutReport(const ChargeReport& report)
{
    std::vector<LaidOutPage> pages;
    ReportTypesetter typesetter;
    typesetter.LayOut(report, [&pages](LaidOutPage&& page) { pages.push_back(std::move(page)); });
    return pages;
}

std::vector<LaidOutPage> LayOutReports(const std::vector<ChargeReport>& reports)
{
    std::vector<LaidOutPage> pages;
    ReportTypesetter typesetter;
    for (const ChargeReport& report : reports)
        typesetter.LayOut(report, [&pages](LaidOutPage&& page) { pages.push_back(std::move(page)); });
    return pages;
}

} // namespace stumpex

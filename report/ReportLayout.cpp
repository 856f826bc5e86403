#include "report/ReportLayout.h"

#include "report/ChargeReport.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace stumpex {

QFont ReportFont()
{
    // Liberation Serif stands in for Times New Roman where it is missing: same metrics.
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(ReportPage::FontPixels);
    font.setWeight(QFont::Normal);
    // Measured once at layout time and painted at any resolution: outlines, not hinted pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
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
};

// A horizontal strip of boxes that share their top and their height; a band is a list of strips.
struct Strip
{
    double GapBefore = 0;
    double MinHeight = 20;
    std::vector<Cell> Cells;
};

struct Line
{
    QString Text;
    double Width = 0;
};

// A cell with its text broken into lines, placed relative to the top of its strip.
struct MeasuredCell
{
    const Cell* Source = nullptr;
    std::vector<PlacedLine> Lines; // X absolute, Baseline from the strip's top
};

class Measurer
{
public:
    Measurer() : FFont(ReportFont()), FMetrics(FFont) {}

    double Ascent() const { return FMetrics.ascent(); }
    double Descent() const { return FMetrics.descent(); }
    double LineSpacing() const { return FMetrics.lineSpacing(); }
    double TextHeight(std::size_t lines) const
    {
        return lines == 0 ? 0.0 : FMetrics.height() + static_cast<double>(lines - 1) * FMetrics.lineSpacing();
    }

    // Breaks the text at word boundaries, and inside a word that is wider than the box.
    std::vector<Line> Break(const QString& text, double width) const
    {
        std::vector<Line> lines;
        if (text.isEmpty())
            return lines;
        if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
            const double advance = FMetrics.horizontalAdvance(text);
            if (advance <= width + Fuzz) {
                lines.push_back({text, advance});
                return lines;
            }
        }
        QString paragraphText = text;
        paragraphText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        paragraphText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList paragraphs = paragraphText.split(QLatin1Char('\n'));
        for (const QString& paragraph : paragraphs) {
            if (paragraph.isEmpty()) {
                lines.push_back({QString(), 0.0});
                continue;
            }
            QTextLayout layout(paragraph, FFont);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                QString part = paragraph.mid(line.textStart(), line.textLength());
                while (part.endsWith(QLatin1Char(' ')))
                    part.chop(1);
                lines.push_back({part, FMetrics.horizontalAdvance(part)});
            }
            layout.endLayout();
        }
        return lines;
    }

private:
    QFont FFont;
    QFontMetricsF FMetrics;
};

// Places strips on pages one after another.
class Paginator
{
public:
    explicit Paginator(const Measurer& measurer) : FMeasurer(measurer) { FPages.emplace_back(); }

    // The height the strip takes with its text.
    double Height(const Strip& strip) const
    {
        double height = strip.MinHeight;
        for (const Cell& cell : strip.Cells) {
            const auto lines = FMeasurer.Break(cell.Text, cell.Width - 2 * PaddingX);
            height = std::max(height, FMeasurer.TextHeight(lines.size()) + 2 * PaddingY);
        }
        return height;
    }

    // Places the strip below the previous one; `keepWithNext` is the height of what must follow
    // it on the same page.
    void Place(const Strip& strip, double keepWithNext = 0)
    {
        std::vector<MeasuredCell> cells;
        double height = strip.MinHeight;
        for (const Cell& cell : strip.Cells) {
            MeasuredCell measured = Measure(cell);
            cells.push_back(std::move(measured));
        }
        for (const MeasuredCell& cell : cells) {
            const double textBottom = cell.Lines.empty() ? 0.0 : cell.Lines.back().Baseline + FMeasurer.Descent();
            height = std::max(height, textBottom + PaddingY);
        }
        // A vertically centred cell moves its lines into the middle of the final height.
        for (MeasuredCell& cell : cells) {
            if (!cell.Source->CentreVertically || cell.Lines.empty())
                continue;
            const double textHeight = FMeasurer.TextHeight(cell.Lines.size());
            const double shift = std::max(0.0, (height - 2 * PaddingY - textHeight) / 2);
            for (PlacedLine& line : cell.Lines)
                line.Baseline += shift;
        }

        double top = FY + (FY > 0 ? strip.GapBefore : (FPages.size() == 1 ? strip.GapBefore : 0.0));
        if (top + height + keepWithNext > PrintableHeight + Fuzz && FY > 0 && height + keepWithNext <= PrintableHeight) {
            NewPage();
            top = 0;
        }
        if (top + height <= PrintableHeight + Fuzz) {
            Put(cells, top, 0, height, height);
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
                for (const MeasuredCell& cell : cells)
                    for (const PlacedLine& line : cell.Lines) {
                        const double lineBottom = line.Baseline + FMeasurer.Descent();
                        if (line.Baseline - FMeasurer.Ascent() >= from - Fuzz && lineBottom <= to + Fuzz)
                            cutAt = std::max(cutAt, lineBottom);
                    }
                // A single line taller than the page cannot happen at this font size; never stall.
                to = cutAt > from ? cutAt : to;
            }
            Put(cells, top, from, to, height);
            FY = top + (to - from);
            from = to;
            if (from < height - Fuzz) {
                NewPage();
                top = 0;
            }
        }
    }

    std::vector<LaidOutPage> TakePages() { return std::move(FPages); }

private:
    MeasuredCell Measure(const Cell& cell) const
    {
        MeasuredCell measured;
        measured.Source = &cell;
        const double inner = cell.Width - 2 * PaddingX;
        const auto lines = FMeasurer.Break(cell.Text, inner);
        double baseline = PaddingY + FMeasurer.Ascent();
        for (const Line& line : lines) {
            double x = cell.X + PaddingX;
            if (cell.Horizontal == Align::Centre)
                x += std::max(0.0, (inner - line.Width) / 2);
            measured.Lines.push_back({x, baseline, line.Text});
            baseline += FMeasurer.LineSpacing();
        }
        return measured;
    }

    // Puts the part [from, to) of the strip's cells on the current page at `top`.
    void Put(const std::vector<MeasuredCell>& cells, double top, double from, double to, double height)
    {
        LaidOutPage& page = FPages.back();
        for (const MeasuredCell& cell : cells) {
            PlacedBox box;
            box.X = cell.Source->X;
            box.Y = top;
            box.Width = cell.Source->Width;
            box.Height = std::min(to, height) - from;
            box.Framed = cell.Source->Framed;
            for (const PlacedLine& line : cell.Lines) {
                if (line.Baseline - FMeasurer.Ascent() < from - Fuzz || line.Baseline + FMeasurer.Descent() > to + Fuzz)
                    continue;
                box.Lines.push_back({line.X, top + line.Baseline - from, line.Text});
            }
            page.Boxes.push_back(std::move(box));
        }
    }

    void NewPage()
    {
        FPages.emplace_back();
        FY = 0;
    }

    const Measurer& FMeasurer;
    std::vector<LaidOutPage> FPages;
    double FY = 0;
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
    for (int i = 0; i < 6; ++i) {
        Cell cell = Framed(ColumnX[i], ColumnWidth[i], texts[i], i == 0 && !header ? Align::Left : Align::Centre);
        cell.CentreVertically = header;
        strip.Cells.push_back(std::move(cell));
    }
    return strip;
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

} // namespace

std::vector<LaidOutPage> LayOutReport(const ChargeReport& report)
{
    const Measurer measurer;
    Paginator pages(measurer);
    for (const Strip& strip : TitleBand(report))
        pages.Place(strip);

    const QString headerTexts[6] = {ReportText::SpicesTitle, ReportText::AllowedTitle, ReportText::ActualTitle,
                                    ReportText::OverTitle,   ReportText::AverageTitle, ReportText::ToPayTitle};
    Strip header = TableStrip(headerTexts, true);
    header.GapBefore = 4; // the title band ends 4 below its last line

    std::vector<Strip> rows;
    rows.reserve(report.Rows.size());
    for (const ChargeReportRow& row : report.Rows) {
        const QString texts[6] = {row.Spices,     row.VolumeAllowed, row.VolumeActual,
                                  row.VolumeOver, row.CostAverage,   row.CostToPay};
        rows.push_back(TableStrip(texts, false));
    }

    const QString totalTexts[6] = {ReportText::TotalLabel, report.TotalAllowed,   report.TotalActual,
                                   report.TotalOver,       ReportText::NoAverage, report.TotalToPay};
    Strip totals = TableStrip(totalTexts, false);
    totals.Cells[0].Horizontal = Align::Left;

    // The header never stays alone at the bottom of a page: it keeps the first row (or, for a cut
    // without lines, the totals) with it.
    pages.Place(header, pages.Height(rows.empty() ? totals : rows.front()));
    for (const Strip& row : rows)
        pages.Place(row);
    pages.Place(totals);
    pages.Place({24, 20, {Label(0, LayoutWidth, report.Closing)}});
    pages.Place({16, 20, {Label(0, LayoutWidth, report.Note)}});
    pages.Place({16, 20, {Label(0, 352, ReportText::CalculatedBy)}});
    pages.Place({0, 20, {Label(0, 352, report.Position), Label(444, 192, report.Person)}});
    return pages.TakePages();
}

} // namespace stumpex

namespace stumpex {

std::vector<LaidOutPage> LayOutReports(const std::vector<ChargeReport>& reports)
{
    std::vector<LaidOutPage> pages;
    for (const ChargeReport& report : reports) {
        std::vector<LaidOutPage> own = LayOutReport(report);
        pages.insert(pages.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    return pages;
}

} // namespace stumpex

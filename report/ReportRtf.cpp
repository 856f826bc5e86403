#include "report/ReportRtf.h"

#include "report/ChargeReport.h"
#include "report/ReportLayout.h"
#include "platform/text/TextCodec.h"

#include <cmath>

namespace stumpex {

namespace {

// Twips (1/1440 inch) from layout units (1/96 inch) and from millimetres.
int Twips(double units)
{
    return static_cast<int>(std::lround(units * 15.0));
}

int TwipsFromMm(double mm)
{
    return static_cast<int>(std::lround(mm / ReportPage::MillimetresPerInch * 1440.0));
}

class RtfWriter
{
public:
    void Raw(const char* control) { FOut.append(control); }
    void Raw(const QByteArray& control) { FOut.append(control); }

    // Text with the characters RTF reserves escaped; a line break becomes \line.
    void Text(const QString& text)
    {
        for (const QChar ch : text) {
            const char16_t code = ch.unicode();
            if (code == u'\n') {
                FOut.append("\\line ");
            } else if (code == u'\r') {
                continue;
            } else if (code == u'\\' || code == u'{' || code == u'}') {
                FOut.append('\\');
                FOut.append(static_cast<char>(code));
            } else if (code == u'\t') {
                FOut.append("\\tab ");
            } else if (code >= 0x20 && code < 0x80) {
                FOut.append(static_cast<char>(code));
            } else if (code < 0x20) {
                continue; // other control characters have no place in a printed form
            } else {
                // \uN takes a signed 16-bit number; a reader without Unicode shows the letter of
                // the document's code page that follows it instead.
                FOut.append("\\u");
                FOut.append(QByteArray::number(static_cast<qint16>(code)));
                const QByteArray fallback = EncodeWindows1251(QString(ch));
                const auto byte = static_cast<unsigned char>(fallback.isEmpty() ? '?' : fallback.front());
                FOut.append("\\'");
                FOut.append(QByteArray::number(byte, 16).rightJustified(2, '0'));
            }
        }
    }

    // One table row: cells given by their right edges (twips from the left margin) and texts. The
    // header row is an ordinary row: like the printed report, the table does not repeat it on the
    // pages that follow.
    struct RowCell
    {
        int Right;
        QString Text;
        bool Centred;
    };
    void Row(const std::vector<RowCell>& cells, bool framed, int minHeight, bool header = false)
    {
        FOut.append("\\trowd\\trgaph30\\trleft0");
        FOut.append("\\trrh" + QByteArray::number(minHeight));
        for (const RowCell& cell : cells) {
            if (framed)
                FOut.append("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                            "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
            if (header)
                FOut.append("\\clvertalc");
            FOut.append("\\cellx" + QByteArray::number(cell.Right));
        }
        FOut.append('\n');
        for (const RowCell& cell : cells) {
            FOut.append("\\pard\\intbl\\plain\\f0\\fs24");
            FOut.append(cell.Centred ? "\\qc " : "\\ql ");
            Text(cell.Text);
            FOut.append("\\cell\n");
        }
        FOut.append("\\row\n");
    }

    void Paragraph(const QString& text, int spaceBefore)
    {
        FOut.append("\\pard\\plain\\f0\\fs24\\ql");
        if (spaceBefore > 0)
            FOut.append("\\sb" + QByteArray::number(spaceBefore));
        FOut.append(' ');
        Text(text);
        FOut.append("\\par\n");
    }

    QByteArray Take() { return std::move(FOut); }

private:
    QByteArray FOut;
};

// The table's columns: right edges in twips.
const int ColumnRight[] = {Twips(160), Twips(256), Twips(352), Twips(448), Twips(544), Twips(640)};

void WriteTable(RtfWriter& rtf, const QString (&texts)[6], bool leftFirst, int height, bool header = false)
{
    std::vector<RtfWriter::RowCell> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back({ColumnRight[i], texts[i], !(i == 0 && leftFirst)});
    rtf.Row(cells, true, height, header);
}

void WriteReport(RtfWriter& rtf, const ChargeReport& report)
{
    rtf.Paragraph(ReportText::TitleLine1, Twips(4));
    rtf.Paragraph(ReportText::TitleLine2, 0);
    rtf.Paragraph(QString(), 0);

    const std::pair<const QString*, const QString*> fields[] = {
        {&ReportText::CustomerLabel, &report.Customer},
        {&ReportText::ForestryLabel, &report.Forestry},
        {&ReportText::SubForestryLabel, &report.SubForestry},
        {&ReportText::CompartmentLabel, &report.Compartment},
        {&ReportText::StandLabel, &report.Stand},
        {&ReportText::CutLabel, &report.Cut},
        {&ReportText::TicketLabel, &report.Ticket},
        {&ReportText::CalcDateLabel, &report.CalcDate},
    };
    bool first = true;
    for (const auto& [label, value] : fields) {
        rtf.Row({{Twips(160), *label, false}, {Twips(640), *value, false}}, false, Twips(first ? 44 : 20));
        first = false;
    }
    rtf.Paragraph(QString(), 0);

    const QString headerTexts[6] = {ReportText::SpicesTitle, ReportText::AllowedTitle, ReportText::ActualTitle,
                                    ReportText::OverTitle,   ReportText::AverageTitle, ReportText::ToPayTitle};
    WriteTable(rtf, headerTexts, false, Twips(112), true);
    for (const ChargeReportRow& row : report.Rows) {
        const QString texts[6] = {row.Spices,     row.VolumeAllowed, row.VolumeActual,
                                  row.VolumeOver, row.CostAverage,   row.CostToPay};
        WriteTable(rtf, texts, true, Twips(20));
    }
    const QString totals[6] = {ReportText::TotalLabel, report.TotalAllowed,   report.TotalActual,
                               report.TotalOver,       ReportText::NoAverage, report.TotalToPay};
    WriteTable(rtf, totals, true, Twips(20));

    rtf.Paragraph(report.Closing, Twips(24));
    rtf.Paragraph(report.Note, Twips(16));
    rtf.Paragraph(ReportText::CalculatedBy, Twips(16));
    rtf.Row({{Twips(352), report.Position, false}, {Twips(444), QString(), false}, {Twips(636), report.Person, false}},
            false, Twips(20));
}

} // namespace

QByteArray ReportRtf(const std::vector<ChargeReport>& reports)
{
    RtfWriter rtf;
    rtf.Raw("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n");
    rtf.Raw("{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}\n");
    rtf.Raw("{\\colortbl;\\red0\\green0\\blue0;}\n");
    rtf.Raw("\\paperw" + QByteArray::number(TwipsFromMm(ReportPage::WidthMm)) + "\\paperh" +
            QByteArray::number(TwipsFromMm(ReportPage::HeightMm)));
    rtf.Raw("\\margl" + QByteArray::number(TwipsFromMm(ReportPage::MarginsMm.left())) + "\\margr" +
            QByteArray::number(TwipsFromMm(ReportPage::MarginsMm.right())) + "\\margt" +
            QByteArray::number(TwipsFromMm(ReportPage::MarginsMm.top())) + "\\margb" +
            QByteArray::number(TwipsFromMm(ReportPage::MarginsMm.bottom())));
    rtf.Raw("\\sectd\\pgwsxn" + QByteArray::number(TwipsFromMm(ReportPage::WidthMm)) + "\\pghsxn" +
            QByteArray::number(TwipsFromMm(ReportPage::HeightMm)) + "\n");
    bool first = true;
    for (const ChargeReport& report : reports) {
        if (!first)
            rtf.Raw("\\pard\\plain\\page\n");
        first = false;
        WriteReport(rtf, report);
    }
    rtf.Raw("}\n");
    return rtf.Take();
}

} // namespace stumpex

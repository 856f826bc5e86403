#include "report/ReportRtf.h"

#include "platform/text/TextCodec.h"
#include "platform/values/Error.h"
#include "report/ChargeReport.h"
#include "report/ReportLayout.h"

#include <QBuffer>
#include <QIODevice>

#include <cmath>
#include <utility>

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

QByteArray Number(int value)
{
    return QByteArray::number(value);
}

// Where the values of the title block and the person's name stand.
const int ValueTab = Twips(160);
const int PersonTab = Twips(444);
// The table's columns: right edges in twips from the left margin.
const int ColumnRight[] = {Twips(160), Twips(256), Twips(352), Twips(448), Twips(544), Twips(640)};
const int CellPadding = TwipsFromMm(1.0);

// The character formatting every paragraph starts from: Times New Roman 12 pt, Russian, so that
// the word processor hyphenates by its Russian rules.
const char* const PlainText = "\\plain\\f0\\fs24\\lang1049";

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

    // A paragraph of the flow: `format` holds its spacing, indents and tab stops.
    void Paragraph(const QByteArray& format, const QString& text)
    {
        FOut.append("\\pard");
        FOut.append(PlainText);
        FOut.append(format);
        FOut.append(' ');
        Text(text);
        FOut.append("\\par\n");
    }

    // A label and its value on the value's tab stop; a value too long for its line wraps under
    // itself (hanging indent).
    void Field(const QByteArray& spacing, const QString& label, const QString& value)
    {
        FOut.append("\\pard");
        FOut.append(PlainText);
        FOut.append(spacing);
        FOut.append("\\li" + Number(ValueTab) + "\\fi-" + Number(ValueTab) + "\\tx" + Number(ValueTab) + ' ');
        Text(label);
        FOut.append("\\tab ");
        Text(value);
        FOut.append("\\par\n");
    }

    // One row of the framed table: every cell framed, a millimetre of padding, at least
    // `minHeight` twips high, never split across pages. The header row is an ordinary row: like
    // the printed report, the table does not repeat it on the pages that follow.
    void TableRow(const QString (&texts)[6], bool header, int minHeight)
    {
        FOut.append("\\trowd\\trgaph" + Number(CellPadding) + "\\trleft0\\trkeep\\trrh" + Number(minHeight));
        FOut.append("\\trpaddl" + Number(CellPadding) + "\\trpaddr" + Number(CellPadding) + "\\trpaddt" +
                    Number(CellPadding) + "\\trpaddb" + Number(CellPadding) +
                    "\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3\n");
        for (const int right : ColumnRight) {
            if (header)
                FOut.append("\\clvertalc");
            FOut.append("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                        "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
            FOut.append("\\cellx" + Number(right) + '\n');
        }
        for (int i = 0; i < 6; ++i) {
            FOut.append("\\pard\\intbl");
            FOut.append(PlainText);
            FOut.append(i == 0 && !header ? "\\ql " : "\\qc ");
            Text(texts[i]);
            FOut.append("\\cell\n");
        }
        FOut.append("\\row\n");
    }

    QByteArray Take() { return std::exchange(FOut, QByteArray()); }

private:
    QByteArray FOut;
};

QByteArray Spacing(int before, int lineAtLeast = Twips(20))
{
    QByteArray format = "\\sl" + Number(lineAtLeast) + "\\slmult0";
    if (before > 0)
        format += "\\sb" + Number(before);
    return format;
}

void WriteReport(RtfWriter& rtf, const ChargeReport& report, bool newPage)
{
    // Title: two lines at the top of the page.
    rtf.Paragraph((newPage ? QByteArray("\\pagebb") : QByteArray()) + Spacing(Twips(4)), ReportText::TitleLine1);
    rtf.Paragraph(Spacing(0), ReportText::TitleLine2);

    // Title block: the customer 64 units down, in a box of at least two lines; the other fields
    // from 108 down, one line each.
    rtf.Field(Spacing(Twips(20)) + "\\sa" + Number(Twips(24)), ReportText::CustomerLabel, report.Customer);
    const std::pair<const QString*, const QString*> fields[] = {
        {&ReportText::ForestryLabel, &report.Forestry},
        {&ReportText::SubForestryLabel, &report.SubForestry},
        {&ReportText::CompartmentLabel, &report.Compartment},
        {&ReportText::StandLabel, &report.Stand},
        {&ReportText::CutLabel, &report.Cut},
        {&ReportText::TicketLabel, &report.Ticket},
        {&ReportText::CalcDateLabel, &report.CalcDate},
    };
    bool last = false;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        last = i + 1 == std::size(fields);
        rtf.Field(Spacing(0) + (last ? "\\sa" + Number(Twips(4)) : QByteArray()), *fields[i].first,
                  *fields[i].second);
    }

    // The table: its header, a row per species, the totals.
    const QString header[6] = {ReportText::SpicesTitle, ReportText::AllowedTitle, ReportText::ActualTitle,
                               ReportText::OverTitle,   ReportText::AverageTitle, ReportText::ToPayTitle};
    rtf.TableRow(header, true, Twips(112));
    for (const ChargeReportRow& row : report.Rows) {
        const QString texts[6] = {row.Spices,     row.VolumeAllowed, row.VolumeActual,
                                  row.VolumeOver, row.CostAverage,   row.CostToPay};
        rtf.TableRow(texts, false, Twips(20));
    }
    const QString totals[6] = {ReportText::TotalLabel, report.TotalAllowed,   report.TotalActual,
                               report.TotalOver,       ReportText::NoAverage, report.TotalToPay};
    rtf.TableRow(totals, false, Twips(20));

    // The closing sentence, the note and the signature.
    rtf.Paragraph(Spacing(Twips(24)), report.Closing);
    rtf.Paragraph(Spacing(Twips(16)), report.Note);
    rtf.Paragraph(Spacing(Twips(16)) + "\\keepn", ReportText::CalculatedBy); // on the page of the signature
    rtf.Field(Spacing(0) + "\\li0\\fi0\\tx" + Number(PersonTab), report.Position, report.Person);
}

} // namespace

ReportRtfStream::ReportRtfStream(QIODevice& out) : FOut(out) {}

ReportRtfStream::~ReportRtfStream() = default;

namespace {

void WriteAll(QIODevice& out, const QByteArray& bytes)
{
    if (out.write(bytes) != bytes.size())
        throw Error(QStringLiteral("не удалось записать данные"));
}

QByteArray DocumentStart()
{
    const int width = TwipsFromMm(ReportPage::WidthMm);
    const int height = TwipsFromMm(ReportPage::HeightMm);
    const QByteArray margins = "\\margl" + Number(TwipsFromMm(ReportPage::MarginsMm.left())) + "\\margr" +
                               Number(TwipsFromMm(ReportPage::MarginsMm.right())) + "\\margt" +
                               Number(TwipsFromMm(ReportPage::MarginsMm.top())) + "\\margb" +
                               Number(TwipsFromMm(ReportPage::MarginsMm.bottom()));
    QByteArray start = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\uc1\n"
                       "{\\fonttbl{\\f0\\froman\\fcharset204\\fprq2 Times New Roman;}}\n"
                       "{\\colortbl;\\red0\\green0\\blue0;}\n"
                       "{\\info{\\title ";
    RtfWriter title;
    title.Text(QStringLiteral("Расчет доначисления"));
    start += title.Take();
    start += "}}\n";
    // The page, shown as pages; automatic hyphenation.
    start += "\\paperw" + Number(width) + "\\paperh" + Number(height) + margins + "\\viewkind1\\hyphauto1\n";
    start += "\\sectd\\pgwsxn" + Number(width) + "\\pghsxn" + Number(height) + "\\marglsxn" +
             Number(TwipsFromMm(ReportPage::MarginsMm.left())) + "\\margrsxn" +
             Number(TwipsFromMm(ReportPage::MarginsMm.right())) + "\\margtsxn" +
             Number(TwipsFromMm(ReportPage::MarginsMm.top())) + "\\margbsxn" +
             Number(TwipsFromMm(ReportPage::MarginsMm.bottom())) + "\n";
    return start;
}

} // namespace

void ReportRtfStream::Add(const ChargeReport& report)
{
    if (!FStarted) {
        WriteAll(FOut, DocumentStart());
        FStarted = true;
    }
    RtfWriter rtf;
    WriteReport(rtf, report, FReports > 0);
    ++FReports;
    WriteAll(FOut, rtf.Take());
}

void ReportRtfStream::Finish()
{
    if (!FStarted) {
        WriteAll(FOut, DocumentStart());
        FStarted = true;
    }
    WriteAll(FOut, "}\n");
}

QByteArray ReportRtf(const std::vector<ChargeReport>& reports)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ReportRtfStream rtf(buffer);
    for (const ChargeReport& report : reports)
        rtf.Add(report);
    rtf.Finish();
    buffer.close();
    return bytes;
}

} // namespace stumpex

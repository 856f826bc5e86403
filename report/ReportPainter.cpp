#include "report/ReportPainter.h"

#include "platform/values/Error.h"
#include "report/ReportTypeface.h"

#include <QBuffer>
#include <QIODevice>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPen>

namespace stumpex {

namespace {

// The glyphs kept: the first texts met (the fixed texts of the form among them) up to this many;
// the glyphs of any other text are looked up each time it is set.
constexpr qsizetype KeptGlyphRuns = 2048;

} // namespace

ReportPagePainter::ReportPagePainter(const ReportTypeface& typeface) : FTypeface(typeface) {}

void ReportPagePainter::Paint(QPainter& painter, const LaidOutPage& page)
{
    painter.save();
    painter.setFont(FTypeface.Font());
    QPen pen(Qt::black);
    pen.setWidthF(0.75); // a thin line: half a point
    pen.setCosmetic(false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const PlacedBox& box : page.Boxes) {
        if (box.Framed)
            painter.drawRect(QRectF(box.X, box.Y, box.Width, box.Height));
        for (const PlacedLine& line : box.Lines) {
            if (line.Text.isEmpty())
                continue;
            const auto found = FGlyphs.constFind(line.Text);
            QGlyphRun glyphs;
            if (found != FGlyphs.constEnd()) {
                glyphs = *found;
            } else {
                glyphs = FTypeface.Glyphs(line.Text);
                if (FGlyphs.size() < KeptGlyphRuns)
                    FGlyphs.insert(line.Text, glyphs);
            }
            if (glyphs.isEmpty())
                painter.drawText(QPointF(line.X, line.Baseline), line.Text); // a face with the missing letter
            else
                painter.drawGlyphRun(QPointF(line.X, line.Baseline), glyphs);
        }
    }
    painter.restore();
}

void PaintReportPage(QPainter& painter, const LaidOutPage& page)
{
    const ReportTypeface typeface;
    ReportPagePainter(typeface).Paint(painter, page);
}

ReportPageWriter::ReportPageWriter(QPagedPaintDevice& device, const ReportTypeface& typeface)
    : FDevice(device), FPagePainter(typeface)
{
    // The whole sheet is ours to place on: the margins are the report's own.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
    if (!FPainter.begin(&device))
        throw Error(QStringLiteral("Не удалось начать печать отчета."));
    FPainter.setRenderHint(QPainter::Antialiasing);
    FPainter.setRenderHint(QPainter::TextAntialiasing);
    FScaleX = device.logicalDpiX() / ReportPage::UnitsPerInch;
    FScaleY = device.logicalDpiY() / ReportPage::UnitsPerInch;
}

ReportPageWriter::~ReportPageWriter()
{
    if (FPainter.isActive())
        FPainter.end();
}

void ReportPageWriter::Add(const LaidOutPage& page)
{
    if (FPages > 0 && !FDevice.newPage())
        throw Error(QStringLiteral("Не удалось начать новую страницу отчета."));
    ++FPages;
    FPainter.save();
    FPainter.scale(FScaleX, FScaleY);
    FPainter.translate(ReportPage::ToUnits(ReportPage::MarginsMm.left()), ReportPage::ToUnits(ReportPage::MarginsMm.top()));
    FPagePainter.Paint(FPainter, page);
    FPainter.restore();
}

void ReportPageWriter::Finish()
{
    if (FPainter.isActive() && !FPainter.end())
        throw Error(QStringLiteral("Не удалось завершить печать отчета."));
}

void PaintReportPages(QPagedPaintDevice& device, const std::vector<LaidOutPage>& pages)
{
    const ReportTypeface typeface;
    ReportPageWriter writer(device, typeface);
    for (const LaidOutPage& page : pages)
        writer.Add(page);
    writer.Finish();
}

// Collects what the PDF writer writes in small pieces and hands it on in large blocks.
class ReportPdfStream::Blocks : public QIODevice
{
public:
    static constexpr qsizetype BlockSize = 1 << 20;

    explicit Blocks(QIODevice& out) : FOut(out) { open(QIODevice::WriteOnly); }

    // Hands on what is left; false when a write failed.
    bool Drain()
    {
        if (!FBlock.isEmpty() && !FFailed) {
            FFailed = FOut.write(FBlock) != FBlock.size();
            FBlock.clear();
        }
        return !FFailed;
    }

    bool Failed() const { return FFailed; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (FFailed)
            return -1;
        FBlock.append(data, static_cast<qsizetype>(size));
        if (FBlock.size() >= BlockSize && !Drain())
            return -1;
        return size;
    }

private:
    QIODevice& FOut;
    QByteArray FBlock;
    bool FFailed = false;
};

ReportPdfStream::ReportPdfStream(QIODevice& out, const QString& title, const ReportTypeface& typeface)
    : FBlocks(std::make_unique<Blocks>(out)), FWriter(std::make_unique<QPdfWriter>(FBlocks.get()))
{
    FWriter->setTitle(title);
    FWriter->setCreator(QStringLiteral("Таксомер"));
    FWriter->setResolution(1200);
    FPages = std::make_unique<ReportPageWriter>(*FWriter, typeface);
}

ReportPdfStream::~ReportPdfStream()
{
    // The painter lets go of the writer before the writer of its device.
    FPages.reset();
    FWriter.reset();
}

void ReportPdfStream::Add(const LaidOutPage& page)
{
    FPages->Add(page);
    if (FBlocks->Failed())
        throw Error(QStringLiteral("не удалось записать данные"));
}

int ReportPdfStream::PageCount() const
{
    return FPages->PageCount();
}

void ReportPdfStream::Finish()
{
    // A document without a page is still a document: one empty page.
    if (FPages->PageCount() == 0)
        FPages->Add(LaidOutPage());
    FPages->Finish();
    if (!FBlocks->Drain())
        throw Error(QStringLiteral("не удалось записать данные"));
}

QByteArray ReportPdf(const std::vector<LaidOutPage>& pages, const QString& title)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const ReportTypeface typeface;
        ReportPdfStream pdf(buffer, title, typeface);
        for (const LaidOutPage& page : pages)
            pdf.Add(page);
        pdf.Finish();
    }
    return bytes;
}

} // namespace stumpex

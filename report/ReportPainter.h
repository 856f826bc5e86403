#pragma once

#include "report/ReportLayout.h"

#include <QByteArray>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class QPagedPaintDevice;
class QPdfWriter;

namespace stumpex {

class ReportTypeface;

// Paints laid-out pages in the report's face. The glyphs of every text it has set are kept, so
// the texts that come back on every page (titles, labels, common names) are looked up once.
class ReportPagePainter
{
public:
    explicit ReportPagePainter(const ReportTypeface& typeface);

    // The painter's coordinates are layout units (1/96 inch) with the origin at the top left
    // corner of the printable area.
    void Paint(QPainter& painter, const LaidOutPage& page);

private:
    const ReportTypeface& FTypeface;
    QHash<QString, QGlyphRun> FGlyphs;
};

// Paints one laid-out page with a face of its own (for a single picture of a page).
void PaintReportPage(QPainter& painter, const LaidOutPage& page);

// Prints pages one after another on a paged device (a printer, a PDF writer, the preview's
// printer): A4 portrait, each page at its margins. Preview, paper and PDF all come through here.
class ReportPageWriter
{
public:
    // Starts painting; throws Error when the device cannot be painted on.
    ReportPageWriter(QPagedPaintDevice& device, const ReportTypeface& typeface);
    // Ends painting if Finish was not reached (the pages so far stay on the device).
    ~ReportPageWriter();
    ReportPageWriter(const ReportPageWriter&) = delete;
    ReportPageWriter& operator=(const ReportPageWriter&) = delete;

    // Throws Error when the device refuses a new page.
    void Add(const LaidOutPage& page);
    // Ends painting; throws Error when the device failed.
    void Finish();
    int PageCount() const { return FPages; }

private:
    QPagedPaintDevice& FDevice;
    ReportPagePainter FPagePainter;
    QPainter FPainter;
    double FScaleX = 1;
    double FScaleY = 1;
    int FPages = 0;
};

void PaintReportPages(QPagedPaintDevice& device, const std::vector<LaidOutPage>& pages);

// A PDF written page by page into a device (a file, through the one checked write): text kept as
// text, fonts embedded. What is written so far is handed on in large blocks, so the document never
// waits whole in memory.
class ReportPdfStream
{
public:
    ReportPdfStream(QIODevice& out, const QString& title, const ReportTypeface& typeface);
    ~ReportPdfStream();
    ReportPdfStream(const ReportPdfStream&) = delete;
    ReportPdfStream& operator=(const ReportPdfStream&) = delete;

    void Add(const LaidOutPage& page);
    // Writes the end of the document; throws Error when a write failed.
    void Finish();
    int PageCount() const;

private:
    class Blocks;
    std::unique_ptr<Blocks> FBlocks;
    std::unique_ptr<QPdfWriter> FWriter;
    std::unique_ptr<ReportPageWriter> FPages;
};

// The pages as a PDF document in memory.
QByteArray ReportPdf(const std::vector<LaidOutPage>& pages, const QString& title);

} // namespace stumpex

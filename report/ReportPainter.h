#pragma once

#include "report/ReportLayout.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace stumpex {

// Paints one laid-out page. The painter's coordinates are layout units (1/96 inch) with the
// origin at the top left corner of the printable area.
void PaintReportPage(QPainter& painter, const LaidOutPage& page);

// Prints pages on a paged device (a printer, a PDF writer, the preview's printer): A4 portrait,
// each page at its margins. Preview, paper and PDF all come through here. Throws Error when the
// device cannot be painted on.
void PaintReportPages(QPagedPaintDevice& device, const std::vector<LaidOutPage>& pages);

// The pages as a PDF document: text kept as text, fonts embedded.
QByteArray ReportPdf(const std::vector<LaidOutPage>& pages, const QString& title);

} // namespace stumpex

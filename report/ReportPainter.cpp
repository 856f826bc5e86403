#include "report/ReportPainter.h"

#include "platform/values/Error.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

namespace stumpex {

void PaintReportPage(QPainter& painter, const LaidOutPage& page)
{
    painter.save();
    painter.setFont(ReportFont());
    QPen pen(Qt::black);
    pen.setWidthF(0.75); // a thin line: half a point
    pen.setCosmetic(false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const PlacedBox& box : page.Boxes) {
        if (box.Framed)
            painter.drawRect(QRectF(box.X, box.Y, box.Width, box.Height));
        for (const PlacedLine& line : box.Lines)
            painter.drawText(QPointF(line.X, line.Baseline), line.Text);
    }
    painter.restore();
}

void PaintReportPages(QPagedPaintDevice& device, const std::vector<LaidOutPage>& pages)
{
    // The whole sheet is ours to place on: the margins are the report's own.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);

    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Не удалось начать печать отчета."));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scaleX = device.logicalDpiX() / ReportPage::UnitsPerInch;
    const double scaleY = device.logicalDpiY() / ReportPage::UnitsPerInch;
    bool first = true;
    for (const LaidOutPage& page : pages) {
        if (!first && !device.newPage()) {
            painter.end();
            throw Error(QStringLiteral("Не удалось начать новую страницу отчета."));
        }
        first = false;
        painter.save();
        painter.scale(scaleX, scaleY);
        painter.translate(ReportPage::ToUnits(ReportPage::MarginsMm.left()),
                          ReportPage::ToUnits(ReportPage::MarginsMm.top()));
        PaintReportPage(painter, page);
        painter.restore();
    }
    painter.end();
}

QByteArray ReportPdf(const std::vector<LaidOutPage>& pages, const QString& title)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Таксомер"));
        writer.setResolution(1200);
        PaintReportPages(writer, pages);
    }
    return bytes;
}

} // namespace stumpex

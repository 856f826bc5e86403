#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace stumpex {

struct LaidOutPage;

// Where the preview window goes on a screen: its frame (title bar included) inside the screen's
// available area, wide enough for a page at full size where the area allows, as tall as the area.
struct PreviewPlacement
{
    QRect Frame;  // the window with its frame and title bar
    QRect Client; // the window without them: what setGeometry takes
};

// `frame` is how far the window manager's frame reaches beyond the window on each side;
// `wantedWidth` the window's width (without the frame) that shows a page at full size.
PreviewPlacement PlacePreview(const QRect& available, const QMargins& frame, int wantedWidth);

// The report's preview: Qt's print preview of the pages, opened within the screen on the top of
// the first page, at 100 % when the page fits the window's width and fitted to the width
// otherwise. PgUp, PgDn, Home and End turn the pages from the moment it opens. Its print button
// runs `print` (the same print dialog as the main window's "Печать ...") and the preview stays
// open; two more buttons export the report to PDF and to RTF.
struct PreviewActions
{
    std::function<void(QWidget* parent)> Print;
    std::function<void()> ExportPdf;
    std::function<void()> ExportRtf;
};

// Shows the pages in the modal preview until the user closes it.
void ShowReportPreview(QWidget* parent, const QString& title, const std::vector<LaidOutPage>& pages,
                       const PreviewActions& actions);

// Titles of the preview's export actions and of their file dialogs.
inline const QString ExportPdfTitle = QStringLiteral("Экспорт в PDF");
inline const QString ExportRtfTitle = QStringLiteral("Экспорт в RTF");

} // namespace stumpex

#include "ui/ReportPreview.h"

#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"
#include "platform/widgets/PlainText.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportTypeface.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace stumpex {

PreviewPlacement PlacePreview(const QRect& available, const QMargins& frame, int wantedWidth)
{
    const int frameWidth = std::min(wantedWidth + frame.left() + frame.right(), available.width());
    const int frameHeight = available.height();
    const QRect outer(available.left() + (available.width() - frameWidth) / 2, available.top(), frameWidth,
                      frameHeight);
    return {outer, outer.marginsRemoved(frame)};
}

namespace {

// How far the window manager's frame reaches beyond a window: read from the main window when it
// is shown with one, else what the usual frames take.
QMargins FrameMargins(const QWidget* parent)
{
    if (parent && parent->isVisible()) {
        const QWidget* window = parent->window();
        const QRect inner = window->geometry();
        const QRect outer = window->frameGeometry();
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    }
    if (QGuiApplication::platformName() == u"offscreen")
        return {};
    return {4, 30, 4, 4};
}

QScreen* ScreenOf(const QWidget* parent)
{
    if (parent && parent->window()->windowHandle() && parent->window()->windowHandle()->screen())
        return parent->window()->windowHandle()->screen();
    return QGuiApplication::primaryScreen();
}

// One of the preview's own buttons, by its caption (in the language Qt speaks).
QAction* PreviewAction(QPrintPreviewDialog& dialog, const char* caption)
{
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", caption);
    for (QAction* action : dialog.findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// A key for a button of the tool bar, which the keyboard does not reach otherwise; its tip names it.
void KeyFor(QAction& action, const QKeySequence& key)
{
    action.setShortcut(key);
    action.setShortcutContext(Qt::WindowShortcut);
    const QString name = action.text().remove(QStringLiteral(" ...")).remove(u'&');
    action.setToolTip(QStringLiteral("%1 (%2)").arg(name, key.toString(QKeySequence::NativeText)));
}

// Puts the frame of the shown window inside the available area, whatever the frame turned out to be.
void KeepOnScreen(QWidget& window, const QRect& available)
{
    const QRect frame = window.frameGeometry();
    if (available.contains(frame))
        return;
    const QMargins margins(window.geometry().left() - frame.left(), window.geometry().top() - frame.top(),
                           frame.right() - window.geometry().right(), frame.bottom() - window.geometry().bottom());
    const PreviewPlacement placement = PlacePreview(available, margins, std::min(window.width(), available.width()));
    window.setGeometry(placement.Client);
}

} // namespace

void ShowReportPreview(QWidget* parent, const QString& title, const std::vector<LaidOutPage>& pages,
                       const PreviewActions& actions)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(title);

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PreviewDialog"));
    dialog.setWindowTitle(PlainWindowTitle(QStringLiteral("Просмотр: ") + title));

    const ReportTypeface typeface;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&pages, &typeface](QPrinter* target) {
        try {
            ReportPageWriter writer(*target, typeface);
            for (const LaidOutPage& page : pages)
                writer.Add(page);
            writer.Finish();
        } catch (const Error& error) {
            ShowError(error.Message());
        }
    });

    auto* widget = dialog.findChild<QPrintPreviewWidget*>();
    auto* view = widget ? widget->findChild<QGraphicsView*>() : nullptr;

    // Qt's preview prints by itself and then closes; the report's print button takes its place.
    if (QAction* print = PreviewAction(dialog, "Print")) {
        print->setObjectName(QStringLiteral("PrintAction"));
        KeyFor(*print, QKeySequence(QKeySequence::Print));
        QObject::disconnect(print, &QAction::triggered, nullptr, nullptr);
        QObject::connect(print, &QAction::triggered, &dialog, [&dialog, &actions] {
            if (actions.Print)
                actions.Print(&dialog);
        });
    }
    int toolBarWidth = 0;
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(ExportPdfTitle + QStringLiteral(" ..."));
        pdf->setObjectName(QStringLiteral("ExportPdfAction"));
        KeyFor(*pdf, QKeySequence(Qt::CTRL | Qt::Key_E));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&actions] {
            if (actions.ExportPdf)
                actions.ExportPdf();
        });
        QAction* rtf = bar->addAction(ExportRtfTitle + QStringLiteral(" ..."));
        rtf->setObjectName(QStringLiteral("ExportRtfAction"));
        KeyFor(*rtf, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
        QObject::connect(rtf, &QAction::triggered, &dialog, [&actions] {
            if (actions.ExportRtf)
                actions.ExportRtf();
        });
        toolBarWidth = bar->sizeHint().width();
    }

    // PgUp, PgDn, Home and End turn the pages, wherever the keyboard is in the window: they press
    // the preview's own page buttons, so that its page number follows.
    const std::pair<Qt::Key, const char*> turns[] = {{Qt::Key_PageDown, "Next page"},
                                                     {Qt::Key_PageUp, "Previous page"},
                                                     {Qt::Key_Home, "First page"},
                                                     {Qt::Key_End, "Last page"}};
    for (const auto& [key, caption] : turns) {
        QAction* action = PreviewAction(dialog, caption);
        if (!action)
            continue;
        auto* shortcut = new QShortcut(QKeySequence(key), &dialog);
        QObject::connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
    }

    // Within the screen: as wide as a page at full size needs (and the tool bar), as tall as the
    // screen's available area.
    const QScreen* screen = ScreenOf(parent);
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    const int pageWidth = static_cast<int>(std::ceil(ReportPage::WidthMm / ReportPage::MillimetresPerInch * dpi));
    const int wanted = std::max(pageWidth + pageWidth / 10 + 40, toolBarWidth + 24);
    dialog.setGeometry(PlacePreview(available, FrameMargins(parent), wanted).Client);

    // Once the window is up with its final size: full size when the page fits the width (fitted
    // to the width it is at least 100 %), fitted to the width otherwise; on the top of the first
    // page, the keyboard in the pages.
    QTimer::singleShot(0, &dialog, [&dialog, widget, view, available] {
        KeepOnScreen(dialog, available);
        if (!widget)
            return;
        widget->fitToWidth();
        if (widget->zoomFactor() >= 1.0) {
            widget->setZoomFactor(1.0);
            // The preview's zoom box follows only this signal; without it, it would keep showing the
            // fitted factor of a page shown at full size.
            emit widget->previewChanged();
        }
        widget->setCurrentPage(1);
        if (view) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
            view->setFocus(Qt::OtherFocusReason);
        }
    });
    dialog.exec();
}

} // namespace stumpex

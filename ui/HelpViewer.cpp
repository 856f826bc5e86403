#include "HelpViewer.h"

#include "platform/text/MessageBoxes.h"
#include "ui/ScreenFit.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

namespace stumpex {

namespace {

// The help window: the pages in a browser, and back, forward and contents on a tool bar.
class HelpWindow : public QMainWindow
{
public:
    explicit HelpWindow(QWidget* owner) : QMainWindow(owner, Qt::Window)
    {
        setObjectName(QStringLiteral("HelpWindow"));
        setWindowTitle(QStringLiteral("Справка — Таксомер"));
        setAttribute(Qt::WA_DeleteOnClose);

        FBrowser = new QTextBrowser(this);
        FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
        // The pages link only to each other; nothing is handed to other programs.
        FBrowser->setOpenExternalLinks(false);
        setCentralWidget(FBrowser);

        QToolBar* bar = addToolBar(QStringLiteral("Переходы"));
        bar->setObjectName(QStringLiteral("HelpToolBar"));
        bar->setMovable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Назад"),
                                       FBrowser, &QTextBrowser::backward);
        QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                                          QStringLiteral("Вперёд"), FBrowser, &QTextBrowser::forward);
        bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Содержание"), FBrowser,
                       &QTextBrowser::home);
        back->setEnabled(false);
        forward->setEnabled(false);
        connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
        connect(FBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

        // Esc closes the help, as it closes a dialog.
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(close, &QShortcut::activated, this, &QWidget::close);

        resize(760, 600);
    }

    // Wholly on the owner's screen, frame and title bar included: shrunk to it where the screen is
    // small, and in its middle.
    void FitOnScreen(QWidget* owner)
    {
        CentreOnScreen(*this, owner ? owner->screen() : QGuiApplication::primaryScreen());
        KeepOnScreen(*this);
    }

    void Open(const QString& helpFile)
    {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
        if (url != FStart) {
            FStart = url;
            FBrowser->clearHistory();
            FBrowser->setSource(url);
        }
    }

private:
    QTextBrowser* FBrowser = nullptr;
    QUrl FStart;
};

QPointer<HelpWindow>& TheHelpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

void ShowHelp(QWidget* owner, const QString& helpFile)
{
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile()) {
        ShowError(QStringLiteral("Файл справки не найден: %1").arg(QDir::toNativeSeparators(helpFile)));
        return;
    }
    QPointer<HelpWindow>& window = TheHelpWindow();
    if (!window) {
        window = new HelpWindow(owner);
        window->FitOnScreen(owner);
    }
    window->Open(helpFile);
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace stumpex

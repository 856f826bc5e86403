// The ways to open a document besides "Открыть ...": the program's command line, a file dropped
// on the window and the menu "Последние документы". Each ends in OpenDocument, as "Открыть ..."
// does once a file is chosen, so the question about unsaved changes comes first.
#include "ui/Main.h"

#include "config/PathFinder.h"
#include "config/RecentDocuments.h"
#include "data/CutItems.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace stumpex {

namespace {

// The first local ".stx" file among what is dragged; empty when there is none.
QString DroppedDocument(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).suffix().compare(QStringLiteral("stx"), Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

} // namespace

void TFormMain::OpenDocumentAtStart(const QString& AFileName)
{
    // What was read before an error is not shown as a document.
    RunCommand([this, &AFileName] { OpenDocument(QFileInfo(AFileName).absoluteFilePath(), false); });
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedDocument(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event)
{
    const QString fileName = DroppedDocument(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    // The file manager waits until the drop returns; the question about unsaved changes and the
    // opening come after it.
    QTimer::singleShot(0, this, [this, fileName] { RunCommand([this, &fileName] { OpenDocument(fileName); }); });
}

void TFormMain::CreateRecentMenu()
{
    // Owned by the menu bar as the other menus are, so it takes their font.
    RecentMenu = new QMenu(QStringLiteral("Пос&ледние документы"), menuBar());
    RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    FRecent = std::make_unique<TRecentDocuments>(PathFinder->IniFile());
    // Made with the menus, before the grids: an error is shown here, not through RunCommand,
    // whose UpdateView needs the grids.
    try {
        FRecent->Load();
    } catch (const Error& error) {
        ShowError(error.Message());
    }
    UpdateRecentMenu();
}

void TFormMain::UpdateRecentMenu()
{
    // The item that was chosen may be the one running this: it goes once its signal is done.
    for (QAction* old : RecentMenu->actions()) {
        RecentMenu->removeAction(old);
        old->deleteLater();
    }
    const QStringList& files = FRecent->Files();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& fileName = files[i];
        // "&1 …" lets the keyboard pick a document; an '&' in the name stays an '&'.
        QString shown = QDir::toNativeSeparators(fileName);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = RecentMenu->addAction(QStringLiteral("&%1 %2").arg(QString::number(i + 1), shown));
        connect(item, &QAction::triggered, this,
                [this, fileName] { RunCommand([this, &fileName] { OnRecentDocument(fileName); }); });
    }
    RecentMenu->setEnabled(!files.isEmpty());
}

void TFormMain::RememberDocument(const QString& AFileName)
{
    try {
        FRecent->Add(AFileName);
    } catch (const Error& error) {
        ShowError(error.Message());
    }
    UpdateRecentMenu();
}

void TFormMain::OnRecentDocument(const QString& AFileName)
{
    if (!QFileInfo(AFileName).isFile()) {
        ShowError(QStringLiteral("Файл «%1» не найден. Он убран из списка последних документов.")
                      .arg(QDir::toNativeSeparators(AFileName)));
        try {
            FRecent->Remove(AFileName);
        } catch (const Error& error) {
            ShowError(error.Message());
        }
        UpdateRecentMenu();
        return;
    }
    OpenDocument(AFileName);
}

} // namespace stumpex

#include "ui/FileFolders.h"

#include "platform/text/IniFile.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace stumpex {

namespace {

const QString Section = QStringLiteral("Folders");

QString KeyOf(FileFolders::Kind kind)
{
    switch (kind) {
    case FileFolders::Documents:
        return QStringLiteral("Documents");
    case FileFolders::Exports:
        return QStringLiteral("Exports");
    case FileFolders::RateTables:
        break;
    }
    return QStringLiteral("RateTables");
}

} // namespace

QString FileFolders::Folder(Kind kind) const
{
    QString folder;
    try {
        folder = IniKeyFile(FIniFile).ReadString(Section, KeyOf(kind));
    } catch (const Error&) {
        folder.clear();
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return DesktopDocumentsFolder();
    return folder;
}

QString FileFolders::DesktopDocumentsFolder()
{
    // XDG_DOCUMENTS_DIR of ~/.config/user-dirs.dirs ("~/Документы" on a Russian desktop); a
    // folder named there that is gone gives the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void FileFolders::Remember(Kind kind, const QString& chosenFile) const
{
    const QString folder = QFileInfo(chosenFile).absolutePath();
    try {
        IniKeyFile file(FIniFile);
        if (file.ReadString(Section, KeyOf(kind)) != folder)
            file.WriteString(Section, KeyOf(kind), folder);
    } catch (const Error&) {
        // Only a convenience: the next dialog starts in the home folder.
    }
}

} // namespace stumpex

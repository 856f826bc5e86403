#pragma once

#include <QString>

namespace stumpex {

// The folders the file dialogs of the main window start in, remembered between runs in a section
// of their own in the settings file ("Folders"): one for documents, one for exports, one for the
// rate tables a user adds (a new year's table comes to the same mail folder each year). A folder
// never chosen, or one that is gone, gives the user's documents folder as the desktop names it.
class FileFolders
{
public:
    enum Kind { Documents, Exports, RateTables };

    explicit FileFolders(QString iniFile) : FIniFile(std::move(iniFile)) {}

    QString Folder(Kind kind) const;
    // The documents folder of the desktop (XDG_DOCUMENTS_DIR), or the home folder without one.
    static QString DesktopDocumentsFolder();
    // Remembers the folder of a file the user chose. A settings file that can't be written only
    // means the folder is not remembered.
    void Remember(Kind kind, const QString& chosenFile) const;

private:
    QString FIniFile;
};

} // namespace stumpex

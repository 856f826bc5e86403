#include "config/RecentDocuments.h"

#include "platform/text/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace stumpex {

namespace {

QString Key(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

} // namespace

const QString TRecentDocuments::Section = QStringLiteral("RecentDocuments");

TRecentDocuments::TRecentDocuments(QString iniFile) : FIniFile(std::move(iniFile)) {}

QString TRecentDocuments::Normalized(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

void TRecentDocuments::Load()
{
    const IniKeyFile ini(FIniFile);
    FFiles.clear();
    FSaved.clear();
    for (int i = 0; i < MaxCount; ++i) {
        const QString value = ini.ReadString(Section, Key(i));
        FSaved.push_back(value);
        // A hand-edited list may hold gaps and repeats; the list shows each document once.
        if (!value.isEmpty() && !FFiles.contains(value))
            FFiles.push_back(value);
    }
    FLoaded = true;
}

void TRecentDocuments::Add(const QString& fileName)
{
    const QString name = Normalized(fileName);
    if (name.isEmpty())
        return;
    FFiles.removeAll(name);
    FFiles.prepend(name);
    while (FFiles.size() > MaxCount)
        FFiles.removeLast();
    Save();
}

void TRecentDocuments::Remove(const QString& fileName)
{
    if (FFiles.removeAll(fileName) == 0 && FFiles.removeAll(Normalized(fileName)) == 0)
        return;
    Save();
}

void TRecentDocuments::Save()
{
    // Only keys known to differ from the file are written, so the file must have been read.
    if (!FLoaded) {
        const QStringList files = FFiles;
        Load();
        FFiles = files;
    }
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < MaxCount; ++i) {
        const QString value = i < FFiles.size() ? FFiles[i] : QString();
        if (value != FSaved[i])
            entries.emplace_back(Key(i), value);
    }
    // The changed keys in one write of the file; what was written is what the file now holds.
    IniKeyFile(FIniFile).WriteStrings(Section, entries);
    for (int i = 0; i < MaxCount; ++i)
        FSaved[i] = i < FFiles.size() ? FFiles[i] : QString();
}

} // namespace stumpex

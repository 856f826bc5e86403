#pragma once

#include <QString>
#include <QStringList>

namespace stumpex {

// The documents opened or saved last, most recent first, at most eight of them. They are kept in
// the settings file in a section of their own, "RecentDocuments", as the keys File1 … File8 (an
// empty value for a free place); each key is written straight in the file, so no other section
// and no other line of the file changes, and only the keys whose value changed are written.
class TRecentDocuments
{
public:
    static constexpr int MaxCount = 8;
    static const QString Section;

    explicit TRecentDocuments(QString iniFile);

    // Reads the list from the settings file; a missing file or section gives an empty list.
    // Throws Error naming the file when it exists but can't be read.
    void Load();
    const QStringList& Files() const { return FFiles; }

    // Puts the document first (moving it up when it is in the list already) and writes the list.
    // The name is made absolute, so that the same file is one entry however it was named.
    void Add(const QString& fileName);
    // Takes the document out of the list and writes the list; nothing happens when it isn't there.
    void Remove(const QString& fileName);

    // The form of a name the list keeps: absolute and cleaned ("a/../b" → "b").
    static QString Normalized(const QString& fileName);

private:
    // Throws Error naming the file when it can't be written.
    void Save();

    QString FIniFile;
    QStringList FFiles;
    QStringList FSaved; // the values of File1 … File8 as the file holds them
    bool FLoaded = false;
};

} // namespace stumpex

#pragma once

#include <QString>
#include <QStringList>


namespace stumpex {

// One list of short texts that the user grows while editing (customers, positions, persons),
// kept in one section of the settings file as N0=..., N1=... and offered by a combo box.
// Entries keep their order and may repeat; finding an entry to edit or delete ignores letter
// case (Cyrillic included) and takes the first match.
class TStringTable
{
public:
    TStringTable() = default;

    // Replaces the list by the lines of section AName (keys are ignored: every line is one
    // entry, the text after its first '='); a missing file or section gives an empty list.
    // Remembers the file and section for Save. Changed is left as it is.
    void LoadFromFile(const QString& AFileName, const QString& AName);
    // Rewrites the file with section ATable holding the list (the file is read afresh, so
    // whatever else was written to it survives; an empty list leaves the section out).
    // Saved into the file and section it was loaded from, the list is merged with what the file
    // holds now: another program may have saved its own additions and removals since, and those
    // stay. What this list added since its load is added, what it removed is removed; where nobody
    // else touched the section the list is written exactly as it stands. The list then holds what
    // was written. Throws Error when the file can't be written; Changed then stays as it was.
    void SaveToFile(const QString& AFileName, const QString& ATable);
    // Saves to the remembered file and section, and only when something changed.
    void Save();

    void AddValue(const QString& Value);
    void EditValue(const QString& OldValue, const QString& NewValue);
    void DeleteValue(const QString& Value);

    // Replaces the target's contents by the entries, in list order.
    void AssignTo(QStringList& target) const;
    // (Filling a combo box from the list is AssignTo in ui/NameListBox.h.)

    const QStringList& Values() const { return FTable; }
    bool Changed() const { return FChanged; }
    // What this list added and what it removed since it was loaded or last saved, each in list
    // order: what a save that fails leaves unkept.
    QStringList Added() const;
    QStringList Removed() const;

    // The three-way merge of Save: the section as it was loaded (base), as this list holds it now
    // (ours) and as the file holds it now (theirs). Entries compare exactly, letter case included,
    // so that an edit of the case alone is a change. Public for the tests.
    static QStringList Merge(const QStringList& base, const QStringList& ours, const QStringList& theirs);

private:
    qsizetype IndexOf(const QString& value) const;

    QStringList FTable;
    // The entries as they were loaded or last saved: what this list's own changes are told from.
    QStringList FLoaded;
    bool FChanged = false;
    QString FFileName;
    QString FName;
};

} // namespace stumpex

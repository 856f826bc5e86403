#pragma once

#include "data/DocumentLock.h"
#include "data/DocumentStamp.h"

#include <QString>

#include <optional>

namespace stumpex {

// The main window's side of a document that other programs may open too: the lock it holds on
// the open document, the question when another running program holds it, read-only mode, and the
// check before a save writes over a file that someone else wrote since. Questions go through the
// message seam; nothing here knows the window.
class DocumentGuard
{
public:
    explicit DocumentGuard(LockEnvironment AEnvironment);

    enum class OpenMode { Edit, ReadOnly, Cancel };
    // Before a document is opened: asks "Только чтение" / "Открыть всё равно" / "Отмена" when
    // another running program holds it; ReadOnly without a word for a file that can't be written
    // (the title and the status bar say so); Edit otherwise (a stale lock included).
    OpenMode AskBeforeOpen(const QString& AFileName) const;
    // The document is being opened (or restored) in that mode: takes its lock when editing, and
    // remembers what its file looks like now, or what it looked like when the program last read
    // it (AStamp, for a restored recovery copy).
    void Opened(const QString& AFileName, OpenMode AMode, const std::optional<DocumentStamp>& AStamp = {});
    // The document is closed: the lock goes, read-only mode ends.
    void Closed();

    bool ReadOnly() const { return FReadOnly; }
    const DocumentStamp& Stamp() const { return FStamp; }
    const LockEnvironment& Environment() const { return FEnvironment; }

    enum class SaveChoice { Write, SaveAs, Cancel };
    // Before the document is written under a name it was opened or saved under: asks "Перезаписать"
    // / "Сохранить как ..." / "Отмена" when another program wrote the file since.
    SaveChoice AskBeforeSave(const QString& AFileName) const;
    // Before "Сохранить как ..." writes to a file: false, having said so, when another running
    // program holds that file open.
    bool MayWriteAs(const QString& AFileName) const;
    // The document was written under that name: the lock follows it, read-only mode ends.
    void Saved(const QString& AFileName);

private:
    LockEnvironment FEnvironment;
    DocumentLock FLock;
    DocumentStamp FStamp;
    bool FReadOnly = false;
};

// "12:34" for a time of today, "12.12.2026 12:34" for another day.
QString ShortTime(const QDateTime& ATime, const QDateTime& ANow);

} // namespace stumpex

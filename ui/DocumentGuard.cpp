#include "ui/DocumentGuard.h"

#include "platform/text/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>

namespace stumpex {

namespace {

QString Shown(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("(неизвестно)") : text;
}

// "Документ «Д.stx» открыт пользователем U на компьютере H с 12:34."
QString HeldText(const QString& fileName, const DocumentLock::Found& found, const QDateTime& now)
{
    return QStringLiteral("Документ «%1» открыт пользователем %2 на компьютере %3 с %4.")
        .arg(QFileInfo(fileName).fileName(), Shown(found.Owner.UserName), Shown(found.Owner.HostName),
             found.Owner.Opened.isValid() ? ShortTime(found.Owner.Opened, now) : Shown(QString()));
}

} // namespace

QString ShortTime(const QDateTime& ATime, const QDateTime& ANow)
{
    const QDateTime local = ATime.toLocalTime();
    if (local.date() == ANow.toLocalTime().date())
        return local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

DocumentGuard::DocumentGuard(LockEnvironment AEnvironment) : FEnvironment(std::move(AEnvironment))
{
}

namespace {

// A file the user may not write, or one marked so (no write permission for anyone, which even
// the administrator is shown): opened to be read, not to be edited and then refused at the save.
// A file that can't be written, or whose folder can't take the new file a save writes beside it
// before it takes the document's name (a folder of an archive, shared for reading): it is opened
// to be read, rather than edited and then refused at the save.
bool MarkedReadOnly(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    if (!info.isFile())
        return false;
    const QFile::Permissions writers = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const QFileInfo folder(info.absolutePath());
    return !info.isWritable() || (info.permissions() & writers) == 0 || !folder.isWritable() ||
           (folder.permissions() & writers) == 0;
}

} // namespace

DocumentGuard::OpenMode DocumentGuard::AskBeforeOpen(const QString& AFileName) const
{
    const DocumentLock::Found found = DocumentLock::Inspect(AFileName, FEnvironment);
    if (found.Kind != DocumentLock::State::Held)
        return MarkedReadOnly(AFileName) ? OpenMode::ReadOnly : OpenMode::Edit;
    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = QStringLiteral("Документ открыт");
    question.text = HeldText(AFileName, found, FEnvironment.Now()) + QStringLiteral(" Открыть только для чтения?");
    question.buttons = MessageButton::Yes | MessageButton::No | MessageButton::Cancel;
    question.defaultButton = MessageButton::Yes;
    question.yesText = QStringLiteral("Только чтение");
    question.noText = QStringLiteral("Открыть всё равно");
    question.cancelText = QStringLiteral("Отмена");
    switch (ShowMessage(question)) {
    case MessageButton::Yes:
        return OpenMode::ReadOnly;
    case MessageButton::No:
        return OpenMode::Edit;
    default:
        return OpenMode::Cancel;
    }
}

void DocumentGuard::Opened(const QString& AFileName, OpenMode AMode, const std::optional<DocumentStamp>& AStamp)
{
    Closed();
    FReadOnly = AMode == OpenMode::ReadOnly;
    // The user who chose "Открыть всё равно" takes the lock over; a folder where it can't be
    // written leaves the document unlocked, which is no error.
    if (!FReadOnly)
        FLock.Acquire(AFileName, FEnvironment, true);
    FStamp = AStamp ? *AStamp : DocumentStamp::Take(AFileName, FEnvironment.Now());
}

void DocumentGuard::Closed()
{
    FLock.Release();
    FStamp = {};
    FReadOnly = false;
}

DocumentGuard::SaveChoice DocumentGuard::AskBeforeSave(const QString& AFileName) const
{
    if (!FStamp.ChangedOnDisk(AFileName))
        return SaveChoice::Write;
    MessageRequest question;
    question.icon = MessageIcon::Warning;
    question.caption = QStringLiteral("Подтверждение");
    question.text = QStringLiteral("Файл «%1» изменён другой программой после открытия. Перезаписать его?")
                        .arg(QFileInfo(AFileName).fileName());
    question.buttons = MessageButton::Yes | MessageButton::No | MessageButton::Cancel;
    question.defaultButton = MessageButton::No;
    question.yesText = QStringLiteral("Перезаписать");
    question.noText = QStringLiteral("Сохранить как ...");
    question.cancelText = QStringLiteral("Отмена");
    switch (ShowMessage(question)) {
    case MessageButton::Yes:
        return SaveChoice::Write;
    case MessageButton::No:
        return SaveChoice::SaveAs;
    default:
        return SaveChoice::Cancel;
    }
}

bool DocumentGuard::MayWriteAs(const QString& AFileName) const
{
    const DocumentLock::Found found = DocumentLock::Inspect(AFileName, FEnvironment);
    if (found.Kind != DocumentLock::State::Held)
        return true;
    ShowError(HeldText(AFileName, found, FEnvironment.Now()) +
              QStringLiteral(" Сохраните документ под другим именем."));
    return false;
}

void DocumentGuard::Saved(const QString& AFileName)
{
    if (FReadOnly || FLock.Document() != AFileName)
        FLock.Acquire(AFileName, FEnvironment, true);
    FReadOnly = false;
    FStamp = DocumentStamp::Take(AFileName, FEnvironment.Now());
}

} // namespace stumpex

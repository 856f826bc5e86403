#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>

namespace stumpex {

// The one way this program writes a file. The new content goes to a temporary file beside the old
// one, every write and the final flush are checked, and only a complete file replaces the old one.
// On any failure the old file stays byte for byte as it was, no temporary file is left, and Error
// is thrown with failureText filled in: %1 the file's name, %2 the reason ("на диске нет места" …).
// An Error thrown by `write` itself passes through unchanged unless a write to the disk failed
// first, in which case the disk's reason is what the user sees. Links are followed; a target that
// exists and is no regular file is refused with NotRegularFileText before anything is written.
inline const QString DefaultWriteFailureText = QStringLiteral("Не удается записать файл «%1»: %2.");
// An existing target that is no regular file once links are followed (a device, a pipe, a
// socket, a link that leads back to itself) is refused with this text, %1 its name, and left as
// it is.
inline const QString NotRegularFileText = QStringLiteral("«%1» — не обычный файл.");

void WriteFileChecked(const QString& fileName, const std::function<void(QIODevice&)>& write,
                      const QString& failureText = DefaultWriteFailureText);
void WriteFileChecked(const QString& fileName, QByteArrayView bytes,
                      const QString& failureText = DefaultWriteFailureText);

// A program without an event loop (the command line) that is told to end stops a checked write
// this way: the write in progress throws at its next piece, or before its temporary file would
// replace the target, with the reason WriteStoppedReason; its temporary file goes, the old file
// stays; later writes throw before they begin. Both are safe in a signal handler (lock-free
// atomics only).
inline const QString WriteStoppedReason = QStringLiteral("запись прервана: программе велено завершиться");
void StopCheckedWrites() noexcept;
bool CheckedWriteInProgress() noexcept;
// Lets writes run again after StopCheckedWrites (tests of the stop).
void ResumeCheckedWritesForTesting() noexcept;

// The reason shown for a failed system call with this errno ("на диске нет места" for ENOSPC and
// EDQUOT …), in Russian.
QString WriteFailureReason(int errorNumber);

} // namespace stumpex

// Lock files come from other programs and other computers, recovery descriptions from a program
// that may have died while writing: whatever the bytes, reading them ends in a lock owner or a
// description or in nothing, a lock owner that was read writes a line that reads back, and any
// lock is judged held, stale or ours.
#include "data/DocumentLock.h"
#include "data/RecoveryStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace stumpex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const std::optional<LockOwner> owner = DocumentLock::Parse(bytes)) {
        const std::optional<LockOwner> again = DocumentLock::Parse(DocumentLock::Format(*owner));
        if (!again || again->ProcessId != owner->ProcessId || again->Opened != owner->Opened ||
            again->Login.trimmed() != owner->Login.trimmed() || again->HostName.trimmed() != owner->HostName.trimmed())
            std::abort();
    }
    // A lock of one line or of several (the earlier holders below the holder), judged by a
    // program to which every even process id runs.
    LockEnvironment here;
    here.Self.HostName = QStringLiteral("lesnik-pc");
    here.Self.ProcessId = 7;
    here.ProcessAlive = [](qint64 id) { return id % 2 == 0; };
    const QDateTime now(QDate(2026, 12, 13), QTime(12, 34));
    here.Now = [now] { return now; };
    const DocumentLock::Found found = DocumentLock::Judge(bytes, now, here);
    if (found.Kind == DocumentLock::State::Free || found.Bytes != bytes)
        std::abort();
    (void)RecoveryStore::ReadDescription(bytes);
    return 0;
}

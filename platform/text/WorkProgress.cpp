/*
 * Keeps one function-local watcher that ReportProgress calls whenever it is set. ProgressWatch and
 * ProgressPart replace it for a scope and put back the earlier one when destroyed, so nested
 * scopes must end in the reverse order of their start.
 */
#include "platform/text/WorkProgress.h"

#include <algorithm>
#include <utility>

namespace stumpex {

namespace {

// All long work runs on the one thread of the window.
ProgressWatcher& Watcher()
{
    static ProgressWatcher watcher;
    return watcher;
}

} // namespace

void ReportProgress(qint64 done, qint64 total)
{
    if (const ProgressWatcher& watcher = Watcher())
        watcher(done, total);
}

ProgressWatch::ProgressWatch(ProgressWatcher watcher) : FBefore(std::exchange(Watcher(), std::move(watcher))) {}

ProgressWatch::~ProgressWatch()
{
    Watcher() = std::move(FBefore);
}

ProgressPart::ProgressPart(qint64 start, qint64 length, qint64 whole) : FBefore(Watcher())
{
    if (!FBefore)
        return;
    // Worked example: with start 200, length 100 and whole 1000, a report of 3 of 4 gives a share
    // of 75 and reaches the outer watcher as 275 of 1000. A total of 0 or less adds nothing.
    Watcher() = [outer = FBefore, start, length, whole](qint64 done, qint64 total) {
        const qint64 share = total > 0 ? static_cast<qint64>(static_cast<long double>(length) *
                                                              std::clamp<qint64>(done, 0, total) / total)
                                       : 0;
        outer(start + share, whole);
    };
}

ProgressPart::~ProgressPart()
{
    Watcher() = std::move(FBefore);
}

} // namespace stumpex

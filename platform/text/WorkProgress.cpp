#include "platform/text/WorkProgress.h"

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

} // namespace stumpex

#pragma once

#include <QtGlobal>

#include <functional>

namespace stumpex {

// How far a long piece of work (reading, writing or exporting a document) has come. The work
// tells its steps to ReportProgress; whoever wants to show them (the window's progress dialog)
// installs a watcher for a scope. Without a watcher a report costs next to nothing.
using ProgressWatcher = std::function<void(qint64 done, qint64 total)>;

void ReportProgress(qint64 done, qint64 total);

// Installs a watcher for the length of a scope; the watcher before it comes back afterwards.
class ProgressWatch
{
public:
    explicit ProgressWatch(ProgressWatcher watcher);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

private:
    ProgressWatcher FBefore;
};

} // namespace stumpex

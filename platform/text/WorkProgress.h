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

// One part of a larger piece of work, for the length of a scope: what the part reports (done of
// total) reaches the watcher before it as that share of the part's slice [start, start + length)
// of the whole. Work made of many pieces (a summary reading one document after another) shows
// one bar that only moves forward.
class ProgressPart
{
public:
    ProgressPart(qint64 start, qint64 length, qint64 whole);
    ~ProgressPart();
    ProgressPart(const ProgressPart&) = delete;
    ProgressPart& operator=(const ProgressPart&) = delete;

private:
    ProgressWatcher FBefore;
};

} // namespace stumpex

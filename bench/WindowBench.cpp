// What the user waits for in the window with a large document open: deleting one cut, answered
// "Да", until the grids and their footers show the document without it. The program's own modules
// and main window are made as the program makes them (in private settings and data folders), under
// any Qt platform (offscreen will do).
//
//   stumpex-window-bench ДОКУМЕНТ.stx [DELETES]
//   stumpex-window-bench --recovery ДОКУМЕНТ.stx [COPIES]
//   stumpex-window-bench --all ДОКУМЕНТ.stx
//
// Prints the processor time of the window's thread for each delete in milliseconds, then the
// median; the first delete after the open also takes the first recovery copy. With --recovery:
// the time the window's thread spends on a recovery copy after a change (a cut deleted), by the
// clock and in processor time of that thread, each copy then waited for; then the medians. With
// --all: every cut selected (Ctrl+A) and deleted, then the delete undone; the processor time of
// the window's thread for each, in milliseconds.
#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "platform/text/MessageBoxes.h"
#include "ui/DocumentRecovery.h"
#include "platform/widgets/DataGrid.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace stumpex;

namespace {

double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double WallMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Copies after a change, each on a clock that allows one at once: what the window's thread spends
// before it is free again. The copy then goes to the disk before the next one is taken.
int MeasureRecovery(TFormMain& window, int copies)
{
    DocumentRecovery& recovery = window.Recovery();
    if (recovery.Store().Folder().isEmpty()) {
        std::fprintf(stderr, "no folder for recovery copies\n");
        return 1;
    }
    std::vector<double> walls;
    std::vector<double> threads;
    for (int i = 0; i < copies; ++i) {
        recovery.WaitForCopy();
        recovery.Discard(); // the next command writes a copy at once
        DMCuts->CutsTable().Cursor().MoveTo(DMCuts->CutsTable().TotalCount() / 2);
        DMCuts->DeleteCut();
        const double wall = WallMs();
        const double thread = ThreadMs();
        recovery.AfterCommand();
        threads.push_back(ThreadMs() - thread);
        walls.push_back(WallMs() - wall);
        recovery.WaitForCopy();
        if (!recovery.HasCopy()) {
            std::fprintf(stderr, "the recovery copy was not written\n");
            return 1;
        }
        std::printf("%.2f %.2f\n", walls.back(), threads.back());
    }
    std::printf("median %.2f %.2f ms\n", Median(walls), Median(threads));
    return 0;
}

// Every cut deleted at once, and the delete undone.
int MeasureDeleteAll(TFormMain& window)
{
    const int before = DMCuts->CutsTable().TotalCount();
    window.MasterGrid->View()->selectAll();
    QApplication::processEvents();
    double start = ThreadMs();
    window.findChild<QAction*>(QStringLiteral("EditDelete"))->trigger();
    QApplication::processEvents();
    const double deleted = ThreadMs() - start;
    if (DMCuts->CutsTable().TotalCount() != 0) {
        std::fprintf(stderr, "the cuts were not deleted\n");
        return 1;
    }
    start = ThreadMs();
    window.findChild<QAction*>(QStringLiteral("EditUndo"))->trigger();
    QApplication::processEvents();
    const double undone = ThreadMs() - start;
    if (DMCuts->CutsTable().TotalCount() != before) {
        std::fprintf(stderr, "the delete was not undone\n");
        return 1;
    }
    std::printf("%.2f %.2f\n", deleted, undone);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The window writes recovery copies of the changed document (each as large as the document)
    // into the user's data folder: the benchmark's go to a folder of its own, removed at the end,
    // never into the home of whoever runs it.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const bool recoveryCopies = argc > 1 && std::strcmp(argv[1], "--recovery") == 0;
    const bool deleteAll = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    const int first = recoveryCopies || deleteAll ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "stumpex-window-bench [--recovery | --all] ДОКУМЕНТ.stx [COUNT]\n");
        return 2;
    }
    const QString document = QString::fromLocal8Bit(argv[first]);
    const int deletes = argc > first + 1 ? std::max(1, std::atoi(argv[first + 1])) : 9;

    auto paths = std::make_unique<TPathFinder>(folder.filePath(QStringLiteral("config")),
                                               QCoreApplication::applicationDirPath(),
                                               folder.filePath(QStringLiteral("data")));
    PathFinder = paths.get();
    auto spices = std::make_unique<TDMSpices>();
    DMSpices = spices.get();
    auto cuts = std::make_unique<TDMCuts>();
    DMCuts = cuts.get();
    auto window = std::make_unique<TFormMain>();
    FormMain = window.get();
    window->show();
    window->OpenDocumentAtStart(document);
    QApplication::processEvents();
    // After an open the window readies the first recovery copy's room on a thread of its own
    // (tens of milliseconds at 300,000 cuts); a user's first command comes later than that.
    window->Recovery().WaitForRoom();
    if (DMCuts->IsEmpty()) {
        std::fprintf(stderr, "the document has no cuts\n");
        return 1;
    }
    const int before = DMCuts->CutsTable().TotalCount();

    SetMessageHandlerForTesting([](const MessageRequest&) { return MessageButton::Yes; });
    int status = 0;
    if (recoveryCopies) {
        status = MeasureRecovery(*window, deletes);
        window->Recovery().WaitForCopy();
        window->Recovery().Discard();
    }
    if (deleteAll) {
        status = MeasureDeleteAll(*window);
        window->Recovery().WaitForCopy();
        window->Recovery().Discard();
    }
    auto* remove = window->findChild<QAction*>(QStringLiteral("EditDelete"));
    std::vector<double> times;
    for (int i = 0; i < (recoveryCopies || deleteAll ? 0 : deletes); ++i) {
        // The cut in the middle of the list, as a user would pick one.
        DMCuts->CutsTable().Cursor().MoveTo(DMCuts->CutsTable().TotalCount() / 2);
        QApplication::processEvents();
        // The window's thread alone: the recovery copy the delete starts is written meanwhile on
        // a thread of its own, which keeps no one waiting.
        const double start = ThreadMs();
        remove->trigger();
        QApplication::processEvents();
        times.push_back(ThreadMs() - start);
        std::printf("%.2f\n", times.back());
    }
    if (!recoveryCopies && !deleteAll && DMCuts->CutsTable().TotalCount() != before - deletes) {
        std::fprintf(stderr, "the cuts were not deleted\n");
        return 1;
    }
    if (!recoveryCopies && !deleteAll)
        std::printf("median %.2f ms\n", Median(times));
    SetMessageHandlerForTesting({});
    FormMain = nullptr;
    window.reset();
    DMCuts = nullptr;
    cuts.reset();
    DMSpices = nullptr;
    spices.reset();
    PathFinder = nullptr;
    return status;
}

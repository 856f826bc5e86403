// What the user waits for in the window with a large document open: deleting one cut, answered
// "Да", until the grids and their footers show the document without it. The program's own modules
// and main window are made as the program makes them (in a private settings folder), under any Qt
// platform (offscreen will do).
//
//   stumpex-window-bench ДОКУМЕНТ.stx [DELETES]
//
// Prints the processor time of each delete in milliseconds, then the median.
#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "platform/text/MessageBoxes.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

using namespace stumpex;

namespace {

double ProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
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
    if (argc < 2) {
        std::fprintf(stderr, "stumpex-window-bench ДОКУМЕНТ.stx [DELETES]\n");
        return 2;
    }
    const QString document = QString::fromLocal8Bit(argv[1]);
    const int deletes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;

    auto paths = std::make_unique<TPathFinder>(folder.filePath(QStringLiteral("config")),
                                               QCoreApplication::applicationDirPath());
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
    if (DMCuts->IsEmpty()) {
        std::fprintf(stderr, "the document has no cuts\n");
        return 1;
    }
    const int before = DMCuts->CutsTable().TotalCount();

    SetMessageHandlerForTesting([](const MessageRequest&) { return MessageButton::Yes; });
    auto* remove = window->findChild<QAction*>(QStringLiteral("EditDelete"));
    std::vector<double> times;
    for (int i = 0; i < deletes; ++i) {
        // The cut in the middle of the list, as a user would pick one.
        DMCuts->CutsTable().Cursor().MoveTo(DMCuts->CutsTable().TotalCount() / 2);
        QApplication::processEvents();
        const double start = ProcessorMs();
        remove->trigger();
        QApplication::processEvents();
        times.push_back(ProcessorMs() - start);
        std::printf("%.2f\n", times.back());
    }
    if (DMCuts->CutsTable().TotalCount() != before - deletes) {
        std::fprintf(stderr, "the cuts were not deleted\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.2f ms\n", times[times.size() / 2]);
    SetMessageHandlerForTesting({});
    FormMain = nullptr;
    window.reset();
    DMCuts = nullptr;
    cuts.reset();
    DMSpices = nullptr;
    spices.reset();
    PathFinder = nullptr;
    return 0;
}

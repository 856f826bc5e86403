// Program entry: the path finder first, then the modules and windows in their order, then the
// event loop; everything is destroyed in the reverse order of its creation.
#include "ui/Main.h"
#include "FontWarmup.h"
#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/ForestryItems.h"
#include "data/SpicesItems.h"
#include "platform/text/EndSignals.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/QtMessages.h"
#include "platform/text/SettingsSession.h"
#include "platform/values/Error.h"
#include "platform/values/Version.h"
#include "platform/widgets/FirstPaintClock.h"
#include "platform/widgets/MessageBoxDialogs.h"
#include "ui/CutCommands.h"
#include "ui/DocumentRecovery.h"
#include "ui/ProgramIdentity.h"
#include "ui/ReportPrint.h"
#include "ui/SpicesTable.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace stumpex;

namespace {

// Sets a global reference for the lifetime of its owner and clears it afterwards, so that
// nothing reaches a module that is gone.
template <typename T> class GlobalInstance
{
public:
    GlobalInstance(T*& global, std::unique_ptr<T> instance) : FGlobal(global), FInstance(std::move(instance))
    {
        FGlobal = FInstance.get();
    }
    ~GlobalInstance() { FGlobal = nullptr; }
    GlobalInstance(const GlobalInstance&) = delete;
    GlobalInstance& operator=(const GlobalInstance&) = delete;
    T& operator*() const { return *FInstance; }

private:
    T*& FGlobal;
    std::unique_ptr<T> FInstance;
};

// The document named on the command line ("stumpex ДОКУМЕНТ.stx", as a file manager starts the
// program for a double click); empty when there is none. Qt has taken its own options out already.
QString DocumentArgument()
{
    const QStringList arguments = QApplication::arguments().mid(1);
    bool optionsEnd = false;
    for (const QString& argument : arguments) {
        if (!optionsEnd && argument == u"--") {
            optionsEnd = true;
            continue;
        }
        if (optionsEnd || !argument.startsWith(u'-'))
            return argument;
    }
    return {};
}

void PrintText(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// At start and at exit many owners read and write the settings file in turn (name lists, options,
// window placement, grid layouts); each turn goes to one copy in memory, so the file is read and
// written once each time, and a file that can't be read is said once, at start, and never
// written over.
//
// A signal that ends the program (the session ends, `kill`) leaves the event loop and every dialog
// open in it; what was confirmed and not saved goes into a recovery copy, then the program ends as
// at any exit: the lock goes with the window, the settings are written.
int RunProgram(SettingsSession& settings, const EndSignals& ending)
{
    settings.BeginStart();
    GlobalInstance spices(DMSpices, std::make_unique<TDMSpices>());
    GlobalInstance forestry(DMForestry, std::make_unique<TDMForestry>());
    GlobalInstance cuts(DMCuts, std::make_unique<TDMCuts>());
    GlobalInstance formMain(FormMain, std::make_unique<TFormMain>());
    CutDialogOnDemand cutDialog(FormMain);
    WireCutCommands(*formMain, cutDialog);
    GlobalInstance reportPrint(FormReportPrint, std::make_unique<TFormReportPrint>(*cuts));
    (*formMain).PrintCutHandler = &PrintCut;
    (*formMain).CatalogViewerHandler = [] { ShowSpicesTable(); };
    settings.EndStart();
    FirstPaintClock::WatchIfAsked(*formMain);
    (*formMain).show();
    // Copies left by a program that ended without saving are offered before anything else opens;
    // the document named at start is opened from the event loop after that, once the window is on
    // the screen, as "Открыть ..." would.
    (*formMain).Recovery().Start();
    QTimer::singleShot(0, &*formMain, [&formMain, document = DocumentArgument()] { (*formMain).Begin(document); });
    // A signal heard before the loop started (during a message at start) is not lost.
    const int result = ending.Received() != 0 ? EndSignals::ExitStatus(ending.Received()) : QApplication::exec();
    if (ending.Received() != 0) {
        const QString said = (*formMain).EndWithoutAsking(ending.Received());
        if (!said.isEmpty())
            PrintText(stderr, said);
    }
    settings.BeginExit();
    return result; // the modules write into the batch as they go
}

const QString Usage = QStringLiteral(
    "Использование: stumpex [ДОКУМЕНТ.stx]\n"
    "Таксомер — расчет доначислений за древесину, заготовленную сверх лесорубочного билета.\n\n"
    "  ДОКУМЕНТ.stx  открыть документ при запуске\n"
    "  --help        показать эту справку\n"
    "  --version     показать номер версии\n\n"
    "Где лежат настройки, справочники и таблицы такс, показывает stumpex-cli files.\n"
    "Без графического сеанса с документами работает stumpex-cli (stumpex-cli --help).\n");

// The options Qt itself takes from the command line (with one dash or two), those followed by a
// value first; anything else that starts with a dash is no option of this program.
bool IsQtOption(const char* argument, bool& takesValue)
{
    static const char* const withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                            "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                            "display", "geometry", "style", "stylesheet", "name", "title"};
    static const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    const char* name = argument + (std::strncmp(argument, "--", 2) == 0 ? 2 : 1);
    const char* equals = std::strchr(name, '=');
    const std::size_t length = equals ? static_cast<std::size_t>(equals - name) : std::strlen(name);
    for (const char* option : withValue) {
        if (std::strlen(option) == length && std::strncmp(option, name, length) == 0) {
            takesValue = equals == nullptr;
            return true;
        }
    }
    for (const char* option : flags) {
        if (!equals && std::strcmp(option, name) == 0) {
            takesValue = false;
            return true;
        }
    }
    return std::strncmp(name, "qmljsdebugger=", 14) == 0;
}

// Answers --help and --version before anything needs a display, and refuses an option it does not
// know with the usage and status 2, as stumpex-cli does; nothing for any other command line.
std::optional<int> AnswerOptions(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            break;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            PrintText(stdout, Usage);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0) {
            PrintText(stdout, QStringLiteral("Таксомер %1\n").arg(ProgramVersion()));
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            break;
        if (argument[0] != '-' || argument[1] == '\0')
            continue;
        bool takesValue = false;
        if (IsQtOption(argument, takesValue)) {
            i += takesValue ? 1 : 0;
            continue;
        }
        PrintText(stderr, QStringLiteral("stumpex: неизвестный параметр: %1\n").arg(QString::fromLocal8Bit(argument)) +
                              Usage);
        return 2;
    }
    return std::nullopt;
}

// Said instead of Qt's abort when there is no screen to show the window on.
[[noreturn]] void NoGraphicalSession()
{
    PrintText(stderr, QStringLiteral("Таксомеру нужен графический сеанс (X11 или Wayland), а его нет: окно программы "
                                     "показать негде.\n"
                                     "Без экрана с документами работает stumpex-cli (stumpex-cli --help).\n"));
    std::_Exit(1);
}

bool StartingUp = true;

// Qt ends the program with a fatal message when no platform plugin can reach a display (a DISPLAY
// that names no running server, say): during start-up that is told as no graphical session.
void OnQtFatal(const QString&)
{
    if (StartingUp)
        NoGraphicalSession();
}

// Whether Qt has anything to show windows on: a platform it is told to use, or a display to reach.
bool GraphicalSessionNamed(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    }
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = AnswerOptions(argc, argv))
        return *answered;
    // Qt's start-up warnings are English texts for developers, not for the user's terminal.
    HideQtDiagnostics(&OnQtFatal);
    if (!GraphicalSessionNamed(argc, argv))
        NoGraphicalSession();
    FontWarmup fonts;
    QApplication app(argc, argv);
    StartingUp = false;
    fonts.Start({TFormMain::WindowFont(), TFormMain::MenuFont()});
    const auto fontsDone = qScopeGuard([&fonts] { fonts.Join(); }); // before the application goes
    InstallMessageBoxes();
    SetProgramIdentity();
    // From here a signal to end is an orderly end: the loop of every open window ends, and the
    // status is that of a program ended by the signal.
    EndSignals ending;
    QObject::connect(&ending, &EndSignals::EndRequested, [](int signal) {
        // A cut being typed is kept as its OK would keep it; the copy for recovery then holds it.
        if (KeepOpenCutOnEnd())
            PrintText(stderr, QStringLiteral("Лесосека, которая вводилась в окне «Доначисление», внесена в "
                                             "несохраненные изменения документа: они попадут в копию для "
                                             "восстановления.\n"));
        QApplication::exit(EndSignals::ExitStatus(signal));
    });

    // Numbers, dates and sorting as a Russian user reads them, whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    // Standard buttons and dialogs of Qt in Russian, whatever the system language.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    try {
        CreatePathFinder();
    } catch (const Error& error) {
        ShowError(error.Message());
        return 1;
    }
    KeepToolkitSettingsIn(QFileInfo(PathFinder->IniFile()).path());

    int result = 1;
    try {
        SettingsSession settings(PathFinder->IniFile());
        result = RunProgram(settings, ending);
        settings.EndExit();
    } catch (const Error& error) {
        ShowError(error.Message());
    }
    FreePathFinder();
    return result;
}

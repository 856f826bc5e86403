// Program entry: the path finder first, then the modules and windows in their order, then the
// event loop; everything is destroyed in the reverse order of its creation.
#include "ui/Main.h"
#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/ForestryItems.h"
#include "data/SpicesItems.h"
#include "platform/text/IniFile.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"
#include "platform/widgets/MessageBoxDialogs.h"
#include "ui/CutCommands.h"
#include "ui/ItemProperty.h"
#include "ui/ProgramIdentity.h"
#include "ui/ReportPrint.h"
#include "ui/SpicesTable.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

// Writes what the owners of the settings file put into the batch, once, and ends the batch.
void CommitSettings(std::optional<IniFileBatch>& settings)
{
    try {
        settings->Commit();
    } catch (const Error& error) {
        ShowError(error.Message());
    }
    settings.reset();
}

// At start and at exit many owners read and write the settings file in turn (name lists, options,
// window placement, grid layouts); each turn goes to one copy in memory, so the file is read and
// written once each time, and a file that can't be read is reported once.
int RunProgram(std::optional<IniFileBatch>& settings)
{
    settings.emplace(PathFinder->IniFile());
    GlobalInstance spices(DMSpices, std::make_unique<TDMSpices>());
    GlobalInstance forestry(DMForestry, std::make_unique<TDMForestry>());
    GlobalInstance cuts(DMCuts, std::make_unique<TDMCuts>());
    GlobalInstance formMain(FormMain, std::make_unique<TFormMain>());
    GlobalInstance formItem(FormItemProperty, std::make_unique<TFormItemProperty>(FormMain));
    WireCutCommands(*formMain, *formItem);
    GlobalInstance reportPrint(FormReportPrint, std::make_unique<TFormReportPrint>(*cuts));
    (*formMain).PrintCutHandler = &PrintCut;
    (*formMain).CatalogViewerHandler = [] { ShowSpicesTable(); };
    CommitSettings(settings);
    (*formMain).show();
    const int result = QApplication::exec();
    settings.emplace(PathFinder->IniFile());
    return result; // the modules write into the batch as they go
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InstallMessageBoxes();
    SetProgramIdentity();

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

    int result = 1;
    try {
        std::optional<IniFileBatch> settings;
        result = RunProgram(settings);
        if (settings)
            CommitSettings(settings);
    } catch (const Error& error) {
        ShowError(error.Message());
    }
    FreePathFinder();
    return result;
}

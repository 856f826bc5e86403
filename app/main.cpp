// Program entry: the path finder first, then the modules and windows in their order, then the
// event loop; everything is destroyed in the reverse order of its creation.
#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/ForestryItems.h"
#include "data/SpicesItems.h"
#include "platform/Error.h"
#include "platform/MessageBoxes.h"
#include "ui/Main.h"
#include "ui/SpicesTable.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

using namespace stumpex;

namespace {

// Sets a global reference for the lifetime of its owner and clears it afterwards, so that
// nothing reaches a module that is gone.
template <typename T>
class GlobalInstance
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

int RunProgram()
{
    GlobalInstance spices(DMSpices, std::make_unique<TDMSpices>());
    GlobalInstance forestry(DMForestry, std::make_unique<TDMForestry>());
    GlobalInstance cuts(DMCuts, std::make_unique<TDMCuts>());
    GlobalInstance formMain(FormMain, std::make_unique<TFormMain>());
    (*formMain).CatalogViewerHandler = [] { ShowSpicesTable(); };
    (*formMain).show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stumpex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Таксомер"));
    QApplication::setApplicationVersion(QStringLiteral(STUMPEX_VERSION));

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
        result = RunProgram();
    } catch (const Error& error) {
        ShowError(error.Message());
    }
    FreePathFinder();
    return result;
}

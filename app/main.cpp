// Program entry: the path finder first, then the windows in their order, then the event loop.
#include "config/PathFinder.h"
#include "platform/Error.h"
#include "platform/MessageBoxes.h"
#include "ui/Main.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace stumpex;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stumpex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Таксомер"));
    QApplication::setApplicationVersion(QStringLiteral(STUMPEX_VERSION));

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

    int result = 0;
    {
        TFormMain formMain;
        FormMain = &formMain;
        formMain.show();
        result = QApplication::exec();
        FormMain = nullptr;
    }

    FreePathFinder();
    return result;
}

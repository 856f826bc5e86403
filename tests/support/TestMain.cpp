// The runner of every test suite, the Russian locale pinned so that decimal commas and
// day.month.year dates are what we check. The runners of the windows start a QApplication on the
// offscreen platform (no display needed) with the program's message boxes; the report's runner a
// QGuiApplication (fonts and PDF, no widgets); the others a QCoreApplication, so the core is
// tested without any GUI library.
#ifdef STUMPEX_TEST_WIDGETS
#include "platform/widgets/MessageBoxDialogs.h"
#include "support/ModalGuard.h"

#include <QApplication>
#elif defined(STUMPEX_TEST_GUI)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; one per user, made only-for-us, keeps it quiet.
    const std::string runtimeDir = "/tmp/stumpex-test-runtime-" + std::to_string(getuid());
    ::mkdir(runtimeDir.c_str(), 0700);
    ::chmod(runtimeDir.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtimeDir));
    // What the program writes into the user's data folder (catalogs it saved, rate tables added)
    // goes to a folder of this run, never into the home of whoever runs the tests; the command-line
    // programs the tests start inherit it.
    QTemporaryDir dataHome;
    if (dataHome.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    ::testing::InitGoogleTest(&argc, argv);
#ifdef STUMPEX_TEST_WIDGETS
    QApplication app(argc, argv);
    stumpex::InstallMessageBoxes();
    // A modal dialog that a test did not announce fails it at once, named, instead of hanging it.
    stumpex::test::InstallModalGuard();
#elif defined(STUMPEX_TEST_GUI)
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return RUN_ALL_TESTS();
}

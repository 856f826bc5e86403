// The runner of every test suite: a QApplication on the offscreen platform (no display needed),
// the Russian locale pinned so that decimal commas and day.month.year dates are what we check.
#include <QApplication>
#include <QLocale>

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
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return RUN_ALL_TESTS();
}

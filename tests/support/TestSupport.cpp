/*
 * Implements the test helpers: a temporary folder per test that writes and reads files by relative
 * name, a guard that lowers the process's file-size limit, a recorder that answers every message
 * box, and the settings-file and encoding helpers. Constructors change process-wide state (the
 * limit, the SIGXFSZ handler, the message handler) and destructors restore it, so each object must
 * outlive the code it covers.
 */
#include "support/TestSupport.h"

#include "platform/text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

namespace stumpex::test {

TempFolder::TempFolder()
{
    if (!FDir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::Path(const QString& name) const
{
    // An empty name gives the folder's path with a trailing slash, so a caller can append a name
    // to it.
    return name.isEmpty() ? FDir.path() + QLatin1Char('/') : FDir.filePath(name);
}

QString TempFolder::Write(const QString& name, const QByteArray& bytes) const
{
    const QString path = FDir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write throws just as a failed open does, so a test never goes on with a truncated
    // fixture.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
    return path;
}

QByteArray TempFolder::Read(const QString& name) const
{
    QFile file(FDir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

FileSizeLimit::FileSizeLimit(long long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    FOldCurrent = static_cast<long long>(limit.rlim_cur);
    // SIGXFSZ is ignored before the soft limit is lowered, so a write past the size fails with
    // EFBIG instead of ending the process. The hard limit stays as it was.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(FOldCurrent);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, FOldHandler);
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

MessageRecorder::MessageRecorder(MessageButton answer)
{
    SetMessageHandlerForTesting([this, answer](const MessageRequest& request) {
        FRequests.push_back(request);
        return answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageHandlerForTesting({});
}

QString SettingsFileTest::WriteIni(const QString& text) const
{
    return FTemp.Write(QStringLiteral("Stumpex.ini"), Cp1251(text));
}

QString SettingsFileTest::IniText() const
{
    return DecodeText(IniBytes()).text;
}

QString SettingsFileTest::UnwritableIniPath() const
{
    // A regular file named blocker stands where the folder should be, so any attempt to write the
    // settings file at this path fails.
    return FTemp.Write(QStringLiteral("blocker"), "not a folder") + QStringLiteral("/Stumpex.ini");
}

QByteArray Cp1251(const QString& text)
{
    return EncodeWindows1251(text);
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace stumpex::test

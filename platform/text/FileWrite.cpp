#include "platform/text/FileWrite.h"

#include "platform/values/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>

namespace stumpex {

namespace {

std::atomic<bool> WritesStopped{false};
std::atomic<int> WritesInProgress{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler reads and sets these");

// Counts a checked write for the signal handler of a program that may be told to end during it.
class WriteInProgress
{
public:
    WriteInProgress() { ++WritesInProgress; }
    ~WriteInProgress() { --WritesInProgress; }
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;
};

// Hands every write straight to the temporary file and remembers the first failure with its
// errno, taken at once, before anything else can change it. The file is opened unbuffered:
// Qt's own write buffer would hide a failed last flush, and the callers write in large pieces.
class CheckedDevice : public QIODevice
{
public:
    explicit CheckedDevice(QSaveFile& file) : FFile(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    bool Failed() const { return FFailed; }
    bool Stopped() const { return FStopped; }
    int ErrorNumber() const { return FErrorNumber; }

    void Fail(int errorNumber)
    {
        if (FFailed)
            return;
        FFailed = true;
        FErrorNumber = errorNumber;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (FFailed)
            return -1;
        // Told to stop: the writer sees a failed write and the rest is refused alike.
        if (WritesStopped) {
            FStopped = true;
            return -1;
        }
        errno = 0;
        const qint64 written = FFile.write(data, size);
        if (written != size) {
            Fail(errno);
            return -1;
        }
        return written;
    }

private:
    QSaveFile& FFile;
    bool FFailed = false;
    bool FStopped = false;
    int FErrorNumber = 0;
};

QString OpenFailureReason(const QString& fileName, int errorNumber)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        return QStringLiteral("это папка, а не файл");
    if (!info.absoluteDir().exists())
        return QStringLiteral("папка «%1» не найдена").arg(QDir::toNativeSeparators(info.absolutePath()));
    return WriteFailureReason(errorNumber);
}

// A device, a pipe or a socket standing where the file should be (or where a link points): the
// temporary file would be renamed over it and replace the node with a plain file — as root, even
// /dev/null. Such a target is refused before anything is created; so is a link that leads back to
// itself, which would be replaced by a plain file as well. A folder, a missing file or a broken
// link are left to the usual open, which names them.
bool IsOtherThanRegularFile(const QString& fileName)
{
    struct stat info = {};
    errno = 0;
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return errno == ELOOP;
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

} // namespace

void StopCheckedWrites() noexcept
{
    WritesStopped = true;
}

bool CheckedWriteInProgress() noexcept
{
    return WritesInProgress > 0;
}

void ResumeCheckedWritesForTesting() noexcept
{
    WritesStopped = false;
}

QString WriteFailureReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("на диске нет места");
    case EFBIG:
        return QStringLiteral("файл превысил допустимый размер");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет доступа на запись в папку или к файлу");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("папка не найдена");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода на диске");
    case 0:
        return QStringLiteral("не удалось записать данные");
    default:
        return QStringLiteral("не удалось записать данные (код ошибки %1)").arg(errorNumber);
    }
}

void WriteFileChecked(const QString& fileName, const std::function<void(QIODevice&)>& write,
                      const QString& failureText)
{
    const QString shownName = QDir::toNativeSeparators(fileName);
    const auto failure = [&](const QString& reason) { return Error(failureText.arg(shownName, reason)); };
    const WriteInProgress counted;
    if (WritesStopped)
        throw failure(WriteStoppedReason);
    if (IsOtherThanRegularFile(fileName))
        throw Error(NotRegularFileText.arg(shownName));

    // The temporary file is removed by QSaveFile's destructor whenever commit() is not reached.
    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure(OpenFailureReason(fileName, errno));

    CheckedDevice device(file);
    try {
        write(device);
    } catch (const Error&) {
        file.cancelWriting();
        if (device.Stopped())
            throw failure(WriteStoppedReason);
        if (device.Failed())
            throw failure(WriteFailureReason(device.ErrorNumber()));
        throw;
    }
    if (device.Failed()) {
        file.cancelWriting();
        throw failure(WriteFailureReason(device.ErrorNumber()));
    }
    // Unbuffered, there is nothing left to flush; checked all the same, since a failed flush is
    // exactly what commit() would otherwise pass over.
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const int errorNumber = errno;
        file.cancelWriting();
        throw failure(WriteFailureReason(errorNumber));
    }
    if (device.Stopped() || WritesStopped) {
        file.cancelWriting();
        throw failure(WriteStoppedReason);
    }
    errno = 0;
    if (!file.commit())
        throw failure(WriteFailureReason(errno));
}

void WriteFileChecked(const QString& fileName, QByteArrayView bytes, const QString& failureText)
{
    WriteFileChecked(
        fileName,
        [&](QIODevice& device) {
            if (!bytes.isEmpty() && device.write(bytes.data(), bytes.size()) != bytes.size())
                throw Error(QStringLiteral("не удалось записать данные"));
        },
        failureText);
}

} // namespace stumpex

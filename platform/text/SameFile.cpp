/*
 * Compares files by the device and inode that stat reports, so two names match when they reach one
 * file on disk. IdentityOf gives no identity for an empty or unreachable name, and such a name
 * matches nothing.
 */
#include "platform/text/SameFile.h"

#include "platform/values/Error.h"

#include <QDir>
#include <QFile>

#include <optional>

#include <sys/stat.h>

namespace stumpex {

namespace {

struct FileIdentity
{
    dev_t Device;
    ino_t Inode;
};

std::optional<FileIdentity> IdentityOf(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return std::nullopt;
    struct stat info = {};
    // stat follows symbolic links, and QFile::encodeName turns the name into the file system's
    // byte encoding first.
    if (::stat(QFile::encodeName(AFileName).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

} // namespace

bool IsSameFile(const QString& AFirst, const QString& ASecond)
{
    const std::optional<FileIdentity> first = IdentityOf(AFirst);
    if (!first)
        return false;
    const std::optional<FileIdentity> second = IdentityOf(ASecond);
    return second && first->Device == second->Device && first->Inode == second->Inode;
}

void RefuseOutputThatIsInput(const QString& AOutput, const QStringList& AInputs)
{
    const std::optional<FileIdentity> output = IdentityOf(AOutput);
    // An output that does not exist yet can't be any input, so the inputs are not checked.
    if (!output)
        return;
    for (const QString& input : AInputs) {
        const std::optional<FileIdentity> identity = IdentityOf(input);
        if (identity && identity->Device == output->Device && identity->Inode == output->Inode)
            throw Error(OutputIsInputText.arg(QDir::toNativeSeparators(AOutput), QDir::toNativeSeparators(input)));
    }
}

} // namespace stumpex

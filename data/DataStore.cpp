#include "DataStore.h"

#include "data/DocumentReader.h"
#include "data/DocumentRows.h"
#include "data/DocumentWriter.h"
#include "platform/DataTable.h"
#include "platform/DayDate.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace stumpex {

void TInfoBuffer::Init()
{
    Age = 81;
    AutoDiscount = true;
    Building = false;
    CutKind = 1;
    Discount = 0.0;
    ForestCategory = 3;
    ForestType = 2;
    HardAccessed = false;
    InspectionDate = DaysFromDate(Today());
    MainSpices = 100100;
    Polluted = false;
    TaxesRank = 1;
    UserCoefficient = 1.0;
}

void TCutBuffer::Init()
{
    *this = TCutBuffer();
    Info.Init();
}

void TCostBuffer::Init()
{
    *this = TCostBuffer();
}

void TSpicesBuffer::Init()
{
    *this = TSpicesBuffer();
}

namespace {

QString ShownName(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

Error CannotOpen(const QString& fileName)
{
    const QFileInfo info(fileName);
    QString reason;
    if (!info.exists())
        reason = QStringLiteral("файл не найден");
    else if (info.isDir())
        reason = QStringLiteral("это папка, а не файл");
    else
        reason = QStringLiteral("нет доступа к файлу");
    return Error(QStringLiteral("Не удается открыть файл «%1»: %2.").arg(ShownName(fileName), reason));
}

Error CannotSave(const QString& fileName, const QString& reason)
{
    return Error(QStringLiteral("Не удается сохранить файл «%1»: %2.").arg(ShownName(fileName), reason));
}

QString CreateFailureReason(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        return QStringLiteral("это папка, а не файл");
    if (!info.absoluteDir().exists())
        return QStringLiteral("папка «%1» не существует").arg(QDir::toNativeSeparators(info.absolutePath()));
    return QStringLiteral("нет доступа на запись в папку или к файлу");
}

// Both tables stand on their first row when a read ends, however it ends: the first cut is
// current and the lines table presents its lines.
class FirstRowsAfterward
{
public:
    FirstRowsAfterward(DataTable& master, DataTable& details) : FMaster(master), FDetails(details) {}
    ~FirstRowsAfterward()
    {
        FMaster.Cursor().First();
        FDetails.Cursor().First();
    }
    FirstRowsAfterward(const FirstRowsAfterward&) = delete;
    FirstRowsAfterward& operator=(const FirstRowsAfterward&) = delete;

private:
    DataTable& FMaster;
    DataTable& FDetails;
};

} // namespace

TStreamCutFile::TStreamCutFile(DataTable& AMaster, DataTable& ADetails) : FDetails(ADetails), FMaster(AMaster)
{
}

void TStreamCutFile::SaveFile(const QString& AFileName)
{
    // The old file is replaced only by a complete new one.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw CannotSave(AFileName, CreateFailureReason(AFileName));
    SaveToDevice(file, ShownName(AFileName));
    if (!file.commit())
        throw CannotSave(AFileName, QStringLiteral("не удалось записать данные или заменить прежний файл"));
}

void TStreamCutFile::SaveToDevice(QIODevice& device, const QString& displayName)
{
    ControlsFreeze freezeMaster(FMaster);
    ControlsFreeze freezeDetails(FDetails);
    MasterLinkSuspension allLines(FDetails);
    WriteDocument(device, displayName, FMaster, FDetails);
}

void TStreamCutFile::LoadFile(const QString& AFileName)
{
    if (QFileInfo(AFileName).isDir())
        throw CannotOpen(AFileName);
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw CannotOpen(AFileName);

    // The whole file is parsed from memory: mapped where the file system allows it, read in one
    // piece otherwise.
    const qint64 size = file.size();
    QByteArray copy;
    QByteArrayView bytes;
    if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr) {
        bytes = QByteArrayView(mapped, size);
    } else {
        copy = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("Не удается прочитать файл «%1».").arg(ShownName(AFileName)));
        bytes = copy;
    }
    LoadFromBytes(bytes, ShownName(AFileName));
}

void TStreamCutFile::LoadFromBytes(QByteArrayView bytes, const QString& displayName)
{
    FVersion = 0;
    FIsDocument = false;
    ControlsFreeze freezeMaster(FMaster);
    ControlsFreeze freezeDetails(FDetails);
    FirstRowsAfterward firstRows(FMaster, FDetails);
    MasterLinkSuspension allLines(FDetails);
    const std::optional<std::int32_t> version = ReadDocument(bytes, displayName, FMaster, FDetails);
    FIsDocument = version.has_value();
    FVersion = version.value_or(0);
}

} // namespace stumpex

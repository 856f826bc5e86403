/*
 * Checks that a sheet is rectangular and writes finished export bytes either to a named file or to
 * an already open device. Any failure throws Error with a message naming the row or file.
 */
#include "platform/SheetExport.h"

#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace stumpex {

// Throws at the first row whose cell count differs from the column count, giving a 1-based row
// number: index 2 with 3 cells against 4 columns reports row 3.
void CheckSheetShape(const Sheet& sheet)
{
    const auto columns = sheet.Columns.size();
    for (std::size_t row = 0; row < sheet.Rows.size(); ++row) {
        if (sheet.Rows[row].size() != columns)
            throw Error(QStringLiteral("Число ячеек в строке %1 (%2) не совпадает с числом столбцов (%3).")
                            .arg(row + 1)
                            .arg(sheet.Rows[row].size())
                            .arg(columns));
    }
}

void SaveExportFile(const QString& fileName, const QByteArray& bytes)
{
    // Written aside and moved into place on success, so a failure never leaves half a file
    // where an older one was.
    QSaveFile file(fileName);
    // Short-circuits, so commit runs only after a complete write. Otherwise the uncommitted
    // temporary file is discarded.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    // Checked only after failure, to choose a more specific message.
    const QDir folder = QFileInfo(fileName).absoluteDir();
    if (!folder.exists())
        throw Error(QStringLiteral("Не удается записать файл «%1»: папка «%2» не найдена.")
                        .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(folder.path())));
    throw Error(QStringLiteral("Не удается записать файл «%1».").arg(QDir::toNativeSeparators(fileName)));
}

void WriteExportDevice(QIODevice& device, const QByteArray& bytes)
{
    // A partial write counts as failure; nothing is retried.
    if (device.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Не удается записать данные экспорта."));
}

} // namespace stumpex

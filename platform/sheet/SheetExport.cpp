/*
 * Checks an export sheet's shape and writes export bytes to a file or a device, turning a failed
 * write into an Error.
 */
#include "platform/sheet/SheetExport.h"

#include "platform/values/Error.h"
#include "platform/text/FileWrite.h"


namespace stumpex {

void CheckSheetShape(const Sheet& sheet)
{
    const auto columns = sheet.Columns.size();
    for (std::size_t row = 0; row < sheet.Rows.size(); ++row) {
        // The message gives the 1-based row: a third row of 4 cells against 5 columns reports row
        // 3, 4 and 5.
        if (sheet.Rows[row].size() != columns)
            throw Error(QStringLiteral("Число ячеек в строке %1 (%2) не совпадает с числом столбцов (%3).")
                            .arg(row + 1)
                            .arg(sheet.Rows[row].size())
                            .arg(columns));
    }
}

void SaveExportFile(const QString& fileName, const QByteArray& bytes)
{
    // A failure never leaves half a file where an older one was.
    WriteFileChecked(fileName, bytes);
}

void WriteExportDevice(QIODevice& device, const QByteArray& bytes)
{
    // A short write counts as a failure, as does -1 for an error.
    if (device.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Не удается записать данные экспорта."));
}

} // namespace stumpex

#include "platform/sheet/XlsxWriter.h"

#include "platform/sheet/XlsWriter.h"
#include "platform/text/FileBytes.h"
#include "platform/text/FileWrite.h"
#include "platform/values/Error.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>
#include <memory>
#include <optional>
#include <variant>

namespace stumpex {

namespace {

const char* const DateFormat = "DD.MM.YYYY";
// Larger than any workbook of a million rows this program can make.
constexpr qint64 MaxWorkbookSize = qint64(2) * 1024 * 1024 * 1024;

QString ShortNumber(qsizetype number)
{
    return QLocale(QLocale::Russian).toString(static_cast<qlonglong>(number));
}

void CheckLimits(const Sheet& sheet)
{
    CheckSheetShape(sheet);
    if (sheet.Rows.size() + 1 > static_cast<std::size_t>(MaxXlsxRows))
        throw Error(QStringLiteral("В книге Excel 2007 помещается не более %1 строк, а в списке их %2.")
                        .arg(ShortNumber(MaxXlsxRows - 1), ShortNumber(static_cast<qsizetype>(sheet.Rows.size()))));
    if (sheet.Columns.size() > static_cast<std::size_t>(MaxXlsxColumns))
        throw Error(QStringLiteral("В книге Excel 2007 помещается не более %1 столбцов, а в списке их %2.")
                        .arg(ShortNumber(MaxXlsxColumns), ShortNumber(static_cast<qsizetype>(sheet.Columns.size()))));
    const auto checkText = [](const QString& text, std::size_t row, std::size_t column) {
        if (text.size() > MaxXlsxTextLength)
            throw Error(QStringLiteral("Текст в строке %1, столбце %2 длиннее %3 знаков, которые помещаются в ячейку "
                                       "книги Excel.")
                            .arg(row)
                            .arg(column + 1)
                            .arg(ShortNumber(MaxXlsxTextLength)));
    };
    for (std::size_t column = 0; column < sheet.Columns.size(); ++column)
        checkText(sheet.Columns[column].Title, 1, column);
    for (std::size_t row = 0; row < sheet.Rows.size(); ++row)
        for (std::size_t column = 0; column < sheet.Columns.size(); ++column)
            if (const auto* text = std::get_if<QString>(&sheet.Rows[row][column].Value))
                checkText(*text, row + 2, column);
}

// Closes the workbook on every path; a workbook closed here after a failure writes a file that
// the temporary folder removes.
struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// The library's failure in the user's words; its own English text for the rare rest.
Error WorkbookError(lxw_error result)
{
    QString reason;
    switch (result) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        reason = QStringLiteral("недостаточно памяти");
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        reason = QStringLiteral("не удается записать временный файл (нет места на диске или доступа к временной папке)");
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        reason = QStringLiteral("не удается записать сжатые данные книги (нет места на диске?)");
        break;
    default:
        reason = QString::fromUtf8(lxw_strerror(result));
        break;
    }
    return Error(QStringLiteral("Не удается составить книгу Excel: %1.").arg(reason));
}

void Check(lxw_error result)
{
    if (result != LXW_NO_ERROR)
        throw WorkbookError(result);
}

// Texts, sheet names and number formats go to libxlsxwriter as UTF-8.
QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

// A grid width in pixels as the width of a column in characters of the default font, as Excel
// counts it: 7 pixels a character and 5 pixels of padding.
double ColumnWidthInCharacters(int pixels)
{
    return pixels <= 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
}

// Adds one worksheet with its titles, widths and rows. In the constant-memory mode a worksheet is
// written row after row, and each one is complete before the next begins.
void WriteWorksheet(lxw_workbook* workbook, const Sheet& sheet, lxw_format* title, lxw_format* date)
{
    const QByteArray sheetName = Utf8(ExcelSheetName(sheet.Name));
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheetName.constData());
    if (!worksheet)
        throw Error(QStringLiteral("Не удается добавить лист «%1» в книгу Excel.").arg(ExcelSheetName(sheet.Name)));

    // One number format per column; a column without one keeps the general format.
    std::vector<lxw_format*> numbers(sheet.Columns.size(), nullptr);
    for (std::size_t column = 0; column < sheet.Columns.size(); ++column) {
        const QString format = ExcelNumberFormat(sheet.Columns[column].Format);
        if (format.isEmpty())
            continue;
        numbers[column] = workbook_add_format(workbook);
        format_set_num_format(numbers[column], Utf8(format).constData());
    }

    for (std::size_t column = 0; column < sheet.Columns.size(); ++column) {
        const auto col = static_cast<lxw_col_t>(column);
        const int pixels = sheet.Columns[column].Width;
        Check(worksheet_set_column(worksheet, col, col,
                                   pixels > 0 ? ColumnWidthInCharacters(pixels) : LXW_DEF_COL_WIDTH, nullptr));
        Check(worksheet_write_string(worksheet, 0, col, Utf8(sheet.Columns[column].Title).constData(), title));
    }
    worksheet_freeze_panes(worksheet, 1, 0);

    for (std::size_t row = 0; row < sheet.Rows.size(); ++row) {
        const auto r = static_cast<lxw_row_t>(row + 1);
        for (std::size_t column = 0; column < sheet.Columns.size(); ++column) {
            const auto col = static_cast<lxw_col_t>(column);
            const SheetCell& cell = sheet.Rows[row][column];
            // Values a workbook can't hold as numbers or dates (a date before 1900, a number that
            // isn't finite) are written as the text the grid shows for them.
            const QString* text = std::get_if<QString>(&cell.Value);
            if (const auto* number = std::get_if<double>(&cell.Value)) {
                if (std::isfinite(*number)) {
                    Check(worksheet_write_number(worksheet, r, col, *number, numbers[column]));
                    continue;
                }
                text = &cell.Text;
            } else if (const auto* day = std::get_if<QDate>(&cell.Value)) {
                if (const std::optional<double> serial = ExcelDaySerial(*day)) {
                    Check(worksheet_write_number(worksheet, r, col, *serial, date));
                    continue;
                }
                text = &cell.Text;
            }
            if (text && !text->isEmpty())
                Check(worksheet_write_string(worksheet, r, col, Utf8(*text).constData(), nullptr));
        }
    }
}

void WriteWorkbook(const std::vector<Sheet>& sheets, const QString& path, const QString& tempDir)
{
    const QByteArray fileName = QFile::encodeName(path);
    QByteArray tempName = QFile::encodeName(tempDir);
    lxw_workbook_options options{};
    // Rows go to the file as they are written, so a list of a million rows needs little memory.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempName.data();
    Workbook workbook(workbook_new_opt(fileName.constData(), &options));
    if (!workbook)
        throw Error(QStringLiteral("Недостаточно памяти для книги Excel."));

    lxw_format* title = workbook_add_format(workbook.get());
    format_set_bold(title);
    lxw_format* date = workbook_add_format(workbook.get());
    format_set_num_format(date, DateFormat);

    for (const Sheet& sheet : sheets)
        WriteWorksheet(workbook.get(), sheet, title, date);

    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        throw WorkbookError(closed);
}

} // namespace

void WriteXlsx(const Sheet& sheet, const QString& fileName)
{
    WriteXlsx(std::vector<Sheet>{sheet}, fileName);
}

void WriteXlsx(const std::vector<Sheet>& sheets, const QString& fileName)
{
    if (sheets.empty())
        throw Error(QStringLiteral("В книге Excel должен быть хотя бы один лист."));
    for (const Sheet& sheet : sheets)
        CheckLimits(sheet);
    // libxlsxwriter writes a file by its name only; it makes the workbook in a folder of its own,
    // and the checked write puts the finished bytes in place.
    QTemporaryDir temp;
    if (!temp.isValid())
        throw Error(QStringLiteral("Не удается создать временную папку для книги Excel: %1.").arg(temp.errorString()));
    const QString book = temp.filePath(QStringLiteral("book.xlsx"));
    WriteWorkbook(sheets, book, temp.path());
    const std::optional<QByteArray> bytes = ReadFileUpTo(book, MaxWorkbookSize);
    if (!bytes)
        throw Error(QStringLiteral("Книга Excel не была составлена."));
    SaveExportFile(fileName, *bytes);
}

} // namespace stumpex

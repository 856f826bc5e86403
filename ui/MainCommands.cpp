// The main window's commands besides the document commands: export, the hidden catalog
// commands, help, the about box and the options.
#include "ui/Main.h"

#include "ui/Options.h"
#include "ui/WorkProgressDialog.h"
#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "data/CutItems.h"
#include "data/CutsList.h"
#include "data/ForestryItems.h"
#include "platform/widgets/DataGrid.h"
#include "platform/values/Error.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/SameFile.h"
#include "ui/About.h"
#include "ui/FileFolders.h"
#include "ui/HelpViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

namespace stumpex {

void TFormMain::OnFileExport()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.objectName = QStringLiteral("ExportDlg");
    request.title = QStringLiteral("Экспорт доначислений");
    request.fileName = QStringLiteral("Экспорт доначислений.csv");
    request.filter = QStringLiteral(
        "Файлы CSV (*.csv)|*.csv|Файлы Excel (*.xls)|*.xls|Книга Excel 2007 (*.xlsx)|*.xlsx");
    request.defaultSuffix = QStringLiteral("CSV");
    const FileFolders folders(PathFinder->IniFile());
    request.initialFolder = folders.Folder(FileFolders::Exports);
    request.overwritePrompt = true;
    request.pathMustExist = true;
    const std::optional<FileDialogResult> chosen = ShowFileDialog(request);
    if (!chosen)
        return;
    folders.Remember(FileFolders::Exports, chosen->path);

    // The filter decides the format; a name typed without an extension gets the filter's.
    const ListFormat format = chosen->filterIndex == 2   ? ListFormat::Xlsx
                              : chosen->filterIndex == 1 ? ListFormat::Xls
                                                         : ListFormat::Csv;
    QString fileName = chosen->path;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += format == ListFormat::Xlsx  ? QStringLiteral(".xlsx")
                    : format == ListFormat::Xls ? QStringLiteral(".xls")
                                                : QStringLiteral(".csv");

    try {
        // The list written over the document's own file would leave the list and no document.
        if (!DMCuts->NoName())
            RefuseOutputThatIsInput(fileName, {DMCuts->FileName()});
        std::vector<GridColumn> columns;
        for (int column : MasterGrid->VisibleColumns()) {
            // The workbook's columns as wide as the user left them in the grid.
            GridColumn shown = MasterGrid->Columns().at(static_cast<std::size_t>(column));
            shown.Width = MasterGrid->ColumnWidth(column);
            columns.push_back(shown);
        }
        WorkProgressDialog progress(this, QStringLiteral("Экспорт списка..."));
        ExportList(DMCuts->DSCuts(), columns, fileName, format);
        // Said where the list went: the file is out of sight, and a list is mailed on from there.
        statusBar()->showMessage(
            QStringLiteral("Список лесосек записан в «%1».").arg(QDir::toNativeSeparators(fileName)), 60000);
    } catch (const Error& error) {
        ShowError(error.Message(), QStringLiteral("Ошибка экспорта"));
    }
}

void TFormMain::OnFileImport()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.objectName = QStringLiteral("ImportOpenDlg");
    request.title = QStringLiteral("Открыть файл импорта данных");
    request.defaultSuffix = QStringLiteral("txt");
    request.pathMustExist = true;
    request.fileMustExist = true;
    const std::optional<FileDialogResult> chosen = ShowFileDialog(request);
    if (!chosen)
        return;
    DMForestry->ImportCutNames(chosen->path);

    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = QStringLiteral("Подтверждение");
    // Said in the user's words, with what was taken in.
    question.text = QStringLiteral("Импорт завершен: типов леса %1. Сохранить?")
                        .arg(DMForestry->ForestTypeTable().TotalCount());
    question.buttons = MessageButton::Yes | MessageButton::No | MessageButton::Cancel;
    question.defaultButton = MessageButton::Yes;
    if (ShowMessage(question) == MessageButton::Yes)
        SaveForestTypes();
}

void TFormMain::OnFileCompress()
{
    SaveForestTypes();
}

void TFormMain::SaveForestTypes()
{
    DMForestry->SaveTables();
    statusBar()->showMessage(
        QStringLiteral("Справочник «Типы леса» сохранен: %1").arg(QDir::toNativeSeparators(PathFinder->ForestTypeTableFile())),
        10000);
}

void TFormMain::OnHelpContent()
{
    ShowHelp(this, PathFinder->HelpFile());
}

void TFormMain::OnHelpAbout()
{
    ShowAboutBox(this);
}

void TFormMain::OnServiceOptions()
{
    // Read afresh: a rate table may have been added and chosen from the command line meanwhile,
    // and what the dialog's OK stores is always written at once.
    FOptions->LoadFromFile(PathFinder->IniFile());
    ShowOptions(*FOptions, PathFinder->IniFile());
}

} // namespace stumpex

#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace stumpex {

// Every open and save dialog of the program goes through ShowFileDialog, so that tests can answer
// them without a screen. Like MessageBoxes.h, the header knows no widget.
enum class FileDialogKind
{
    Open,
    Save,
    // Several existing files at once (FileDialogResult::paths).
    OpenMany
};

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::Open;
    // Which dialog of the program this is ("OpenDLG", "ExportDlg"), so that tests can tell them apart.
    QString objectName;
    // Empty: the dialog's own title ("Открыть", "Сохранить как").
    QString title;
    // Empty: the current folder.
    QString initialFolder;
    // The name proposed in the name box, e.g. "Экспорт доначислений.csv".
    QString fileName;
    // Pairs of a name and its patterns, all joined by '|', patterns of one filter by ';':
    // "Файлы CSV (*.csv)|*.csv|Файлы Excel (*.xls)|*.xls". Empty: every file is shown.
    QString filter;
    // The filter chosen when the dialog opens, counted from 0.
    int filterIndex = 0;
    // Without the dot. When set, a name typed without an extension gets the extension of the chosen
    // filter, or this one when that filter has no single extension (see SuffixForFilter).
    QString defaultSuffix;
    // Ask before replacing an existing file (save dialogs).
    bool overwritePrompt = false;
    // The folder of the chosen file must exist; the dialog stays open otherwise.
    bool pathMustExist = false;
    // The chosen file must exist (open dialogs).
    bool fileMustExist = false;
    // For a dialog of several files: the caption of a button that takes the folder the dialog
    // shows instead of files (its path is then the one path of the result). Empty: no such button.
    QString folderButton = {};
};

struct FileDialogResult
{
    QString path;
    // The filter chosen when the dialog was confirmed, counted from 0; 0 when the request has none.
    int filterIndex = 0;
    // Every file chosen in a dialog of several files, in the order the dialog gives them (path is
    // the first); the folder when its button was used. Other dialogs: path alone.
    QStringList paths = {};
};

// Shows a modal file dialog; nothing when the user cancels it. The name a save dialog gives back is
// settled by SettleSavedName; when that changed it and the file exists, replacing it is asked first.
std::optional<FileDialogResult> ShowFileDialog(const FileDialogRequest& request);

// A name chosen in a save dialog, made to say what is written: a name that one of the filters names
// ("список.xlsx" while the CSV filter is chosen) chooses that filter; a name no filter names
// ("акт 01.12.2024", whose "2024" the dialog took for an extension) gets the extension of the chosen
// filter, as a name typed without one does. Without filters, only a name with no extension gets
// the default one.
void SettleSavedName(const FileDialogRequest& request, FileDialogResult& chosen);

// One filter of a request: its name as the user sees it and its patterns ("*.csv").
struct FileFilter
{
    QString name;
    QStringList patterns;
};

// The filters of a "name|patterns|name|patterns" text. A name left without patterns at the end is
// dropped; a filter whose patterns are all blank matches every file ("*").
std::vector<FileFilter> ParseFileFilters(const QString& filter);

// A filter in the form the Qt dialog reads its patterns from: "name (patterns)". The name is kept
// as it is when it already ends with exactly those patterns in brackets.
QString QtNameFilter(const FileFilter& filter);

// The extension given to a name typed without one while the filter filterIndex is chosen: the
// extension of that filter when its first pattern is a plain "*.ext", else the request's default
// suffix; nothing when the request has no default suffix.
QString SuffixForFilter(const FileDialogRequest& request, int filterIndex);

// Tests install a handler that answers instead of a real dialog; an empty handler restores the real one.
using FileDialogHandler = std::function<std::optional<FileDialogResult>(const FileDialogRequest&)>;
void SetFileDialogHandlerForTesting(FileDialogHandler handler);

// ---- For tests ------------------------------------------------------------------------------------

// Answers the file dialogs opened while it lives with the given answers in turn (nothing stands for
// Cancel), cancels every dialog after them, and records what was asked.
class FileDialogRecorder
{
public:
    explicit FileDialogRecorder(std::vector<std::optional<FileDialogResult>> answers = {});
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;

    const std::vector<FileDialogRequest>& Requests() const { return FRequests; }

private:
    std::vector<std::optional<FileDialogResult>> FAnswers;
    std::size_t FNext = 0;
    std::vector<FileDialogRequest> FRequests;
};

} // namespace stumpex

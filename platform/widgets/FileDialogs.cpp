#include "platform/widgets/FileDialogs.h"

#include "platform/text/MessageBoxes.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>

namespace stumpex {

namespace {

FileDialogHandler& Handler()
{
    static FileDialogHandler handler;
    return handler;
}

// The Qt dialog with the one check it lacks: a save dialog accepts a name in a folder that does not
// exist, and the file would then fail to be written only after the dialog is gone.
class ProgramFileDialog : public QFileDialog
{
public:
    ProgramFileDialog(QWidget* parent, bool pathMustExist)
        : QFileDialog(parent), FPathMustExist(pathMustExist)
    {
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (FPathMustExist && !files.isEmpty()) {
            const QFileInfo info(files.first());
            if (!info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
                ShowError(QStringLiteral("Папка %1 не найдена. Проверьте путь.")
                              .arg(QDir::toNativeSeparators(info.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool FPathMustExist;
};

// Qt's Russian translation lacks the few words the file list shows in its "Тип" column for folders
// and drives; this fills them in and leaves every other text to the translations already installed.
class FileListTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !sourceText)
            return {};
        if (qstrcmp(sourceText, "Folder") == 0)
            return QStringLiteral("Папка");
        if (qstrcmp(sourceText, "Drive") == 0)
            return QStringLiteral("Диск");
        if (qstrcmp(sourceText, "Shortcut") == 0)
            return QStringLiteral("Ярлык");
        if (qstrcmp(sourceText, "Unknown") == 0)
            return QStringLiteral("Неизвестный");
        return {};
    }
};

void InstallFileListTranslator()
{
    static FileListTranslator* translator = nullptr;
    if (translator || !QCoreApplication::instance())
        return;
    translator = new FileListTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}

// The size, type and date of a file shown whole, each in a column as wide as its longest text
// (or its title); the name takes the rest. Returns the width of those three.
int SizeFileListColumns(QTreeView& files)
{
    QHeaderView* header = files.header();
    if (header->count() < 4)
        return 0;
    const QLocale locale = files.locale();
    const QFontMetrics text(files.font());
    const QFontMetrics title(header->font());
    const int room = 2 * text.horizontalAdvance(u'0') + 2 * files.style()->pixelMetric(QStyle::PM_HeaderMargin) + 12;
    const QString samples[] = {
        locale.formattedDataSize(qint64{1000} * 1024 * 1024 - 1), // "1000,00 МиБ" and the like
        // What the program's own files are said to be; a longer kind ("Текстовый документ") is
        // shortened rather than the name.
        QCoreApplication::translate("QAbstractFileIconProvider", "Unknown"),
        locale.toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58)), QLocale::ShortFormat),
    };
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    int total = 0;
    for (int column = 1; column <= 3; ++column) {
        const QString heading = files.model() ? files.model()->headerData(column, Qt::Horizontal).toString() : QString();
        const int wanted = std::max(text.horizontalAdvance(samples[column - 1]), title.horizontalAdvance(heading) + 16);
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, wanted + room);
        total += wanted + room;
    }
    return total;
}

std::optional<FileDialogResult> ShowQtFileDialog(const FileDialogRequest& request)
{
    InstallFileListTranslator();
    ProgramFileDialog dialog(QApplication::activeWindow(), request.pathMustExist);
    dialog.setObjectName(request.objectName);
    // Qt's own dialog, not the desktop's: it speaks Russian with the program's translation loaded.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave
                                                              : QFileDialog::AcceptOpen);
    if (request.kind == FileDialogKind::OpenMany)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(request.kind == FileDialogKind::Open && request.fileMustExist ? QFileDialog::ExistingFile
                                                                                         : QFileDialog::AnyFile);
    // The folder shown, taken whole: its own button beside "Открыть".
    QString chosenFolder;
    if (request.kind == FileDialogKind::OpenMany && !request.folderButton.isEmpty()) {
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* folder = buttons->addButton(request.folderButton, QDialogButtonBox::ActionRole);
            folder->setObjectName(QStringLiteral("FolderButton"));
            QObject::connect(folder, &QPushButton::clicked, &dialog, [&dialog, &chosenFolder] {
                chosenFolder = dialog.directory().absolutePath();
                // A folder typed into the name box is the one meant, not the one the list shows.
                if (const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    const QString typed = name->text().trimmed();
                    const QFileInfo typedFolder(QDir(chosenFolder).filePath(typed));
                    if (!typed.isEmpty() && typedFolder.isDir())
                        chosenFolder = QDir::cleanPath(typedFolder.absoluteFilePath());
                }
                static_cast<QDialog&>(dialog).done(QDialog::Accepted);
            });
        }
    }
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);

    QStringList nameFilters;
    for (const FileFilter& filter : ParseFileFilters(request.filter))
        nameFilters.append(QtNameFilter(filter));
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        const int index =
            request.filterIndex >= 0 && request.filterIndex < nameFilters.size() ? request.filterIndex : 0;
        dialog.selectNameFilter(nameFilters.at(index));
        dialog.setDefaultSuffix(SuffixForFilter(request, index));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
            dialog.setDefaultSuffix(SuffixForFilter(request, static_cast<int>(nameFilters.indexOf(chosen))));
        });
    } else {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Roomy enough that places, names and dates in the file list are not cut short.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(780, 480)));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (places)
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth() + 8);
    // The file list's columns are sized from samples of what they show, never from the folder's
    // files: sizing a column to its contents makes the view examine every file of a folder on the
    // interface thread, which never ends in /proc and takes long in large or network folders.
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Wider where those columns and a name of some length need it, within the screen.
        const int columns = SizeFileListColumns(*files);
        int wanted = (places ? places->minimumWidth() : 0) + columns +
                     files->fontMetrics().horizontalAdvance(QStringLiteral("Доначисления за 2026 год.stx")) + 64;
        if (const QScreen* screen = dialog.screen())
            wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
        if (wanted > dialog.width())
            dialog.resize(wanted, dialog.height());
    }

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = chosenFolder.isEmpty() ? dialog.selectedFiles() : QStringList{chosenFolder};
    if (files.isEmpty())
        return std::nullopt;
    FileDialogResult result;
    result.path = files.first();
    result.paths = files;
    result.filterIndex = std::max(0, static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())));
    return result;
}

} // namespace

std::optional<FileDialogResult> ShowFileDialog(const FileDialogRequest& request)
{
    std::optional<FileDialogResult> chosen = Handler() ? Handler()(request) : ShowQtFileDialog(request);
    if (!chosen || request.kind != FileDialogKind::Save)
        return chosen;
    const QString typed = chosen->path;
    SettleSavedName(request, *chosen);
    if (chosen->path != typed && request.overwritePrompt && QFileInfo::exists(chosen->path)) {
        // The dialog asked about the name as typed, not about this one.
        MessageRequest ask;
        ask.icon = MessageIcon::Question;
        ask.caption = QStringLiteral("Подтверждение");
        ask.text = QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(QDir::toNativeSeparators(chosen->path));
        ask.buttons = MessageButton::Yes | MessageButton::No;
        ask.defaultButton = MessageButton::No;
        if (ShowMessage(ask) != MessageButton::Yes)
            return std::nullopt;
    }
    return chosen;
}

void SettleSavedName(const FileDialogRequest& request, FileDialogResult& chosen)
{
    const std::vector<FileFilter> filters = ParseFileFilters(request.filter);
    const QString name = QFileInfo(chosen.path).fileName();
    // A pattern that names a kind of file, not "*" or "*.*".
    const auto names = [&name](const FileFilter& filter) {
        for (const QString& pattern : filter.patterns) {
            if (pattern == u"*" || pattern == u"*.*")
                continue;
            const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                           QRegularExpression::CaseInsensitiveOption);
            if (match.match(name).hasMatch())
                return true;
        }
        return false;
    };
    const auto selected = static_cast<std::size_t>(std::max(0, chosen.filterIndex));
    if (selected < filters.size() && names(filters[selected]))
        return;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (names(filters[i])) {
            chosen.filterIndex = static_cast<int>(i);
            return;
        }
    }
    const QString suffix = SuffixForFilter(request, chosen.filterIndex);
    if (suffix.isEmpty() || name.isEmpty())
        return;
    if (filters.empty() && !QFileInfo(name).suffix().isEmpty())
        return; // any file may be chosen, and this one has its kind
    chosen.path += QLatin1Char('.') + suffix;
}

std::vector<FileFilter> ParseFileFilters(const QString& filter)
{
    std::vector<FileFilter> filters;
    if (filter.isEmpty())
        return filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter entry;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'))) {
            const QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty())
                entry.patterns.append(trimmed);
        }
        if (entry.patterns.isEmpty())
            entry.patterns.append(QStringLiteral("*"));
        entry.name = parts.at(i).trimmed();
        if (entry.name.isEmpty())
            entry.name = entry.patterns.join(QLatin1Char(' '));
        filters.push_back(std::move(entry));
    }
    return filters;
}

QString QtNameFilter(const FileFilter& filter)
{
    // Qt takes the patterns from the last brackets of the text, so a name such as
    // "Копия файла справочника (cds)" must not be left to stand on its own.
    const QString patterns = QLatin1Char('(') + filter.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    if (filter.name.endsWith(patterns))
        return filter.name;
    return filter.name + QLatin1Char(' ') + patterns;
}

QString SuffixForFilter(const FileDialogRequest& request, int filterIndex)
{
    if (request.defaultSuffix.isEmpty())
        return {};
    const std::vector<FileFilter> filters = ParseFileFilters(request.filter);
    if (filterIndex < 0 || static_cast<std::size_t>(filterIndex) >= filters.size())
        return request.defaultSuffix;
    static const QRegularExpression plainExtension(QStringLiteral("^\\*\\.([^*?\\[\\]]+)$"));
    const QRegularExpressionMatch match =
        plainExtension.match(filters[static_cast<std::size_t>(filterIndex)].patterns.first());
    return match.hasMatch() ? match.captured(1) : request.defaultSuffix;
}

void SetFileDialogHandlerForTesting(FileDialogHandler handler)
{
    Handler() = std::move(handler);
}

FileDialogRecorder::FileDialogRecorder(std::vector<std::optional<FileDialogResult>> answers)
    : FAnswers(std::move(answers))
{
    SetFileDialogHandlerForTesting(
        [this](const FileDialogRequest& request) -> std::optional<FileDialogResult> {
            FRequests.push_back(request);
            if (FNext >= FAnswers.size())
                return std::nullopt;
            return FAnswers[FNext++];
        });
}

FileDialogRecorder::~FileDialogRecorder()
{
    SetFileDialogHandlerForTesting({});
}

} // namespace stumpex

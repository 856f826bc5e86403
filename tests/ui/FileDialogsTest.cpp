#include "platform/widgets/FileDialogs.h"

#include "support/AnswerDialog.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFontMetrics>
#include <QTreeView>
#include <QHeaderView>
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::AnswerNextDialog;
using stumpex::test::MessageRecorder;
using stumpex::test::TempFolder;

namespace {

const QString ExportFilter = QStringLiteral("Файлы CSV (*.csv)|*.csv|Файлы Excel (*.xls)|*.xls");

} // namespace

TEST(FileFiltersTest, ParsesNamePatternPairs)
{
    struct Case
    {
        QString filter;
        std::vector<FileFilter> expected;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("Файлы программы Таксомер (*.stx)|*.stx"),
         {{QStringLiteral("Файлы программы Таксомер (*.stx)"), {QStringLiteral("*.stx")}}}},
        {ExportFilter,
         {{QStringLiteral("Файлы CSV (*.csv)"), {QStringLiteral("*.csv")}},
          {QStringLiteral("Файлы Excel (*.xls)"), {QStringLiteral("*.xls")}}}},
        // several patterns of one filter, blanks around them
        {QStringLiteral("Таблицы| *.txt ; *.csv"),
         {{QStringLiteral("Таблицы"), {QStringLiteral("*.txt"), QStringLiteral("*.csv")}}}},
        // a name without patterns at the end is dropped; blank patterns match every file
        {QStringLiteral("Все|  |Лишнее"), {{QStringLiteral("Все"), {QStringLiteral("*")}}}},
        // a filter without a name is named after its patterns
        {QStringLiteral("|*.ini"), {{QStringLiteral("*.ini"), {QStringLiteral("*.ini")}}}},
    };
    for (const Case& c : cases) {
        const std::vector<FileFilter> filters = ParseFileFilters(c.filter);
        ASSERT_EQ(filters.size(), c.expected.size()) << c.filter.toStdString();
        for (std::size_t i = 0; i < filters.size(); ++i) {
            EXPECT_EQ(filters[i].name, c.expected[i].name) << c.filter.toStdString();
            EXPECT_EQ(filters[i].patterns, c.expected[i].patterns) << c.filter.toStdString();
        }
    }
}

TEST(FileFiltersTest, QtFormCarriesThePatternsInTheLastBrackets)
{
    // Qt reads the patterns from the last brackets of the text: a name that already ends with them
    // stays as it is; any other name gets them appended, even when it ends with brackets of its own.
    EXPECT_EQ(QtNameFilter({QStringLiteral("Файлы CSV (*.csv)"), {QStringLiteral("*.csv")}}),
              QStringLiteral("Файлы CSV (*.csv)"));
    EXPECT_EQ(QtNameFilter({QStringLiteral("Копия файла справочника (cds)"), {QStringLiteral("*.cds1")}}),
              QStringLiteral("Копия файла справочника (cds) (*.cds1)"));
    EXPECT_EQ(QtNameFilter({QStringLiteral("Таблицы"), {QStringLiteral("*.txt"), QStringLiteral("*.csv")}}),
              QStringLiteral("Таблицы (*.txt *.csv)"));
}

TEST(FileFiltersTest, SuffixFollowsTheChosenFilter)
{
    FileDialogRequest request;
    request.filter = ExportFilter + QStringLiteral("|Все файлы|*.*");
    request.defaultSuffix = QStringLiteral("CSV");
    EXPECT_EQ(SuffixForFilter(request, 0), QStringLiteral("csv"));
    EXPECT_EQ(SuffixForFilter(request, 1), QStringLiteral("xls"));
    EXPECT_EQ(SuffixForFilter(request, 2), QStringLiteral("CSV")); // a wildcard has no extension to give
    EXPECT_EQ(SuffixForFilter(request, 7), QStringLiteral("CSV"));

    request.defaultSuffix.clear(); // without a default suffix nothing is ever appended
    EXPECT_EQ(SuffixForFilter(request, 1), QString());

    request.filter.clear();
    request.defaultSuffix = QStringLiteral("txt");
    EXPECT_EQ(SuffixForFilter(request, 0), QStringLiteral("txt"));
}

// What a save dialog's name becomes: the file written is of the kind its name says, and a name the
// dialog took an extension from ("2024") still ends as the chosen filter's files do.
TEST(FileFiltersTest, ASavedNameSaysWhatIsWrittenInIt)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = ExportFilter + QStringLiteral("|Книга Excel 2007 (*.xlsx)|*.xlsx|Все файлы|*.*");
    request.defaultSuffix = QStringLiteral("CSV");
    const struct
    {
        const char* typed;
        int filter;
        const char* path;
        int chosenFilter;
    } cases[] = {
        {"/d/список.csv", 0, "/d/список.csv", 0},
        {"/d/список.xlsx", 0, "/d/список.xlsx", 2},     // the name's kind chooses the format
        {"/d/СПИСОК.XLS", 0, "/d/СПИСОК.XLS", 1},
        {"/d/список", 1, "/d/список.xls", 1},           // as the dialog does: the filter's extension
        {"/d/акт 01.12.2024", 0, "/d/акт 01.12.2024.csv", 0},
        {"/d/акт 01.12.2024", 2, "/d/акт 01.12.2024.xlsx", 2},
        {"/d/акт 01.12.2024", 3, "/d/акт 01.12.2024.CSV", 3}, // "all files": the default extension
        {"/d/список.csv.txt", 0, "/d/список.csv.txt.csv", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FileDialogResult chosen{QString::fromUtf8(c.typed), c.filter};
        SettleSavedName(request, chosen);
        EXPECT_EQ(chosen.path, QString::fromUtf8(c.path));
        EXPECT_EQ(chosen.filterIndex, c.chosenFilter);
    }

    // A document: one filter.
    request.filter = QStringLiteral("Файлы программы Таксомер (*.stx)|*.stx");
    request.defaultSuffix = QStringLiteral("stx");
    FileDialogResult document{QStringLiteral("/d/Доначисления 01.12.2024"), 0};
    SettleSavedName(request, document);
    EXPECT_EQ(document.path, QStringLiteral("/d/Доначисления 01.12.2024.stx"));

    // No filters: a name with an extension of its own is kept; one without gets the default.
    request.filter.clear();
    request.defaultSuffix = QStringLiteral("txt");
    FileDialogResult own{QStringLiteral("/d/импорт.dat"), 0};
    SettleSavedName(request, own);
    EXPECT_EQ(own.path, QStringLiteral("/d/импорт.dat"));
    FileDialogResult bare{QStringLiteral("/d/импорт"), 0};
    SettleSavedName(request, bare);
    EXPECT_EQ(bare.path, QStringLiteral("/d/импорт.txt"));
}

// The dialog asked about the name as typed: when the name settled on is another file that exists,
// replacing it is asked, and "Нет" chooses nothing.
TEST(FileFiltersTest, ReplacingTheFileTheNameBecameIsAskedFirst)
{
    TempFolder temp;
    const QString existing = temp.Write(QStringLiteral("акт 01.12.2024.stx"), "STX1");
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = QStringLiteral("Файлы программы Таксомер (*.stx)|*.stx");
    request.defaultSuffix = QStringLiteral("stx");
    request.overwritePrompt = true;
    const QString typed = temp.Path(QStringLiteral("акт 01.12.2024"));
    for (const auto answer : {stumpex::MessageButton::No, stumpex::MessageButton::Yes}) {
        stumpex::test::MessageScript boxes({answer});
        FileDialogRecorder dialogs({FileDialogResult{typed, 0}});
        const auto chosen = ShowFileDialog(request);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].text.contains(QStringLiteral("уже существует")));
        EXPECT_EQ(chosen.has_value(), answer == stumpex::MessageButton::Yes);
        if (chosen) {
            EXPECT_EQ(chosen->path, existing);
        }
    }
}

TEST(FileDialogRecorderTest, AnswersInTurnThenCancelsAndRecordsTheRequests)
{
    FileDialogRequest first;
    first.kind = FileDialogKind::Save;
    first.title = QStringLiteral("Экспорт доначислений");
    first.filter = ExportFilter;
    FileDialogRequest second;
    second.fileName = QStringLiteral("b.stx");
    {
        FileDialogRecorder dialogs({FileDialogResult{QStringLiteral("/tmp/a.xls"), 1}});
        const auto answer = ShowFileDialog(first);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->path, QStringLiteral("/tmp/a.xls"));
        EXPECT_EQ(answer->filterIndex, 1);
        EXPECT_FALSE(ShowFileDialog(second).has_value());

        ASSERT_EQ(dialogs.Requests().size(), 2u);
        EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogKind::Save);
        EXPECT_EQ(dialogs.Requests()[0].title, first.title);
        EXPECT_EQ(dialogs.Requests()[0].filter, ExportFilter);
        EXPECT_EQ(dialogs.Requests()[1].fileName, QStringLiteral("b.stx"));
    }
    // Once the recorder is gone the real dialog answers again: it opens and is cancelled here.
    AnswerNextDialog([](QDialog* dialog) {
        EXPECT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
        dialog->reject();
    });
    EXPECT_FALSE(ShowFileDialog(first).has_value());
}

// The real dialog: what the request becomes in Qt's dialog, and what comes back.
class RealFileDialogTest : public ::testing::Test
{
protected:
    TempFolder FTemp;
};

TEST_F(RealFileDialogTest, SaveDialogTakesTheRequestAndGivesTheChosenFilter)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.objectName = QStringLiteral("ExportDlg");
    request.title = QStringLiteral("Экспорт доначислений");
    request.initialFolder = FTemp.Path();
    request.fileName = QStringLiteral("Экспорт доначислений.csv");
    request.filter = ExportFilter;
    request.filterIndex = 1;
    request.defaultSuffix = QStringLiteral("CSV");
    request.overwritePrompt = true;

    // As on a Russian desktop with a large font, whose dates and sizes are the longer.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QFont font = QApplication::font();
    QFont large = font;
    large.setPointSize(font.pointSize() > 0 ? font.pointSize() * 3 / 2 : 14);
    QApplication::setFont(large);
    bool answered = false;
    AnswerNextDialog([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        answered = true;
        EXPECT_EQ(files->objectName(), QStringLiteral("ExportDlg"));
        EXPECT_EQ(files->windowTitle(), request.title);
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_FALSE(files->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(files->nameFilters(),
                  QStringList({QStringLiteral("Файлы CSV (*.csv)"), QStringLiteral("Файлы Excel (*.xls)")}));
        EXPECT_EQ(files->selectedNameFilter(), QStringLiteral("Файлы Excel (*.xls)"));
        EXPECT_EQ(files->defaultSuffix(), QStringLiteral("xls"));
        // A file's size, type and date are shown whole: each column as wide as its longest text.
        auto* list = files->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        const QFontMetrics metrics(list->font());
        const QString date = list->locale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
        const QString size = list->locale().formattedDataSize(qint64{999} * 1024 * 1024);
        EXPECT_GT(list->header()->sectionSize(3), metrics.horizontalAdvance(date)) << date.toStdString();
        EXPECT_GT(list->header()->sectionSize(1), metrics.horizontalAdvance(size)) << size.toStdString();
        EXPECT_GE(list->header()->sectionSize(0), metrics.horizontalAdvance(QStringLiteral("Акт 1.stx")))
            << "a name of some length has its room";
        // Switching the filter switches the extension a bare name gets.
        files->selectNameFilter(QStringLiteral("Файлы CSV (*.csv)"));
        emit files->filterSelected(QStringLiteral("Файлы CSV (*.csv)"));
        EXPECT_EQ(files->defaultSuffix(), QStringLiteral("csv"));
        files->selectNameFilter(QStringLiteral("Файлы Excel (*.xls)"));
        emit files->filterSelected(QStringLiteral("Файлы Excel (*.xls)"));
        files->selectFile(QStringLiteral("отчет"));
        dialog->accept(); // through QDialog: the file dialog keeps its own accept() protected
    });
    const auto answer = ShowFileDialog(request);
    QLocale::setDefault(before);
    QApplication::setFont(font);

    EXPECT_TRUE(answered);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->path, FTemp.Path(QStringLiteral("отчет.xls")));
    EXPECT_EQ(answer->filterIndex, 1);
}

TEST_F(RealFileDialogTest, SaveIntoAMissingFolderIsRefusedWhenThePathMustExist)
{
    MessageRecorder messages;
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.initialFolder = FTemp.Path();
    request.pathMustExist = true;

    bool stayedOpen = false;
    AnswerNextDialog([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(FTemp.Path(QStringLiteral("нет такой папки/x.stx")));
        dialog->accept();
        stayedOpen = files->isVisible();
        files->reject();
    });
    EXPECT_FALSE(ShowFileDialog(request).has_value());

    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(messages.Requests()[0].text.startsWith(QStringLiteral("Папка ")));
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("нет такой папки")));
}

TEST_F(RealFileDialogTest, OpenDialogWithoutFiltersAnswersTheExistingFile)
{
    const QString path = FTemp.Write(QStringLiteral("импорт.txt"), "1;2;3\n");
    FileDialogRequest request;
    request.title = QStringLiteral("Открыть файл импорта данных");
    request.defaultSuffix = QStringLiteral("txt");
    request.pathMustExist = true;
    request.fileMustExist = true;
    request.initialFolder = FTemp.Path();

    AnswerNextDialog([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
        files->selectFile(path);
        dialog->accept();
    });
    const auto answer = ShowFileDialog(request);

    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->path, path);
    EXPECT_EQ(answer->filterIndex, 0);
}

TEST_F(RealFileDialogTest, DialogOfSeveralFilesGivesEveryChosenFileOrTheWholeFolder)
{
    const QString first = FTemp.Write(QStringLiteral("весна.stx"), "STX1");
    const QString second = FTemp.Write(QStringLiteral("лето.stx"), "STX1");
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMany;
    request.filter = QStringLiteral("Файлы программы Таксомер (*.stx)|*.stx");
    request.fileMustExist = true;
    request.initialFolder = FTemp.Path();
    request.folderButton = QStringLiteral("Вся папка");

    // Two files typed into the name box, as a selection of two puts them there.
    AnswerNextDialog([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("\"весна.stx\" \"лето.stx\""));
        dialog->accept();
    });
    const auto chosen = ShowFileDialog(request);
    ASSERT_TRUE(chosen.has_value());
    QStringList paths = chosen->paths;
    paths.sort();
    EXPECT_EQ(paths, QStringList({first, second}));
    EXPECT_TRUE(paths.contains(chosen->path));

    // The folder button takes the folder the dialog shows.
    AnswerNextDialog([&](QDialog* dialog) {
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("FolderButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Вся папка"));
        button->click();
    });
    const auto folder = ShowFileDialog(request);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->paths, QStringList({QDir(FTemp.Path()).absolutePath()}));
    EXPECT_EQ(folder->path, QDir(FTemp.Path()).absolutePath());

    // A folder typed into the name box is the one taken, by its path or by its name in the folder shown.
    const QString typed = FTemp.Write(QStringLiteral("архив/2025/осень.stx"), "STX1");
    for (const QString& text : {QFileInfo(typed).absolutePath(), QStringLiteral("архив/2025")}) {
        AnswerNextDialog([&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(text);
            dialog->findChild<QPushButton*>(QStringLiteral("FolderButton"))->click();
        });
        const auto named = ShowFileDialog(request);
        ASSERT_TRUE(named.has_value()) << text.toStdString();
        EXPECT_EQ(named->path, QFileInfo(typed).absolutePath()) << text.toStdString();
    }

    // Without a caption for it there is no such button.
    request.folderButton.clear();
    AnswerNextDialog([&](QDialog* dialog) {
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("FolderButton")), nullptr);
        dialog->reject();
    });
    EXPECT_FALSE(ShowFileDialog(request).has_value());
}

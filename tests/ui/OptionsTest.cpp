/*
 * Drives the options dialog, TFormOptions, and the ShowOptions command against settings files that
 * the SettingsFileTest fixture writes to disk. A test loads the dialog with SetValue from a
 * TStxOptions, reads it back with GetValue, or runs it modally through ShowOptions. Because the
 * modal dialog blocks, AnswerNextDialog must queue the callback that acts in the next dialog
 * before that dialog is opened, and nested calls queue the dialogs that a click inside it opens.
 * MessageScript and FileDialogRecorder answer message boxes and file dialogs from prepared lists
 * and record each request, and they must stay in scope while the dialog runs. The second fixture
 * points the global PathFinder at temporary program and user data folders, so listing and adding
 * tables touches only those folders.
 */
#include "ui/FileFolders.h"
#include "ui/Options.h"
#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "config/TaxesTables.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "support/TestSupport.h"

#include "support/AnswerDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::AnswerNextDialog;
using stumpex::test::MessageScript;
using namespace Qt::StringLiterals;

namespace {

// Two named tables, a choice in lower case ("b") that matches "B" only when case is ignored, and
// an unrelated [FormMain] section whose survival shows that saving leaves other sections alone.
const QString TwoTables =
    QStringLiteral("[Taxes]\r\nA=a.txt\r\nB=b.txt\r\n[Options]\r\nTaxes=b\r\n[FormMain]\r\nLeft=5\r\n");

// The helpers find the dialog's parts by object name or by button text, so renaming TaxesBox or
// relabelling a button breaks these tests.
class OptionsDialogTest : public stumpex::test::SettingsFileTest
{
protected:
    static QComboBox* TaxesBox(const QWidget* dialog)
    {
        return dialog->findChild<QComboBox*>(QStringLiteral("TaxesBox"));
    }

    // Collects the item texts in order, empty ones included, so that a whole list can be compared
    // at once.
    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        return items;
    }

    // Compares the full text, so a caption holding an accelerator '&' would not match; returns
    // null when no button carries the text.
    static QPushButton* Button(const QWidget* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Writes the text to the fixture's settings file and loads it from there, so each test starts
    // from a file on disk.
    TStxOptions LoadedOptions(const QString& iniText)
    {
        TStxOptions options;
        options.LoadFromFile(WriteIni(iniText));
        return options;
    }
};

} // namespace

TEST_F(OptionsDialogTest, ListsTheTablesAndSelectsTheChoiceIgnoringCase)
{
    struct Case
    {
        const char16_t* choice;
        int selected;
    };
    // "b" selects B at index 1 and "A" selects A at index 0 because case is ignored; "Taxes.txt",
    // the empty text and "A " with its trailing space match no name, so nothing is selected (-1).
    const Case cases[] = {
        {u"b", 1}, {u"A", 0},   {u"Taxes.txt", -1}, // the default choice names no table here
        {u"", -1}, {u"A ", -1},                     // no trimming of the choice
    };
    TStxOptions options = LoadedOptions(TwoTables);
    TFormOptions dialog;
    // One dialog is reloaded for every case, so each check also covers a reload that follows a
    // different selection.
    for (const Case& c : cases) {
        options.SetTaxesSelected(QString::fromUtf16(c.choice));
        dialog.SetValue(options); // loading again replaces the list, it does not add to it
        EXPECT_EQ(Items(TaxesBox(&dialog)), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
        // The streamed choice names the failing case in the test output.
        EXPECT_EQ(TaxesBox(&dialog)->currentIndex(), c.selected) << options.TaxesSelected().toStdString();
    }
}

// A choice stored under a named table's file name (as an older program or a hand wrote it) shows that
// table chosen, and OK stores it under its name.
TEST_F(OptionsDialogTest, AChoiceByTheFileOfANamedTableShowsThatTableAndIsStoredByItsName)
{
    // a.txt is table A's file: SetValue maps it back to index 0, and GetValue rewrites the choice
    // as the name A while the file name stays a.txt.
    TStxOptions options = LoadedOptions(TwoTables);
    options.SetTaxesSelected(u"a.txt"_s);
    TFormOptions dialog;
    dialog.SetValue(options);
    EXPECT_EQ(TaxesBox(&dialog)->currentIndex(), 0);
    dialog.GetValue(options);
    EXPECT_EQ(options.TaxesSelected(), u"A"_s);
    EXPECT_EQ(options.TaxesFileName(), u"a.txt"_s);
}

TEST_F(OptionsDialogTest, ShowsEveryLineEvenWithoutNameOrTwice)
{
    // Four lines: one with an empty name, one with no '=' at all, and two names that differ only
    // in case; the choice "ТАКСЫ" matches both of them when case is ignored.
    TStxOptions options = LoadedOptions(QStringLiteral(
        "[Taxes]\r\n=x.txt\r\nбез знака\r\nТаксы=1.txt\r\nтаксы=2.txt\r\n[Options]\r\nTaxes=ТАКСЫ\r\n"));
    TFormOptions dialog;
    dialog.SetValue(options);

    // Nameless lines show as empty items instead of being dropped, and both case variants stay, so
    // the list keeps one item for each line.
    EXPECT_EQ(Items(TaxesBox(&dialog)),
              QStringList({QString(), QString(), QStringLiteral("Таксы"), QStringLiteral("таксы")}));
    EXPECT_EQ(TaxesBox(&dialog)->currentIndex(), 2); // the first of the two equal names

    dialog.GetValue(options); // the choice is read back as the list spells it
    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("Таксы"));
    // The file comes from the first of the equal names, 1.txt and not 2.txt.
    EXPECT_EQ(options.TaxesFileName(), QStringLiteral("1.txt"));
}

TEST_F(OptionsDialogTest, ReadsBackTheSelectionOrNothing)
{
    TStxOptions options = LoadedOptions(TwoTables);
    TFormOptions dialog;
    dialog.SetValue(options);

    // Index 0 reads back both the name and its file; index -1 then clears the choice instead of
    // keeping the earlier A.
    TaxesBox(&dialog)->setCurrentIndex(0);
    dialog.GetValue(options);
    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("A"));
    EXPECT_EQ(options.TaxesFileName(), QStringLiteral("a.txt"));

    TaxesBox(&dialog)->setCurrentIndex(-1);
    dialog.GetValue(options);
    EXPECT_EQ(options.TaxesSelected(), QString());
}

TEST_F(OptionsDialogTest, LooksAsDesigned)
{
    TFormOptions dialog;
    dialog.SetValue(LoadedOptions(TwoTables));
    // The dialog is shown and waited on until it is exposed, so focus and the default button are
    // checked as a user meets them.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры"));
    QComboBox* box = TaxesBox(&dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(dialog.focusWidget(), box);
    const auto labels = dialog.findChildren<QLabel*>();
    // Exactly one label, with the box as its buddy, so the label's mnemonic moves focus to the
    // box.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("Таксы:"));
    EXPECT_EQ(labels.front()->buddy(), box);
    ASSERT_NE(Button(&dialog, QStringLiteral("ОК")), nullptr); // Cyrillic letters
    ASSERT_NE(Button(&dialog, QStringLiteral("Отмена")), nullptr);
    EXPECT_TRUE(Button(&dialog, QStringLiteral("ОК"))->isDefault());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // fixed size
    dialog.close();
}

TEST_F(OptionsDialogTest, ConfirmingWritesTheChoiceAtOnce)
{
    TStxOptions options = LoadedOptions(TwoTables);
    // Queued before ShowOptions, which blocks in the modal dialog; the callback picks A and
    // presses the OK button.
    AnswerNextDialog([](QDialog* dialog) {
        TaxesBox(dialog)->setCurrentIndex(0);
        QTest::mouseClick(Button(dialog, QStringLiteral("ОК")), Qt::LeftButton);
    });
    // True means OK was pressed, and the given settings file is written as well as the options
    // object.
    EXPECT_TRUE(ShowOptions(options, IniPath()));

    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("A"));
    // The reload from disk shows the choice was written at once, and the [FormMain] value shows
    // the rest of the file survived the write.
    TStxOptions restarted;
    restarted.LoadFromFile(IniPath());
    EXPECT_EQ(restarted.TaxesSelected(), QStringLiteral("A"));
    EXPECT_EQ(restarted.TaxesFileName(), QStringLiteral("a.txt"));
    IniDocument file;
    file.LoadFromFile(IniPath());
    EXPECT_EQ(file.Value(QStringLiteral("FormMain"), QStringLiteral("Left")), QStringLiteral("5"));
}

TEST_F(OptionsDialogTest, ConfirmingWithNothingSelectedStoresTheEmptyChoice)
{
    TStxOptions options = LoadedOptions(QStringLiteral("[Taxes]\r\nA=a.txt\r\n")); // choice "Taxes.txt"
    // No table is named Taxes.txt, so nothing is selected; Return still confirms, and the stored
    // choice becomes empty instead of keeping the default.
    AnswerNextDialog([](QDialog* dialog) {
        EXPECT_EQ(TaxesBox(dialog)->currentIndex(), -1);
        QTest::keyClick(dialog, Qt::Key_Return); // "ОК" is the default button
    });
    EXPECT_TRUE(ShowOptions(options, IniPath()));

    EXPECT_EQ(options.TaxesSelected(), QString());
    IniDocument file;
    file.LoadFromFile(IniPath());
    EXPECT_EQ(file.Value(QStringLiteral("Options"), QStringLiteral("Taxes")), QString());
}

TEST_F(OptionsDialogTest, CancellingChangesNeitherTheOptionsNorTheFile)
{
    // Three ways out: the Отмена button, Escape, and closing the window; each must count as a
    // cancel.
    const std::function<void(QDialog*)> cancels[] = {
        [](QDialog* dialog) { QTest::mouseClick(Button(dialog, QStringLiteral("Отмена")), Qt::LeftButton); },
        [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
        [](QDialog* dialog) { dialog->close(); },
    };
    for (const auto& cancel : cancels) {
        // The options and the file bytes are fresh in every pass, so each way out is judged
        // against an untouched state.
        TStxOptions options = LoadedOptions(TwoTables);
        const QByteArray before = IniBytes();
        AnswerNextDialog([&cancel](QDialog* dialog) {
            TaxesBox(dialog)->setCurrentIndex(0);
            cancel(dialog);
        });
        EXPECT_FALSE(ShowOptions(options, IniPath()));

        // Still "b" as loaded: the selection of A made before cancelling is not taken.
        EXPECT_EQ(options.TaxesSelected(), QStringLiteral("b"));
        EXPECT_EQ(IniBytes(), before);
    }
}

TEST_F(OptionsDialogTest, ASettingsFileThatCannotBeWrittenFailsTheConfirmedCommand)
{
    TStxOptions options = LoadedOptions(TwoTables);
    AnswerNextDialog([](QDialog* dialog) {
        TaxesBox(dialog)->setCurrentIndex(0);
        QTest::mouseClick(Button(dialog, QStringLiteral("ОК")), Qt::LeftButton);
    });
    // A failed write comes out of ShowOptions as a thrown Error rather than a false return, so
    // false keeps meaning a cancel.
    EXPECT_THROW(ShowOptions(options, UnwritableIniPath()), Error);
    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("A")); // taken before the write failed
}

namespace {

// The dialog with the global path finder on a program folder and a user data folder of its own: the
// rate tables of both folders are listed, and tables are added to the user's.
class OptionsTablesTest : public OptionsDialogTest
{
protected:
    // The shipped table is written into program/Taxes before the path finder is made; TearDown
    // only clears the global pointer, which would otherwise point at FPaths once the fixture is
    // destroyed.
    void SetUp() override
    {
        FTemp.Write(u"program/Taxes/Taxes2025.txt"_s, Table);
        FPaths = std::make_unique<TPathFinder>(FTemp.Path(u"config"_s), FTemp.Path(u"program"_s),
                                               FTemp.Path(u"data"_s));
        PathFinder = FPaths.get();
    }
    void TearDown() override { PathFinder = nullptr; }

    // One character per item, '+' for enabled and '-' for disabled, read from the box's
    // QStandardItemModel; three items with the middle one greyed give "+-+".
    static QString Enabled(const QComboBox* box)
    {
        const auto* model = qobject_cast<const QStandardItemModel*>(box->model());
        QString flags;
        for (int i = 0; i < box->count(); ++i)
            flags += model->item(i)->isEnabled() ? u'+' : u'-';
        return flags;
    }

    // Runs "Добавить таблицу такс ..." on the dialog with the given file chosen.
    static void Add(TFormOptions& dialog, const QString& file)
    {
        // The recorder answers the single open-file request with the given file; the checks
        // require exactly one request, titled for adding a table and requiring an existing file.
        FileDialogRecorder dialogs({FileDialogResult{file, 1}});
        dialog.AddTaxesTable();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].title, u"Добавить таблицу такс"_s);
        EXPECT_TRUE(dialogs.Requests()[0].fileMustExist);
    }

    // A table the checks accept: one bracketed section with two numbered lines of four numbers
    // each.
    const QByteArray Table = "[100100]\r\n1=40.12;25.50;10.00;2.35\r\n2=38.00;24.10;9.45;2.20\r\n";
    std::unique_ptr<TPathFinder> FPaths;
};

} // namespace

TEST_F(OptionsTablesTest, ListsTheSettingsTablesThenTheOthersOfBothFoldersAndGreysAMissingOne)
{
    // This table sits only in the user's folder, and the settings do not name it.
    FTemp.Write(u"data/Taxes/Taxes2026.txt"_s, Table);
    // Таксы 2023 names a file that exists in neither folder.
    TStxOptions options = LoadedOptions(u"[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\nТаксы 2023=Taxes2023.txt\r\n"
                                        u"[Options]\r\nTaxes=Таксы 2023\r\n"_s);
    TFormOptions dialog;
    dialog.SetValue(options);

    QComboBox* box = TaxesBox(&dialog);
    // The named tables come first, in settings order, then the unnamed files under their file
    // names; the missing one gets a suffix and is greyed, which gives "+-+".
    EXPECT_EQ(Items(box), QStringList({u"Таксы 2025"_s, u"Таксы 2023 (файл не найден)"_s, u"Taxes2026.txt"_s}));
    EXPECT_EQ(Enabled(box), u"+-+"_s);
    // The tooltip holds the full path of the file that was found, here in the program folder.
    EXPECT_EQ(box->itemData(0, Qt::ToolTipRole).toString(), FTemp.Path(u"program/Taxes/Taxes2025.txt"_s));
    // The stored choice shows even when its file is gone, and reads back under its own name.
    EXPECT_EQ(box->currentIndex(), 1);
    dialog.GetValue(options);
    EXPECT_EQ(options.TaxesSelected(), u"Таксы 2023"_s);

    // A table the settings don't name is chosen under its file name and read from the user's folder.
    AnswerNextDialog([](QDialog* shown) {
        // Index 2 is the unnamed Taxes2026.txt, so it is stored under its file name, and
        // ChosenTaxesFile resolves it in the user's data folder.
        TaxesBox(shown)->setCurrentIndex(2);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    ASSERT_TRUE(ShowOptions(options, IniPath()));
    TStxOptions restarted;
    restarted.LoadFromFile(IniPath());
    EXPECT_EQ(restarted.TaxesSelected(), u"Taxes2026.txt"_s);
    EXPECT_EQ(ChosenTaxesFile(restarted, *FPaths), FTemp.Path(u"data/Taxes/Taxes2026.txt"_s));
}

TEST_F(OptionsTablesTest, AddingAGoodTableCopiesItIntoTheUsersFolderAndChoosesIt)
{
    // The source lies outside both folders, and its file name holds a year.
    const QString mail = FTemp.Write(u"mail/Таксы на 2026.txt"_s, Table);
    TStxOptions options = LoadedOptions(u"[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\n[Options]\r\nTaxes=Таксы 2025\r\n"_s);

    // As the user does it: the button, the file, the note, then "ОК".
    MessageScript told({MessageButton::Ok});
    // The outer callback works in the options dialog; the inner one answers the name dialog and
    // has to be queued before the click, because the click blocks until the name dialog closes.
    AnswerNextDialog([mail](QDialog* shown) {
        auto* add = shown->findChild<QPushButton*>(u"AddTaxesBtn"_s);
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->text().remove(u'&'), u"Добавить таблицу такс ..."_s);
        // The recorder lives inside the callback, so it answers only the file request that the add
        // button makes.
        FileDialogRecorder dialogs({FileDialogResult{mail, 0}});
        // The name it is listed under is asked, a year in the file name suggesting it.
        AnswerNextDialog([](QDialog* named) {
            EXPECT_EQ(named->windowTitle(), u"Название таблицы такс"_s);
            auto* edit = named->findChild<QLineEdit*>(u"NameEdit"_s);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), u"Таксы 2026"_s);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(Items(TaxesBox(shown)), QStringList({u"Таксы 2025"_s, u"Таксы 2026"_s}));
        EXPECT_EQ(TaxesBox(shown)->currentText(), u"Таксы 2026"_s);
        QTest::mouseClick(Button(shown, u"ОК"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(ShowOptions(options, IniPath()));

    // One message only, the note after copying, and its text counts the table's one section and
    // two numbered lines.
    ASSERT_EQ(told.Asked().size(), 1u);
    EXPECT_EQ(told.Asked()[0].icon, MessageIcon::Information);
    EXPECT_TRUE(told.Asked()[0].text.contains(u"пород 1, разрядов такс 2"_s)) << told.Asked()[0].text.toStdString();
    // The copy keeps its file name in the user's folder, and the source stays where it was.
    EXPECT_EQ(FTemp.Read(u"data/Taxes/Таксы на 2026.txt"_s), Table);
    EXPECT_EQ(FTemp.Read(u"mail/Таксы на 2026.txt"_s), Table);
    EXPECT_EQ(options.TaxesSelected(), u"Таксы 2026"_s);
    EXPECT_EQ(ChosenTaxesFile(options, *FPaths), FTemp.Path(u"data/Taxes/Таксы на 2026.txt"_s));
    // Listed in the settings as the shipped tables are, and so after a restart.
    TStxOptions restarted;
    restarted.LoadFromFile(IniPath());
    // The new table is appended after the existing one as name=file.
    EXPECT_EQ(restarted.TaxesList(), QStringList({u"Таксы 2025=Taxes2025.txt"_s, u"Таксы 2026=Таксы на 2026.txt"_s}));
    EXPECT_EQ(restarted.TaxesSelected(), u"Таксы 2026"_s);
    EXPECT_EQ(ChosenTaxesFile(restarted, *FPaths), FTemp.Path(u"data/Taxes/Таксы на 2026.txt"_s));
}

TEST_F(OptionsTablesTest, ANameTheSettingsCannotKeepOrAnotherTableHasIsRefusedInTheNameDialog)
{
    const QString mail = FTemp.Write(u"mail/Taxes2026.txt"_s, Table);
    TFormOptions dialog;
    // SetIniFile gives the dialog a settings file to write an added table into at once, as the
    // final reload shows.
    dialog.SetIniFile(IniPath());
    dialog.SetValue(LoadedOptions(u"[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\n[Options]\r\nTaxes=Таксы 2025\r\n"_s));
    // Each refused name and part of its message: empty or blank names, a name equal to an existing
    // one once case is ignored, an '=', a leading space, a leading '[' or ';', and a character the
    // settings cannot keep, given with its code point.
    const struct
    {
        QString typed;
        QString said;
    } refused[] = {
        {u""_s, u"Введите название"_s},
        {u"   "_s, u"Введите название"_s},
        {u"таксы 2025"_s, u"Таблица такс под названием «Таксы 2025» уже есть."_s},
        {u"Таксы=2026"_s, u"знака «=»"_s},
        {u" Таксы 2026"_s, u"пробелом"_s},
        {u"[Таксы]"_s, u"со знака «[»"_s},
        {u";Таксы"_s, u"со знака «;»"_s},
        {u"Таксы 木"_s, u"Знак «木» (U+6728)"_s},
    };
    bool allSeen = false;
    AnswerNextDialog([&refused, &allSeen](QDialog* named) {
        auto* edit = named->findChild<QLineEdit*>(u"NameEdit"_s);
        auto* status = named->findChild<QLabel*>(u"NameStatusL"_s);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(status, nullptr);
        for (const auto& c : refused) {
            edit->setText(c.typed);
            QTest::keyClick(edit, Qt::Key_Return);
            // Return on a refused name leaves the dialog open and puts the reason in the status
            // label.
            EXPECT_TRUE(named->isVisible()) << c.typed.toStdString();
            EXPECT_TRUE(status->text().contains(c.said)) << c.typed.toStdString() << ": " << status->text().toStdString();
            // The complaint has its room; the name box keeps its own.
            QApplication::processEvents();
            EXPECT_GE(status->height(), status->heightForWidth(status->width())) << c.typed.toStdString();
            EXPECT_GE(edit->height(), edit->sizeHint().height()) << c.typed.toStdString();
        }
        // Typing a good name takes the complaint away; it is taken as typed.
        edit->clear();
        for (const QChar ch : u"Таксы 2026 (новые)"_s) { // key by key: QTest::keyClicks knows Latin letters only
            // Each key goes straight to the edit, so the edit's own handling runs, including the
            // clearing of the status when the text changes.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(edit->text(), u"Таксы 2026 (новые)"_s);
        EXPECT_TRUE(status->text().isEmpty());
        QTest::keyClick(edit, Qt::Key_Return);
        // Set only if Return closed the dialog; it is checked after Add returns, so a callback
        // that stopped early fails the test.
        allSeen = !named->isVisible();
    });
    // The note after adding is answered with OK.
    MessageScript told({MessageButton::Ok});
    Add(dialog, mail);
    EXPECT_TRUE(allSeen);
    EXPECT_EQ(TaxesBox(&dialog)->currentText(), u"Таксы 2026 (новые)"_s);
    TStxOptions restarted;
    restarted.LoadFromFile(IniPath());
    EXPECT_TRUE(restarted.TaxesList().contains(u"Таксы 2026 (новые)=Taxes2026.txt"_s));
}

TEST_F(OptionsTablesTest, CancellingTheNameAddsNothing)
{
    const QString mail = FTemp.Write(u"mail/Taxes2026.txt"_s, Table);
    TFormOptions dialog;
    dialog.SetIniFile(IniPath());
    dialog.SetValue(LoadedOptions(u"[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\n[Options]\r\nTaxes=Таксы 2025\r\n"_s));
    const QByteArray before = IniBytes();
    // Escape in the name dialog stops the whole addition: nothing is copied, the settings bytes
    // stay the same, and the selection stays Таксы 2025.
    AnswerNextDialog([](QDialog* named) { QTest::keyClick(named, Qt::Key_Escape); });
    Add(dialog, mail);
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(u"data/Taxes/Taxes2026.txt"_s)));
    EXPECT_EQ(IniBytes(), before);
    EXPECT_EQ(TaxesBox(&dialog)->currentText(), u"Таксы 2025"_s);
}

TEST_F(OptionsTablesTest, AFaultyTableIsRefusedWithEachFaultAndItsLineAndNothingIsCopied)
{
    const QString mail = FTemp.Write(u"mail/Taxes2026.txt"_s,
                                     "[100100]\r\n1=40.12;25.50;10.00;2.35\r\n2=38,00;24.10;9.45;2.20\r\n"
                                     "\r\n3=1;2;3\r\n");
    TFormOptions dialog;
    dialog.SetValue(LoadedOptions(u"[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\n[Options]\r\nTaxes=Таксы 2025\r\n"_s));
    MessageScript told({MessageButton::Ok});
    Add(dialog, mail);

    ASSERT_EQ(told.Asked().size(), 1u);
    const MessageRequest& box = told.Asked()[0];
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(box.caption, u"Ошибка в таблице такс"_s);
    EXPECT_TRUE(box.text.contains(u"2 ошибки в таблице такс"_s)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(u"строка 3: в записи «2=38,00;24.10;9.45;2.20» поле 1 («38,00») — не число"_s))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(u"строка 5: в записи «3=1;2;3» меньше четырех такс"_s)) << box.text.toStdString();
    // Not even the data folder is created when the table is refused.
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(u"data"_s)));
    EXPECT_EQ(TaxesBox(&dialog)->currentText(), u"Таксы 2025"_s);

    // A file that can't be read at all is told as such.
    MessageScript again({MessageButton::Ok});
    // A folder is passed where a file is wanted; it can't be read as a table, and the message
    // names its path.
    Add(dialog, FTemp.Path(u"mail"_s));
    ASSERT_EQ(again.Asked().size(), 1u);
    EXPECT_TRUE(again.Asked()[0].text.contains(FTemp.Path(u"mail"_s))) << again.Asked()[0].text.toStdString();
}

TEST_F(OptionsTablesTest, ReplacingAUsersTableOrHidingAShippedOneIsAskedFirst)
{
    const QByteArray newer = "[100100]\r\n1=50;40;30;20\r\n";
    // The user's folder already holds Taxes2026.txt, while Taxes2025.txt exists only among the
    // shipped tables.
    FTemp.Write(u"data/Taxes/Taxes2026.txt"_s, Table);
    // Taxes2026.txt clashes with the user's copy and Taxes2025.txt with the shipped table; No
    // leaves the user's folder as it was, with no file at all in the shipped case, while Yes puts
    // the new content there.
    const struct
    {
        QString file;
        MessageButton answer;
        QString asked;
        QByteArray stored; // in the user's folder afterwards
    } cases[] = {
        {u"Taxes2026.txt"_s, MessageButton::No, u"уже есть таблица такс «Taxes2026.txt». Заменить ее?"_s, Table},
        {u"Taxes2026.txt"_s, MessageButton::Yes, u"Заменить ее?"_s, newer},
        {u"Taxes2025.txt"_s, MessageButton::No, u"будет читаться вместо нее"_s, QByteArray()},
        {u"Taxes2025.txt"_s, MessageButton::Yes, u"будет читаться вместо нее"_s, newer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TFormOptions dialog;
        dialog.SetValue(LoadedOptions(u"[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\n[Options]\r\nTaxes=Таксы 2025\r\n"_s));
        const QString mail = FTemp.Write(u"mail/"_s + c.file, newer);
        MessageScript answers({c.answer});
        // After a Yes, the note that the table was added follows and must be answered too.
        if (c.answer == MessageButton::Yes)
            answers.Expect(MessageButton::Ok); // the note that it was added
        // The user's table has no name yet: one is asked once the replacing is agreed.
        if (c.answer == MessageButton::Yes && c.file == u"Taxes2026.txt"_s)
            AnswerNextDialog([](QDialog* named) { QTest::keyClick(named, Qt::Key_Return); });
        Add(dialog, mail);
        ASSERT_GE(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].icon, MessageIcon::Question);
        // No is the default answer, so Return alone keeps the existing table.
        EXPECT_EQ(answers.Asked()[0].defaultButton, MessageButton::No);
        EXPECT_TRUE(answers.Asked()[0].text.contains(c.asked)) << answers.Asked()[0].text.toStdString();
        EXPECT_TRUE(answers.AllAnswered());
        EXPECT_EQ(FTemp.Read(u"data/Taxes/"_s + c.file), c.stored);
        EXPECT_EQ(FTemp.Read(u"program/Taxes/Taxes2025.txt"_s), Table); // the shipped file as it was
        // Added under the name the settings give the file.
        if (c.answer == MessageButton::Yes && c.file == u"Taxes2025.txt"_s) {
            EXPECT_EQ(TaxesBox(&dialog)->currentText(), u"Таксы 2025"_s);
        }
    }
}

// "Отмена" takes back a table added over another of the same file name: the user's copy gets back
// what it held, and the shipped table is read again, so a table already chosen keeps its rates.
// "ОК" keeps the addition.
TEST_F(OptionsTablesTest, CancelTakesBackATableAddedOverAnotherAndOkKeepsIt)
{
    const QByteArray newer = "[100100]\r\n1=50;40;30;20\r\n";
    FTemp.Write(u"data/Taxes/Taxes2026.txt"_s, Table);
    const struct
    {
        QString file;
        bool confirmed;
        QByteArray stored; // in the user's folder afterwards; null: no such file
    } cases[] = {
        {u"Taxes2026.txt"_s, false, Table},
        {u"Taxes2025.txt"_s, false, QByteArray()},
        {u"Taxes2025.txt"_s, true, newer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.confirmed ? " OK" : " Отмена"));
        // Here the settings name both tables, so no name is asked; only the replace question (Yes)
        // and the note (Ok) are scripted.
        TStxOptions options = LoadedOptions(u"[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\nТаксы 2026=Taxes2026.txt\r\n"
                                            u"[Options]\r\nTaxes=Таксы 2025\r\n"_s);
        const QString mail = FTemp.Write(u"mail/"_s + c.file, newer);
        MessageScript answers({MessageButton::Yes, MessageButton::Ok});
        AnswerNextDialog([&](QDialog* shown) {
            // The shown dialog is used as a TFormOptions to add a table through it, then accepted
            // or rejected directly.
            auto* dialog = qobject_cast<TFormOptions*>(shown);
            ASSERT_NE(dialog, nullptr);
            Add(*dialog, mail);
            if (c.confirmed)
                dialog->accept();
            else
                dialog->reject();
        });
        EXPECT_EQ(ShowOptions(options, IniPath()), c.confirmed);
        EXPECT_TRUE(answers.AllAnswered());
        const QString stored = FTemp.Path(u"data/Taxes/"_s + c.file);
        // A null expected value means no file may remain: rejecting after shadowing the shipped
        // table removes the user's copy.
        EXPECT_EQ(QFileInfo::exists(stored), !c.stored.isNull());
        if (!c.stored.isNull()) {
            EXPECT_EQ(FTemp.Read(u"data/Taxes/"_s + c.file), c.stored);
        }
        EXPECT_EQ(FTemp.Read(u"program/Taxes/Taxes2025.txt"_s), Table);
        // The user's Taxes2025.txt is removed after each pass, so the next pass starts with the
        // shipped table not shadowed.
        QFile::remove(FTemp.Path(u"data/Taxes/Taxes2025.txt"_s));
    }
}

// The file dialog of "Добавить таблицу такс ..." starts where the last table was taken from: a new
// year's table comes to the same folder each year.
TEST_F(OptionsTablesTest, TheTableDialogStartsInTheFolderTheLastTableCameFrom)
{
    TFormOptions dialog;
    dialog.SetIniFile(WriteIni(u"[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\n"_s));
    dialog.SetValue(LoadedOptions(u"[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\n"_s));
    {
        // With no table taken before, the dialog opens in the desktop documents folder; the
        // recorder has no result prepared, so nothing is added.
        FileDialogRecorder none;
        dialog.AddTaxesTable();
        ASSERT_EQ(none.Requests().size(), 1u);
        EXPECT_EQ(none.Requests()[0].initialFolder, FileFolders::DesktopDocumentsFolder());
    }
    const QString mail = FTemp.Write(u"mail/Taxes2026.txt"_s, Table);
    {
        // The block ends the script and the recorder before the next request is recorded.
        MessageScript answers({MessageButton::Ok});
        AnswerNextDialog([](QDialog* named) { QTest::keyClick(named, Qt::Key_Return); });
        Add(dialog, mail);
    }
    FileDialogRecorder again;
    dialog.AddTaxesTable();
    ASSERT_EQ(again.Requests().size(), 1u);
    // Once a table has been added from mail, the next file dialog starts in that folder.
    EXPECT_EQ(again.Requests()[0].initialFolder, FTemp.Path(u"mail"_s));
}

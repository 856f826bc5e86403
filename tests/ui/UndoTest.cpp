// Undo and redo of the document's steps, driven through the main window as a user drives it: the
// cut dialog, the question before a delete, the menu commands and their keys. Every state is
// compared by the bytes the document is written in.
#include "WindowTestSupport.h"

#include "data/CutRows.h"
#include "data/DocumentLock.h"
#include "model/Cut.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/LookupList.h"
#include "ui/CutCommands.h"
#include "ui/DocumentGuard.h"
#include "ui/DocumentHistory.h"
#include "ui/DocumentRecovery.h"
#include "ui/ItemProperty.h"
#include "ui/Main.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <functional>
#include <vector>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

struct LineValues
{
    const char16_t* Spices;
    double Allowed;
    double Actual;
    double Price;
};

std::unique_ptr<TCut> MakeCut(const QString& number, const QString& customer, const std::vector<LineValues>& lines)
{
    auto cut = std::make_unique<TCut>();
    cut->Location().SetCut(number);
    cut->Location().SetCompartment(u"7"_s);
    cut->Ticket().SetCustomer(customer);
    cut->SetNote(u"примечание к "_s + number);
    for (const LineValues& values : lines) {
        auto line = std::make_unique<TSpicesItem>();
        line->SetSpices(QString::fromUtf16(values.Spices));
        line->SetAllowed(values.Allowed);
        line->SetActual(values.Actual);
        line->SetPrice(Money::FromReal(values.Price));
        cut->AddItem(std::move(line));
    }
    return cut;
}

class UndoTest : public MainWindowAndCutDialogTest
{
protected:
    void SetUp() override
    {
        MainWindowAndCutDialogTest::SetUp();
        StartWindow();
    }

    // A saved document of five cuts: lines of several species, a cut without lines, and two lines
    // of one species in one cut (they keep their order only if every line comes back in it).
    QString SavedDocument(const QString& name)
    {
        FWindow->FileCreate->trigger();
        DMCuts->AddCut(*MakeCut(u"11"_s, u"Бор"_s, {{u"Сосна", 10, 12, 30.5}, {u"Ель", 5, 5, 20}}));
        DMCuts->AddCut(*MakeCut(u"12"_s, u"Дубрава"_s, {}));
        DMCuts->AddCut(*MakeCut(u"13"_s, u"Ельник"_s,
                                {{u"Сосна", 3, 4, 11}, {u"Береза", 1, 1.5, 9}, {u"Сосна", 2, 2.25, 12}}));
        DMCuts->AddCut(*MakeCut(u"14"_s, u"Кедр"_s, {{u"Дуб", 7, 9, 41.25}}));
        DMCuts->AddCut(*MakeCut(u"15"_s, u"Липа"_s, {{u"Ольха", 2, 3, 5}, {u"Осина", 1, 2, 4}}));
        FWindow->UpdateView();
        const QString path = FTemp.Path(name);
        SaveAs(path);
        return path;
    }

    void SaveAs(const QString& path)
    {
        SetFileDialogHandlerForTesting([path](const FileDialogRequest&) {
            return std::optional<FileDialogResult>(FileDialogResult{path, 0});
        });
        FWindow->FileSaveAs->trigger();
        SetFileDialogHandlerForTesting({});
    }

    // The document as it would be written now, without touching its name or state.
    QByteArray Bytes()
    {
        const QString copy = FTemp.Path(u"state.stx"_s);
        DMCuts->WriteCopy(copy);
        return FTemp.Read(u"state.stx"_s);
    }

    // Picks rows of the list as a user does with Ctrl and a click; the last one is current.
    void Pick(const std::vector<int>& rows)
    {
        QItemSelectionModel* selection = FWindow->MasterGrid->View()->selectionModel();
        selection->clearSelection();
        for (const int row : rows) {
            const QModelIndex index =
                FWindow->MasterGrid->View()->model()->index(FWindow->MasterGrid->ShownRow(row), 0);
            selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    void Delete(const std::vector<int>& rows)
    {
        Pick(rows);
        MessageScript answers({MessageButton::Yes});
        FWindow->EditDelete->trigger();
        EXPECT_TRUE(answers.AllAnswered());
    }

    // The cut dialog takes a cut only with its place chosen: an association (its enterprise follows)
    // and a district, as a user picks them.
    static void PickLocation(TFormItemProperty& dialog)
    {
        const int row = dialog.GPLHOEdit->findText(u"Брестское ГПЛХО"_s);
        ASSERT_GE(row, 0);
        dialog.GPLHOEdit->setCurrentIndex(row);
        emit dialog.GPLHOEdit->activated(row);
        dialog.SubForestryEdit->SetKey(1);
    }

    // A new cut through the cut dialog: its number and customer typed in, OK.
    void Insert(const QString& number)
    {
        AnswerNextDialog([number](QDialog* dialog) {
            auto* form = qobject_cast<TFormItemProperty*>(dialog);
            ASSERT_NE(form, nullptr);
            PickLocation(*form);
            form->CutEdit->setText(number);
            form->CustomerEditBox->setEditText(u"Новый лесопользователь"_s);
            form->OkBtn->click();
        });
        FWindow->InsertCut->trigger();
    }

    // The cut of that row changed in the cut dialog: another compartment and its first line gone.
    void Edit(int row)
    {
        Pick({row});
        AnswerNextDialog([](QDialog* dialog) {
            auto* form = qobject_cast<TFormItemProperty*>(dialog);
            ASSERT_NE(form, nullptr);
            PickLocation(*form);
            form->CompartmentEdit->setText(u"99"_s);
            form->SpicesDeleteBtn->click();
            form->OkBtn->click();
        });
        FWindow->EditCut->trigger();
    }

    // The customer of the cut of that row renamed in the cut dialog.
    void Rename(int row, const QString& customer)
    {
        Pick({row});
        AnswerNextDialog([customer](QDialog* dialog) {
            auto* form = qobject_cast<TFormItemProperty*>(dialog);
            ASSERT_NE(form, nullptr);
            PickLocation(*form);
            form->CustomerEditBox->setEditText(customer);
            form->OkBtn->click();
        });
        FWindow->EditCut->trigger();
    }

    std::int32_t CurrentID() const
    {
        const TableCursor& cursor = DMCuts->CutsTable().Cursor();
        return cursor.HasCurrent() ? cursor.AsInteger(CutsColumn::ID) : -1;
    }

    static QString Plain(QString text) { return text.remove(u'&'); }

};

TEST_F(UndoTest, EveryStepIsUndoneAndRedoneToTheByteAndUndoneToTheSavedDocument)
{
    struct Case
    {
        const char* name;
        std::function<void()> steps;
        int count;          // steps taken
        QString undoText;   // the menu item after the steps
        std::int32_t touched; // the cut current after undoing them all (-1: none asked)
    };
    const std::vector<Case> cases{
        {"insert", [this] { Insert(u"77"_s); }, 1, u"Отменить: добавление лесосеки № 77"_s, -1},
        {"edit", [this] { Edit(2); }, 1, u"Отменить: изменение лесосеки № 13"_s, 3},
        {"delete one", [this] { Delete({1}); }, 1, u"Отменить: удаление лесосеки № 12"_s, 2},
        {"delete several", [this] { Delete({4, 0, 2}); }, 1, u"Отменить: удаление 3 лесосек"_s, 1},
        {"delete all", [this] { Delete({0, 1, 2, 3, 4}); }, 1, u"Отменить: удаление 5 лесосек"_s, 1},
        {"mixed",
         [this] {
             Insert(u"16"_s);
             Edit(0);
             Delete({1, 3, 5});
             Edit(1);
         },
         4, u"Отменить: изменение лесосеки № 13"_s, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = SavedDocument(u"Акт.stx"_s);
        const QByteArray before = FTemp.Read(u"Акт.stx"_s);
        ASSERT_EQ(Bytes(), before);
        ASSERT_FALSE(DMCuts->Changed());
        EXPECT_FALSE(FWindow->EditUndo->isEnabled());

        c.steps();
        const QByteArray after = Bytes();
        ASSERT_NE(after, before);
        EXPECT_TRUE(DMCuts->Changed());
        EXPECT_EQ(Plain(FWindow->EditUndo->text()), c.undoText);
        EXPECT_EQ(FWindow->EditUndo->toolTip(), c.undoText);
        EXPECT_TRUE(FWindow->EditUndo->isEnabled());
        EXPECT_FALSE(FWindow->EditRedo->isEnabled());

        // Undo: back to the saved bytes, nothing unsaved, the touched cut current.
        for (int i = 0; i < c.count; ++i)
            FWindow->EditUndo->trigger();
        EXPECT_EQ(Bytes(), before);
        EXPECT_FALSE(DMCuts->Changed());
        EXPECT_FALSE(FWindow->EditUndo->isEnabled());
        EXPECT_TRUE(FWindow->EditRedo->isEnabled());
        if (c.touched >= 0) {
            EXPECT_EQ(CurrentID(), c.touched);
        }

        // Redo: the state before the undo, to the byte.
        for (int i = 0; i < c.count; ++i)
            FWindow->EditRedo->trigger();
        EXPECT_EQ(Bytes(), after);
        EXPECT_TRUE(DMCuts->Changed());
        EXPECT_FALSE(FWindow->EditRedo->isEnabled());

        // Undone to the clean point again: saved under another name it is the original file, and
        // closing asks nothing (a message box here fails the test).
        for (int i = 0; i < c.count; ++i)
            FWindow->EditUndo->trigger();
        const QString again = FTemp.Path(u"Акт-снова.stx"_s);
        SaveAs(again);
        EXPECT_EQ(FTemp.Read(u"Акт-снова.stx"_s), before);
        MessageScript noQuestion;
        FWindow->FileClose->trigger();
        EXPECT_TRUE(noQuestion.Asked().empty());
        EXPECT_FALSE(DMCuts->Opened());
        QFile::remove(original);
        QFile::remove(again);
    }
}

// A filter of the list that no longer shows a cut just changed or added takes the list to
// another cut. The step is still of that cut alone: undo and redo touch no other.
TEST_F(UndoTest, ACutTheFilterHidesOnceStoredIsUndoneAndRedoneWithoutTouchingAnother)
{
    SavedDocument(u"Акт.stx"_s);
    const QByteArray before = Bytes();
    // "р" shows Бор, Дубрава and Кедр; the cut of Кедр, renamed, leaves the list.
    FWindow->MasterGrid->SetFilterText(0, u"р"_s);
    ASSERT_EQ(FWindow->MasterGrid->ShownRowCount(), 3);
    const int lines = DMCuts->DMCutsSpices().Spices().TotalCount();
    Rename(3, u"Сосняк"_s);
    const QByteArray edited = Bytes();
    ASSERT_NE(edited, before);
    EXPECT_EQ(DMCuts->DMCutsSpices().Spices().TotalCount(), lines) << "the lines of the cut are replaced, not added";
    EXPECT_EQ(CurrentID(), 4) << "the changed cut stays current";
    EXPECT_EQ(FWindow->MasterGrid->ShownRowCount(), 2);
    EXPECT_EQ(Plain(FWindow->EditUndo->text()), u"Отменить: изменение лесосеки № 14"_s);
    EXPECT_TRUE(FWindow->statusBar()->currentMessage().contains(u"фильтр списка ее не показывает"_s))
        << FWindow->statusBar()->currentMessage().toStdString();

    // A new cut the filter does not show either.
    Insert(u"77"_s);
    const QByteArray inserted = Bytes();
    ASSERT_NE(inserted, edited);
    EXPECT_EQ(Plain(FWindow->EditUndo->text()), u"Отменить: добавление лесосеки № 77"_s);

    FWindow->EditUndo->trigger();
    EXPECT_EQ(Bytes(), edited);
    FWindow->EditUndo->trigger();
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(DMCuts->Changed());
    FWindow->EditRedo->trigger();
    EXPECT_EQ(Bytes(), edited);
    FWindow->EditRedo->trigger();
    EXPECT_EQ(Bytes(), inserted);
    FWindow->MasterGrid->SetFilterText(0, QString());
}

// A cut changed so that the sorted list puts it elsewhere stays in view, highlighted.
TEST_F(UndoTest, ACutAnEditMovesInTheSortedListIsBroughtIntoView)
{
    FWindow->resize(900, 500);
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    FWindow->FileCreate->trigger();
    for (int i = 0; i < 80; ++i)
        DMCuts->AddCut(*MakeCut(QString::number(100 + i), u"Бор %1"_s.arg(i, 2, 10, QChar(u'0')), {{u"Сосна", 1, 2, 3}}));
    FWindow->UpdateView();
    FWindow->MasterGrid->SetSortKeys({GridSortKey{0, Qt::AscendingOrder}});
    QTableView* view = FWindow->MasterGrid->View();
    view->scrollToTop();
    Rename(0, u"Ясень"_s);
    const QModelIndex current = view->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.row(), 79) << "last in the order of the customers";
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(current)));
    FWindow->MasterGrid->SetSortKeys({});
    MessageScript dropChanges({MessageButton::No});
    FWindow->FileClose->trigger();
}

TEST_F(UndoTest, OnlyTheSavedStateIsCleanAndTheCloseQuestionFollowsIt)
{
    SavedDocument(u"Акт.stx"_s);
    Delete({0});
    // Saved in the middle: the save is the clean point from now on.
    FWindow->FileSave->trigger();
    const QByteArray saved = FTemp.Read(u"Акт.stx"_s);
    EXPECT_EQ(Bytes(), saved);
    Delete({0});
    FWindow->EditUndo->trigger();
    EXPECT_FALSE(DMCuts->Changed()) << "undone back to the save";
    FWindow->EditUndo->trigger();
    EXPECT_TRUE(DMCuts->Changed()) << "undone past the save: the file does not hold this";
    {
        MessageScript answers({MessageButton::Cancel});
        FWindow->FileClose->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, u"Файл %1 не сохранен. Сохранить?"_s.arg(DMCuts->FileName()));
    }
    FWindow->EditRedo->trigger();
    EXPECT_FALSE(DMCuts->Changed()) << "redone up to the save";
    EXPECT_EQ(Bytes(), saved);
    // A new step after an undo drops the steps undone, the save among them: no clean point is left.
    FWindow->EditUndo->trigger();
    Delete({4});
    EXPECT_FALSE(FWindow->EditRedo->isEnabled());
    FWindow->EditUndo->trigger();
    EXPECT_TRUE(DMCuts->Changed());
    MessageScript answers({MessageButton::No});
    FWindow->FileClose->trigger();
    EXPECT_EQ(answers.Asked().size(), 1u);
}

TEST_F(UndoTest, NewOpenAndCloseStartWithNothingToUndo)
{
    const QString path = SavedDocument(u"Акт.stx"_s);
    const struct
    {
        const char* name;
        std::function<void()> command;
    } commands[] = {
        {"create", [this] { FWindow->FileCreate->trigger(); }},
        {"open", [this, path] {
             SetFileDialogHandlerForTesting([path](const FileDialogRequest&) {
                 return std::optional<FileDialogResult>(FileDialogResult{path, 0});
             });
             FWindow->FileOpen->trigger();
             SetFileDialogHandlerForTesting({});
         }},
        {"close", [this] { FWindow->FileClose->trigger(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        if (!DMCuts->Opened() || DMCuts->IsEmpty()) {
            SetFileDialogHandlerForTesting([path](const FileDialogRequest&) {
                return std::optional<FileDialogResult>(FileDialogResult{path, 0});
            });
            FWindow->FileOpen->trigger();
            SetFileDialogHandlerForTesting({});
        }
        ASSERT_FALSE(DMCuts->IsEmpty());
        Delete({0});
        ASSERT_TRUE(FWindow->EditUndo->isEnabled());
        {
            MessageScript answers({MessageButton::No});
            c.command();
            EXPECT_EQ(answers.Asked().size(), 1u) << "the unsaved delete is asked about";
        }
        EXPECT_FALSE(FWindow->EditUndo->isEnabled());
        EXPECT_FALSE(FWindow->EditRedo->isEnabled());
        EXPECT_EQ(Plain(FWindow->EditUndo->text()), u"Отменить"_s);
        EXPECT_EQ(FWindow->History().Count(), 0);
        // Nothing of the document before comes back.
        const QByteArray state = DMCuts->Opened() ? Bytes() : QByteArray();
        FWindow->EditUndo->trigger();
        if (DMCuts->Opened()) {
            EXPECT_EQ(Bytes(), state);
        }
    }
}

TEST_F(UndoTest, TheMenuNamesTheStepsAndTheKeysRunThem)
{
    TFormMain& w = *FWindow;
    QMenu* edit = w.menuBar()->actions()[1]->menu();
    EXPECT_EQ(Plain(w.menuBar()->actions()[1]->text()), u"Правка"_s);
    const QList<QAction*> items = edit->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0], w.EditUndo);
    EXPECT_EQ(items[1], w.EditRedo);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3], w.EditCut);
    EXPECT_EQ(items[4], w.EditDelete);
    EXPECT_EQ(w.EditUndo->shortcut(), QKeySequence(u"Ctrl+Z"_s));
    EXPECT_EQ(w.EditRedo->shortcuts(), (QList<QKeySequence>{QKeySequence(u"Ctrl+Y"_s), QKeySequence(u"Ctrl+Shift+Z"_s)}));
    EXPECT_EQ(Plain(w.EditUndo->text()), u"Отменить"_s);
    EXPECT_FALSE(w.EditUndo->isEnabled());

    SavedDocument(u"Акт.stx"_s);
    const QByteArray saved = Bytes();
    // A cut number with an ampersand and markup is shown as typed in the menu and the tool tip.
    Edit(2);
    Insert(u"<b>&1"_s);
    EXPECT_EQ(w.EditUndo->text(), u"&Отменить: добавление лесосеки № <b>&&1"_s);
    EXPECT_TRUE(w.EditUndo->toolTip().contains(u"&lt;b&gt;&amp;1"_s)) << w.EditUndo->toolTip().toStdString();

    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.MasterGrid->View()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.MasterGrid->View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Plain(w.EditUndo->text()), u"Отменить: изменение лесосеки № 13"_s);
    EXPECT_EQ(w.EditRedo->text(), u"&Вернуть: добавление лесосеки № <b>&&1"_s);
    QTest::keyClick(w.MasterGrid->View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), saved);
    EXPECT_EQ(Plain(w.EditRedo->text()), u"Вернуть: изменение лесосеки № 13"_s);
    QTest::keyClick(w.MasterGrid->View(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.EditRedo->text(), u"&Вернуть: добавление лесосеки № <b>&&1"_s);
    QTest::keyClick(w.MasterGrid->View(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(w.EditRedo->isEnabled());
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 6);
    w.hide();
    MessageScript answers({MessageButton::No});
    w.FileClose->trigger();
}

TEST_F(UndoTest, ARecoveryCopyIsOfTheStateShownAndGoesWhenUndoneToTheSave)
{
    SavedDocument(u"Акт.stx"_s);
    DocumentRecovery& recovery = FWindow->Recovery();
    const RecoveryStore::Target target = recovery.Store().OwnTarget();
    const QString copyFile = QDir(target.Folder).filePath(target.Name + u".stx"_s);
    const auto copyBytes = [&copyFile] {
        QFile file(copyFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    Delete({0});
    const QByteArray one = Bytes();
    Delete({0});
    recovery.WriteNow();
    ASSERT_TRUE(recovery.HasCopy());
    EXPECT_EQ(copyBytes(), Bytes());

    FWindow->EditUndo->trigger();
    recovery.WriteNow();
    EXPECT_EQ(copyBytes(), one) << "the copy follows the undo";

    FWindow->EditUndo->trigger();
    EXPECT_FALSE(recovery.HasCopy());
    EXPECT_FALSE(QFile::exists(copyFile)) << "nothing unsaved is left to recover";

    FWindow->EditRedo->trigger();
    recovery.WriteNow();
    EXPECT_EQ(copyBytes(), one) << "a redo is a change again";
    MessageScript answers({MessageButton::No});
    FWindow->FileClose->trigger();
}

TEST_F(UndoTest, AReadOnlyDocumentIsEditedInMemoryAndUndone)
{
    const QString path = SavedDocument(u"Акт.stx"_s);
    const QByteArray saved = FTemp.Read(u"Акт.stx"_s);
    {
        MessageScript answers({MessageButton::No});
        FWindow->FileClose->trigger();
    }
    // Another program on this computer holds the document.
    LockEnvironment environment;
    environment.Self.UserName = u"Иванова Мария"_s;
    environment.Self.Login = u"login100"_s;
    environment.Self.HostName = u"lesnik-pc"_s;
    environment.Self.ProcessId = 100;
    environment.ProcessAlive = [](qint64 id) { return id == 100 || id == 200; };
    environment.Now = [] { return QDateTime(QDate(2026, 12, 13), QTime(12, 40)); };
    FWindow->SetLockEnvironment(environment);
    FTemp.Write(u".~lock.Акт.stx#"_s, "Petrov,login200,lesnik-pc,13.12.2026 12:34,200;");
    {
        MessageScript answers({MessageButton::Yes}); // "Только чтение"
        SetFileDialogHandlerForTesting([path](const FileDialogRequest&) {
            return std::optional<FileDialogResult>(FileDialogResult{path, 0});
        });
        FWindow->FileOpen->trigger();
        SetFileDialogHandlerForTesting({});
        ASSERT_EQ(answers.Asked().size(), 1u);
    }
    ASSERT_TRUE(FWindow->Guard().ReadOnly());
    Delete({1, 2, 3});
    Edit(0);
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 2);
    FWindow->EditUndo->trigger();
    FWindow->EditUndo->trigger();
    EXPECT_EQ(Bytes(), saved);
    EXPECT_FALSE(DMCuts->Changed());
    EXPECT_EQ(FTemp.Read(u"Акт.stx"_s), saved) << "the file is not written";
    MessageScript noQuestion;
    FWindow->FileClose->trigger();
    EXPECT_TRUE(noQuestion.Asked().empty());
}


// A large selection is kept in one pass: every cut of a document selected with Ctrl+A, or many of
// them, deleted with the Delete key, undone and redone, to the byte.
TEST_F(UndoTest, ManyCutsSelectedFromTheKeyboardAreDeletedAndUndoneToTheByte)
{
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    FWindow->FileCreate->trigger();
    for (int i = 0; i < 150; ++i) {
        std::vector<LineValues> lines;
        if (i % 9 != 0)
            lines = {{u"Сосна", 10.0 + i, 12.5, 30.5}, {u"Ель", 5, 5.0 + i % 4, 20}};
        if (i % 4 == 1)
            lines.push_back({u"Сосна", 1, 2, 3});
        DMCuts->AddCut(*MakeCut(QString::number(100 + i), u"Лесопользователь %1"_s.arg(i % 11), lines));
    }
    FWindow->UpdateView();
    const QString path = FTemp.Path(u"Много.stx"_s);
    SaveAs(path);
    const QByteArray saved = FTemp.Read(u"Много.stx"_s);
    ASSERT_EQ(Bytes(), saved);

    QTableView* cuts = FWindow->MasterGrid->View();
    cuts->setFocus();
    QApplication::processEvents();
    const auto pressDelete = [cuts] {
        MessageScript answers({MessageButton::Yes});
        QTest::keyClick(cuts, Qt::Key_Delete);
        EXPECT_TRUE(answers.AllAnswered());
    };

    // Every cut.
    QTest::keyClick(cuts, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(FWindow->MasterGrid->SelectedRows().size(), 150u);
    pressDelete();
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 0);
    EXPECT_EQ(DMCuts->DMCutsSpices().Spices().TotalCount(), 0);
    EXPECT_EQ(Plain(FWindow->EditUndo->text()), u"Отменить: удаление 150 лесосек"_s);
    const QByteArray empty = Bytes();
    QTest::keyClick(cuts, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), saved);
    EXPECT_FALSE(DMCuts->Changed());
    FWindow->EditRedo->trigger();
    EXPECT_EQ(Bytes(), empty);
    FWindow->EditUndo->trigger();
    EXPECT_EQ(Bytes(), saved);

    // The first hundred, picked with Shift and the arrow keys from the top.
    cuts->setFocus();
    QTest::keyClick(cuts, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 99; ++i)
        QTest::keyClick(cuts, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(FWindow->MasterGrid->SelectedRows().size(), 100u);
    pressDelete();
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 50);
    EXPECT_EQ(CurrentID(), 101) << "the first cut left is current";
    FWindow->EditUndo->trigger();
    EXPECT_EQ(Bytes(), saved);
    EXPECT_FALSE(DMCuts->Changed());
}

// A damaged document may hold two cuts under one ID, both showing the lines filed under it. The
// cut the user picks is the one deleted or changed, never its twin, and undo gives both back.
TEST_F(UndoTest, OfTwoCutsUnderOneIDThePickedOneIsDeletedOrChangedAndUndoneWithoutTouchingTheOther)
{
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    const QString path = SavedDocument(u"Двойник.stx"_s);
    {
        // Cut 12 filed under the ID of cut 11.
        ASSERT_TRUE(DMCuts->GotoCut(2));
        const TableCursor& cursor = DMCuts->CutsTable().Cursor();
        RowValues row = DMCuts->CutsTable().NewRow();
        cursor.ValuesAt(cursor.RecNo(), row);
        row.Set(CutsColumn::ID, std::int32_t{1});
        DMCuts->CutsTable().Overwrite(row);
    }
    SaveAs(path);
    FWindow->FileClose->trigger();
    SetFileDialogHandlerForTesting([path](const FileDialogRequest&) {
        return std::optional<FileDialogResult>(FileDialogResult{path, 0});
    });
    FWindow->FileOpen->trigger();
    SetFileDialogHandlerForTesting({});
    ASSERT_EQ(DMCuts->FileName(), path);
    const QByteArray saved = Bytes();

    const auto numbers = [] {
        QStringList shown;
        const TableCursor rows(DMCuts->CutsTable());
        for (int i = 0; i < rows.RecordCount(); ++i)
            shown << std::get<QString>(rows.ValueAt(i, CutsColumn::Cut));
        return shown.join(u' ');
    };
    const auto current = [] { return DMCuts->CutsTable().Cursor().AsText(CutsColumn::Cut); };
    const auto linesShown = [] { return DMCuts->DMCutsSpices().Spices().Cursor().RecordCount(); };
    ASSERT_EQ(numbers(), u"11 12 13 14 15"_s);

    QTableView* cuts = FWindow->MasterGrid->View();
    cuts->setFocus();
    QTest::keyClick(cuts, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(cuts, Qt::Key_Down);
    ASSERT_EQ(current(), u"12"_s);
    ASSERT_EQ(linesShown(), 2) << "the twin shows the lines filed under its ID";
    {
        MessageScript answers({MessageButton::Yes});
        QTest::keyClick(cuts, Qt::Key_Delete);
        EXPECT_TRUE(answers.AllAnswered());
    }
    EXPECT_EQ(numbers(), u"11 13 14 15"_s);
    ASSERT_TRUE(DMCuts->GotoCut(1));
    EXPECT_EQ(current(), u"11"_s);
    EXPECT_EQ(linesShown(), 2) << "the lines stay with the cut that stays";
    const QByteArray deleted = Bytes();
    QTest::keyClick(cuts, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), saved);
    EXPECT_EQ(current(), u"12"_s);
    FWindow->EditRedo->trigger();
    EXPECT_EQ(Bytes(), deleted);
    FWindow->EditUndo->trigger();
    EXPECT_EQ(Bytes(), saved);

    // The twin changed in the cut dialog: another compartment, and the first of the lines both show
    // deleted.
    Edit(1);
    EXPECT_EQ(numbers(), u"11 12 13 14 15"_s);
    ASSERT_EQ(current(), u"12"_s);
    EXPECT_EQ(DMCuts->CutsTable().Cursor().AsText(CutsColumn::Compartment), u"99"_s);
    EXPECT_EQ(linesShown(), 1);
    const QByteArray edited = Bytes();
    FWindow->EditUndo->trigger();
    EXPECT_EQ(Bytes(), saved);
    EXPECT_EQ(current(), u"12"_s);
    EXPECT_FALSE(DMCuts->Changed());
    FWindow->EditRedo->trigger();
    EXPECT_EQ(Bytes(), edited);
}

// The cut the commands act on is the one highlighted: Ctrl+Home moves the highlight with it, and
// a Ctrl+click that takes the highlight off one of two rows makes the other the current cut. A
// delete then takes the highlighted cut, never another.
TEST_F(UndoTest, TheHighlightedCutIsTheOneTheCommandsActOn)
{
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    SavedDocument(u"Выбор.stx"_s);
    QTableView* cuts = FWindow->MasterGrid->View();
    const auto number = [] { return DMCuts->CutsTable().Cursor().AsText(CutsColumn::Cut); };
    const auto click = [cuts](int shownRow, Qt::KeyboardModifiers modifiers) {
        const QRect cell = cuts->visualRect(cuts->model()->index(shownRow, 1));
        QTest::mouseClick(cuts->viewport(), Qt::LeftButton, modifiers, cell.center());
    };

    click(2, Qt::NoModifier);
    ASSERT_EQ(FWindow->MasterGrid->SelectedRows(), std::vector<int>{FWindow->MasterGrid->CurrentRow()});
    QTest::keyClick(cuts, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(FWindow->MasterGrid->SelectedRows(), std::vector<int>{FWindow->MasterGrid->CurrentRow()})
        << "the highlight moves with the current row";
    EXPECT_EQ(FWindow->MasterGrid->ShownRow(FWindow->MasterGrid->CurrentRow()), 0);

    // Two rows picked, then the current one of them unpicked: the other is the current cut.
    click(1, Qt::NoModifier);
    const QString first = number();
    click(3, Qt::ControlModifier);
    ASSERT_EQ(FWindow->MasterGrid->SelectedRows().size(), 2u);
    click(3, Qt::ControlModifier);
    ASSERT_EQ(FWindow->MasterGrid->SelectedRows().size(), 1u);
    EXPECT_EQ(FWindow->MasterGrid->SelectedRows().front(), FWindow->MasterGrid->CurrentRow());
    EXPECT_EQ(number(), first);
    {
        MessageScript answers({MessageButton::Yes});
        QTest::keyClick(cuts, Qt::Key_Delete);
        EXPECT_TRUE(answers.AllAnswered());
    }
    QStringList left;
    const TableCursor rows(DMCuts->CutsTable());
    for (int i = 0; i < rows.RecordCount(); ++i)
        left << std::get<QString>(rows.ValueAt(i, CutsColumn::Cut));
    EXPECT_EQ(left.size(), 4);
    EXPECT_FALSE(left.contains(first)) << "the highlighted cut went: " << left.join(u' ').toStdString();
}

} // namespace

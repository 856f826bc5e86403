// The catalog viewer over a small set of catalogs: what it shows, how it edits and deletes, what
// its export writes, and that the location catalogs are narrowed again once it is closed.
#include "data/CatalogTestSupport.h"
#include "support/AnswerDialog.h"
#include "support/TestSupport.h"

#include "config/PathFinder.h"
#include "data/ForestryItems.h"
#include "platform/table/DataSource.h"
#include "platform/table/TableFile.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/NavigatorBar.h"
#include "ui/SpicesTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::Cp1251;
using stumpex::test::MessageRecorder;
using stumpex::test::TempFolder;
using Button = stumpex::NavigatorBar::Button;
using namespace Qt::StringLiterals;

namespace {

// Each test starts from seven small catalogs written into a fresh temporary program folder and a
// TDMForestry built on them, published through the global DMForestry so a viewer constructed in
// the test works on this fixture's data.
class CatalogViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString folder = FTemp.Path(u"program"_s);
        // Three associations; the third, "Пустое", has no enterprise under it, which the narrowing
        // test relies on when it moves to the last association.
        test::WriteCatalog(folder, Catalog::GPLHO, u"1;Брестское ГПЛХО;\n2;Витебское ГПЛХО;\n3;Пустое ГПЛХО;\n");
        // Enterprises keyed by association and own code: two under association 1, one under
        // association 2.
        test::WriteCatalog(folder, Catalog::Forestry,
                           u"1;1;Барановичский лесхоз;\n1;2;Брестский лесхоз;\n2;1;Витебский лесхоз;\n");
        // Districts keyed by association, enterprise and own code: two under 1;1, one under 1;2
        // and one under 2;1, so association 1 holds 2 enterprises and 3 districts, the counts the
        // deletion question names.
        test::WriteCatalog(folder, Catalog::SubForestry,
                           u"1;1;1;Мирское;\n1;1;2;Столовичское;\n1;2;1;Домачевское;\n2;1;1;Лучесское;\n");
        // Written in code order, yet shown by name: Береза, Ель, Сосна, so row 1 of the grid is
        // Ель.
        test::WriteCatalog(folder, Catalog::Spices, u"100100;Сосна;\n100200;Ель;\n100300;Береза;\n");
        test::WriteCatalog(folder, Catalog::CutNames, u"1;1;0;Сплошная санитарная рубка;Сплошная санитарная;\n");
        test::WriteCatalog(folder, Catalog::ForestType, u"1;Сосняк мшистый;С.мш;\n2;Ельник кисличный;Е.кис;\n");
        test::WriteCatalog(folder, Catalog::ForestCategory, u"0;А;\n1;Б;\n");
        // The catalogs come from the program subfolder, while the ini file sits beside it in the
        // same temporary folder, so nothing outside FTemp is read or written.
        FForestry = std::make_unique<TDMForestry>(folder, FTemp.Path(u"Stumpex.ini"_s));
        DMForestry = FForestry.get();
    }
    void TearDown() override
    {
        // The global is cleared before the object it points to is destroyed, so it never points at
        // a freed TDMForestry.
        DMForestry = nullptr;
        FForestry.reset();
    }

    // The rows the viewer's grid shows, as the texts of their cells.
    static QStringList GridRows(const TFormSpicesTable& viewer)
    {
        // Read through the grid view's own model, so rows come in the order the grid shows them;
        // cells are joined by ';' with no trailing separator, unlike test::ShownLines, whose lines
        // end in ';'.
        const QAbstractItemModel* model = viewer.ViewGrid->View()->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells.append(model->index(row, column).data().toString());
            rows.append(cells.join(u';'));
        }
        return rows;
    }
    static QStringList Titles(const TFormSpicesTable& viewer)
    {
        // The horizontal header texts, one per column, in column order.
        const QAbstractItemModel* model = viewer.ViewGrid->View()->model();
        QStringList titles;
        for (int column = 0; column < model->columnCount(); ++column)
            titles.append(model->headerData(column, Qt::Horizontal).toString());
        return titles;
    }
    // Types into a cell of the grid as its editor hands the text over.
    static bool Type(const TFormSpicesTable& viewer, int row, int column, const QString& text)
    {
        // Goes through setData with the edit role, so the model's checks apply: the result is
        // false when the value is refused, which the refusal tests compare against.
        QAbstractItemModel* model = viewer.ViewGrid->View()->model();
        return model->setData(model->index(row, column), text, Qt::EditRole);
    }
    std::array<int, 7> Totals() const
    {
        // Zero-initialised and indexed by each schema's catalog Id.
        std::array<int, 7> totals{};
        for (const CatalogSchema& schema : CatalogSchemas())
            totals[static_cast<std::size_t>(schema.Id)] = FForestry->Table(schema.Id).TotalCount();
        return totals;
    }

    // Declared before FForestry, so it is destroyed after it and the folder outlives the object
    // reading from it.
    TempFolder FTemp;
    std::unique_ptr<TDMForestry> FForestry;
};

TEST_F(CatalogViewerTest, OpensOnTheAssociationsWithTheSevenCatalogsListed)
{
    // A fresh viewer opens on item 0 of the list, the associations.
    TFormSpicesTable viewer;
    EXPECT_EQ(viewer.windowTitle(), u"Справочник"_s);
    EXPECT_EQ(viewer.Label1->text().remove(u'&'), u"Справочник:"_s);
    QStringList items;
    for (int i = 0; i < viewer.TablesListBox->count(); ++i)
        items.append(viewer.TablesListBox->itemText(i));
    // The list order fixes the item numbers the other tests use: 1 enterprises, 2 districts, 3
    // species, 4 forest categories, 5 forest types, 6 kinds of cut.
    EXPECT_EQ(items, QStringList({u"ГПЛХО"_s, u"Лесхозы"_s, u"Лесничества"_s, u"Породы"_s, u"Категории лесов"_s,
                                  u"Типы леса"_s, u"Виды рубок леса"_s}));
    EXPECT_EQ(viewer.TablesListBox->currentText(), u"ГПЛХО"_s);
    EXPECT_EQ(viewer.ShownCatalog(), Catalog::GPLHO);
    EXPECT_EQ(Titles(viewer), QStringList({u"GPLHOID"_s, u"Name"_s}));
    EXPECT_EQ(GridRows(viewer), QStringList({u"1;Брестское ГПЛХО"_s, u"2;Витебское ГПЛХО"_s, u"3;Пустое ГПЛХО"_s}));
    EXPECT_EQ(viewer.SaveBtn->text(), u"Экспорт"_s);
    EXPECT_EQ(viewer.OkBtn->text(), u"ОК"_s);
    EXPECT_TRUE(viewer.OkBtn->isDefault());
    EXPECT_EQ(viewer.CancelBtn->text(), u"Отмена"_s);
    EXPECT_EQ(viewer.minimumSize(), viewer.maximumSize()) << "a fixed-size window";
    viewer.show();
    // Once shown, the focus starts on OK, the default button.
    EXPECT_EQ(viewer.focusWidget(), viewer.OkBtn);

    // Each item shows its own catalog, a column per field.
    const std::vector<std::pair<int, QStringList>> shown = {
        {3, {u"ID"_s, u"Name"_s}},
        {4, {u"ID_ForestCategory"_s, u"Name"_s}},
        {5, {u"ID_FORESTTYPE"_s, u"NAME"_s, u"SHORT_NAME"_s}},
        {6, {u"ID_CUTNAME"_s, u"ID_CUTGROUP"_s, u"ID_THINING"_s, u"NAME"_s, u"SHORT_NAME"_s}},
    };
    // Each change of the list item rebinds both the grid's columns and the navigator's source to
    // the item's catalog.
    for (const auto& [item, titles] : shown) {
        viewer.TablesListBox->setCurrentIndex(item);
        EXPECT_EQ(Titles(viewer), titles) << item;
        EXPECT_EQ(viewer.DBNavigator1->Source(), &FForestry->Source(TFormSpicesTable::CatalogOfItem(item)));
    }
    // After the loop item 6 is current, so the grid shows the single kind of cut.
    EXPECT_EQ(GridRows(viewer), QStringList({u"1;1;0;Сплошная санитарная рубка;Сплошная санитарная"_s}));
    // Items outside the list, past the end or -1 for no selection, fall back to the associations.
    EXPECT_EQ(TFormSpicesTable::CatalogOfItem(7), Catalog::GPLHO);
    EXPECT_EQ(TFormSpicesTable::CatalogOfItem(-1), Catalog::GPLHO);
}

TEST_F(CatalogViewerTest, ListsEveryEnterpriseAndDistrictAndNarrowsThemAgainWhenClosed)
{
    // As the cut dialog leaves them: the first association and its first enterprise are current.
    ASSERT_EQ(FForestry->DSForestry().rowCount(), 2);
    // Narrowed here: two of three enterprises (those under association 1) and two of four
    // districts (those under enterprise 1;1).
    ASSERT_EQ(FForestry->DSSubForestry().rowCount(), 2);
    {
        // Scoped so the viewer's destructor runs at the closing brace, before the links are
        // checked.
        TFormSpicesTable viewer;
        // Inside the viewer the districts are not narrowed: all four are listed.
        viewer.TablesListBox->setCurrentIndex(2);
        EXPECT_EQ(GridRows(viewer), QStringList({u"1;1;1;Мирское"_s, u"1;1;2;Столовичское"_s, u"1;2;1;Домачевское"_s,
                                                 u"2;1;1;Лучесское"_s}));
        viewer.TablesListBox->setCurrentIndex(1);
        // All three enterprises as well, the Vitebsk one included.
        EXPECT_EQ(GridRows(viewer).size(), 3);
        // Browsing to the Vitebsk enterprise moves nothing the lookups depend on.
        viewer.ViewGrid->SetCurrentRow(2);
        viewer.show();
        viewer.CancelBtn->click();
    }
    // After the viewer is gone, enterprises follow the association cursor again and districts
    // follow the enterprise cursor.
    EXPECT_EQ(FForestry->ForestryTable().Master(), &FForestry->GPLHOTable().Cursor());
    EXPECT_EQ(FForestry->SubForestryTable().Master(), &FForestry->ForestryTable().Cursor());
    // Narrowed again to association 1, the one still current.
    EXPECT_EQ(test::ShownLines(FForestry->ForestryTable()),
              QStringList({u"1;1;Барановичский лесхоз;"_s, u"1;2;Брестский лесхоз;"_s}));
    // The last association, "Пустое", has no enterprise, so the districts narrowed under the
    // enterprises show none either.
    FForestry->GPLHOTable().Cursor().Last();
    EXPECT_TRUE(FForestry->ForestryIsEmpty());
    EXPECT_EQ(FForestry->DSSubForestry().rowCount(), 0);
    // Row 1 is Витебское ГПЛХО (association 2); its only enterprise is 2;1, whose only district is
    // Лучесское.
    FForestry->GPLHOTable().Cursor().MoveTo(1);
    EXPECT_EQ(test::ShownLines(FForestry->SubForestryTable()), QStringList({u"2;1;1;Лучесское;"_s}));

    // Left by an error, the viewer still gives the links back.
    try {
        // While a viewer exists, the enterprises are unlinked from the associations.
        TFormSpicesTable viewer;
        EXPECT_EQ(FForestry->ForestryTable().Master(), nullptr);
        // Thrown with the viewer in scope: unwinding destroys it, and the check below shows the
        // destructor relinks both catalogs.
        throw Error(u"сбой"_s);
    } catch (const Error&) {
    }
    EXPECT_EQ(FForestry->ForestryTable().Master(), &FForestry->GPLHOTable().Cursor());
    EXPECT_EQ(FForestry->SubForestryTable().Master(), &FForestry->ForestryTable().Cursor());
}

TEST_F(CatalogViewerTest, ShownModallyFromItsProcedure)
{
    bool answered = false;
    // The hook sees the dialog while it is running, checks it is modal and that the links are cut,
    // then rejects it so that ShowSpicesTable returns.
    test::AnswerNextDialog([&](QDialog* dialog) {
        auto* viewer = qobject_cast<TFormSpicesTable*>(dialog);
        answered = viewer != nullptr && viewer->isModal() && FForestry->ForestryTable().Master() == nullptr;
        dialog->reject();
    });
    ShowSpicesTable();
    EXPECT_TRUE(answered);
    // Relinked once the modal run is over.
    EXPECT_NE(FForestry->ForestryTable().Master(), nullptr);
}

TEST_F(CatalogViewerTest, TheNavigatorDeletesAForestTypeAndNothingElse)
{
    TFormSpicesTable viewer;
    viewer.TablesListBox->setCurrentIndex(5);
    // Every catalog's total is expected to stay as it is except the forest types, one fewer.
    std::array<int, 7> expected = Totals();
    --expected[static_cast<std::size_t>(Catalog::ForestType)];
    MessageRecorder yes(MessageButton::Yes);
    // Deletes the current row, the first forest type, Сосняк мшистый, after the one confirmation
    // answered Yes.
    viewer.DBNavigator1->Click(Button::Delete);
    ASSERT_EQ(yes.Requests().size(), 1u);
    EXPECT_EQ(yes.Requests()[0].text, u"Удалить запись?"_s);
    // The whole-table totals show that no other catalog lost a row.
    EXPECT_EQ(Totals(), expected);
    EXPECT_EQ(GridRows(viewer), QStringList({u"2;Ельник кисличный;Е.кис"_s}));
}

TEST_F(CatalogViewerTest, DeletingAnAssociationSaysWhatIsBelowItAndKeepsIt)
{
    TFormSpicesTable viewer;
    const std::array<int, 7> before = Totals();
    {
        MessageRecorder no(MessageButton::No);
        // The current row of the associations is the first, Брестское ГПЛХО; the question counts
        // what lies under it in the fixture: 2 enterprises and 3 districts.
        viewer.DBNavigator1->Click(Button::Delete);
        ASSERT_EQ(no.Requests().size(), 1u);
        EXPECT_EQ(no.Requests()[0].text,
                  u"Под ГПЛХО «Брестское ГПЛХО» в справочниках 2 лесхоза и 3 лесничества; они останутся в "
                  u"справочниках. Удалить запись?"_s);
        // No is the default button, so a confirming Enter does not delete.
        EXPECT_EQ(no.Requests()[0].defaultButton, MessageButton::No);
    }
    // Answered No, every catalog keeps all its rows.
    EXPECT_EQ(Totals(), before);

    viewer.TablesListBox->setCurrentIndex(1);
    // Row 2 of the unnarrowed enterprise list is Витебский лесхоз, with its one district
    // Лучесское.
    viewer.ViewGrid->SetCurrentRow(2);
    MessageRecorder yes(MessageButton::Yes);
    viewer.DBNavigator1->Click(Button::Delete);
    ASSERT_EQ(yes.Requests().size(), 1u);
    EXPECT_EQ(yes.Requests()[0].text,
              u"Под лесхозом «Витебский лесхоз» в справочнике 1 лесничество; они останутся в справочнике. "
              u"Удалить запись?"_s);
    // Enterprises go from 3 to 2 while the districts keep all four, Лучесское included, as the
    // question said.
    EXPECT_EQ(FForestry->ForestryTable().TotalCount(), 2);
    EXPECT_EQ(FForestry->SubForestryTable().TotalCount(), 4);
}

TEST_F(CatalogViewerTest, TextExportOfTheSpeciesIsOneLinePerSpeciesInNameOrder)
{
    TFormSpicesTable viewer;
    viewer.TablesListBox->setCurrentIndex(3);
    const QString target = FTemp.Path(u"породы.txt"_s);
    // The recorder answers with the target and filter index 1, the text form of the two filters.
    FileDialogRecorder dialogs({FileDialogResult{target, 1}});
    viewer.SaveBtn->click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const FileDialogRequest& asked = dialogs.Requests()[0];
    EXPECT_EQ(asked.kind, FileDialogKind::Save);
    // Filters come as description|pattern pairs: index 0 is the table copy, index 1 plain text.
    EXPECT_EQ(asked.filter, u"Копия файла справочника (cds)|*.cds1|Текст (*.txt)|*.txt"_s);
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(asked.defaultSuffix, u"txt"_s);
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_TRUE(asked.pathMustExist);
    // Written in Windows-1251, one line per species in name order, each ending in ';' and CRLF.
    EXPECT_EQ(FTemp.Read(u"породы.txt"_s), Cp1251(u"100300;Береза;\r\n100200;Ель;\r\n100100;Сосна;\r\n"_s));
}

TEST_F(CatalogViewerTest, TheTableCopyKeepsTheCatalogsNameInTheChosenFolder)
{
    // Restores the current folder on every way out of the test, an early ASSERT return included.
    struct Folder
    {
        QString previous = QDir::currentPath();
        ~Folder() { QDir::setCurrent(previous); }
    } folder;
    QDir().mkpath(FTemp.Path(u"current"_s));
    QDir().mkpath(FTemp.Path(u"chosen"_s));
    // With the current folder moved away, a copy written relative to it would turn up in "current"
    // rather than "chosen".
    QDir::setCurrent(FTemp.Path(u"current"_s));

    TFormSpicesTable viewer;
    viewer.TablesListBox->setCurrentIndex(3);
    {
        // Filter 0 is the table copy: only the chosen folder is used, and the file takes the
        // catalog's own name, SpicesTable.cds1, not x.cds1.
        FileDialogRecorder dialogs({FileDialogResult{FTemp.Path(u"chosen/x.cds1"_s), 0}});
        viewer.SaveBtn->click();
    }
    EXPECT_TRUE(QFile::exists(FTemp.Path(u"chosen/SpicesTable.cds1"_s)));
    EXPECT_FALSE(QFile::exists(FTemp.Path(u"chosen/x.cds1"_s)));
    EXPECT_FALSE(QFile::exists(FTemp.Path(u"current/SpicesTable.cds1"_s)));
    const auto copy = MakeCatalogTable(Catalog::Spices);
    // Loaded back into a fresh species table: all three rows are there.
    TableFile::Load(*copy, FTemp.Path(u"chosen/SpicesTable.cds1"_s));
    EXPECT_EQ(copy->TotalCount(), 3);

    // The dialog asked about x.cds1; replacing the copy is asked here, and No keeps it.
    FTemp.Write(u"chosen/SpicesTable.cds1"_s, "старая копия");
    {
        FileDialogRecorder dialogs({FileDialogResult{FTemp.Path(u"chosen/x.cds1"_s), 0}});
        MessageRecorder no(MessageButton::No);
        viewer.SaveBtn->click();
        // The file dialog was asked about x.cds1, so this question is the only one about replacing
        // SpicesTable.cds1.
        ASSERT_EQ(no.Requests().size(), 1u);
        EXPECT_EQ(no.Requests()[0].icon, MessageIcon::Question);
        EXPECT_TRUE(no.Requests()[0].text.contains(u"SpicesTable.cds1"_s));
    }
    // Answered No, the old bytes stay as written.
    EXPECT_EQ(FTemp.Read(u"chosen/SpicesTable.cds1"_s), QByteArray("старая копия"));
}

TEST_F(CatalogViewerTest, AnExportThatCantBeWrittenIsToldAndTheViewerStays)
{
    TFormSpicesTable viewer;
    viewer.show();
    // The folder does not exist, so the text file cannot be created.
    FileDialogRecorder dialogs({FileDialogResult{FTemp.Path(u"нет папки/гплхо.txt"_s), 1}});
    MessageRecorder told;
    viewer.SaveBtn->click();
    // One error box, and the viewer is not closed by the failed export.
    ASSERT_EQ(told.Requests().size(), 1u);
    EXPECT_EQ(told.Requests()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(viewer.isVisible());
    // Cancelling the dialog writes nothing and asks nothing.
    FileDialogRecorder cancelled;
    viewer.SaveBtn->click();
    // Still the single earlier message: a cancelled export asks nothing.
    EXPECT_EQ(told.Requests().size(), 1u);
}

TEST_F(CatalogViewerTest, AnEditedSpeciesNameStaysInTheLookupsAfterCancel)
{
    {
        TFormSpicesTable viewer;
        viewer.TablesListBox->setCurrentIndex(3);
        viewer.show();
        // Береза, Ель, Сосна: the fir becomes a larch, typed and left unposted.
        ASSERT_TRUE(Type(viewer, 1, 1, u"Лиственница"_s));
        // Cancel closes the viewer with the typed name not posted by the test.
        viewer.CancelBtn->click();
    }
    // No edit is left open, and the shared table holds the typed name, not the old one.
    EXPECT_FALSE(FForestry->SpicesTable().Editing());
    EXPECT_EQ(test::ShownLines(FForestry->SpicesTable()),
              QStringList({u"100300;Береза;"_s, u"100200;Лиственница;"_s, u"100100;Сосна;"_s}));
    // Column 1 of each source is the species name.
    const auto names = [](const DataSource& source) {
        QStringList shown;
        for (int row = 0; row < source.rowCount(); ++row)
            shown.append(source.data(source.index(row, 1)).toString());
        return shown;
    };
    // Both species sources show the new name in name order.
    EXPECT_EQ(names(FForestry->DSSpices()), QStringList({u"Береза"_s, u"Лиственница"_s, u"Сосна"_s}));
    EXPECT_EQ(names(FForestry->DSSpicesCloned()), QStringList({u"Береза"_s, u"Лиственница"_s, u"Сосна"_s}));
}

TEST_F(CatalogViewerTest, ARefusedValueLeavesNothingHalfWritten)
{
    TFormSpicesTable viewer;
    viewer.TablesListBox->setCurrentIndex(3);
    {
        MessageRecorder told;
        // Not a number in the code column: refused, and the message names the field.
        EXPECT_FALSE(Type(viewer, 0, 0, u"сто"_s));
        ASSERT_EQ(told.Requests().size(), 1u);
        EXPECT_TRUE(told.Requests()[0].text.contains(u"ID"_s));
        // 21 characters, longer than the Name field takes: refused with a second message.
        EXPECT_FALSE(Type(viewer, 0, 1, QString(21, u'я')));
        EXPECT_EQ(told.Requests().size(), 2u);
    }
    // The refusals leave the row in edit state, so the navigator's Cancel is there to undo it.
    EXPECT_EQ(FForestry->SpicesTable().State(), TableState::Edit);
    EXPECT_TRUE(viewer.DBNavigator1->ButtonOf(Button::Cancel)->isEnabled());
    viewer.DBNavigator1->Click(Button::Cancel);
    // After Cancel the catalog is as it started.
    EXPECT_EQ(test::ShownLines(FForestry->SpicesTable()),
              QStringList({u"100300;Береза;"_s, u"100200;Ель;"_s, u"100100;Сосна;"_s}));

    // A new species from the navigator, posted, is there with the others in name order.
    viewer.DBNavigator1->Click(Button::Insert);
    // Insert adds the new row last: with three species it is row 3.
    const int added = viewer.ViewGrid->View()->model()->rowCount() - 1;
    ASSERT_EQ(added, 3);
    ASSERT_TRUE(Type(viewer, added, 0, u"100400"_s));
    ASSERT_TRUE(Type(viewer, added, 1, u"Дуб"_s));
    viewer.DBNavigator1->Click(Button::Post);
    // Once posted, the new species is placed by name, Дуб between Береза and Ель.
    EXPECT_EQ(test::ShownLines(FForestry->SpicesTable()),
              QStringList({u"100300;Береза;"_s, u"100400;Дуб;"_s, u"100200;Ель;"_s, u"100100;Сосна;"_s}));
}

// A code names one row of its catalog: the cut dialog finds a species, a kind of cut, a district by
// it. A posted edit that repeats another row's code is refused and stays to be corrected; a row
// that keeps its own code, or takes a free one, is taken.
TEST_F(CatalogViewerTest, ACodeAnotherRowHasIsRefusedWhenPosted)
{
    TFormSpicesTable viewer;
    viewer.TablesListBox->setCurrentIndex(3); // Береза 100300, Ель 100200, Сосна 100100
    // Each post gets its own recorder, so the returned list holds only the messages of that post.
    const auto post = [&viewer] {
        MessageRecorder told;
        viewer.DBNavigator1->Click(Button::Post);
        return told.Requests();
    };

    viewer.DBNavigator1->Click(Button::Insert);
    const int added = viewer.ViewGrid->View()->model()->rowCount() - 1;
    // 100100 is already Сосна's code.
    ASSERT_TRUE(Type(viewer, added, 0, u"100100"_s));
    ASSERT_TRUE(Type(viewer, added, 1, u"Сосна вторая"_s));
    std::vector<MessageRequest> told = post();
    ASSERT_EQ(told.size(), 1u);
    // The refusal names the field and the repeated value.
    EXPECT_TRUE(told[0].text.contains(u"«ID» 100100"_s)) << told[0].text.toStdString();
    // The row stays being inserted, to be corrected rather than lost.
    EXPECT_EQ(FForestry->SpicesTable().State(), TableState::Insert);
    // A free code: the same post now goes through with no message.
    ASSERT_TRUE(Type(viewer, added, 0, u"100400"_s));
    EXPECT_TRUE(post().empty());

    // The row of Ель: its name changed under its own code is taken; Береза's code is not.
    ASSERT_TRUE(Type(viewer, 1, 1, u"Ель европейская"_s));
    EXPECT_TRUE(post().empty());
    ASSERT_TRUE(Type(viewer, 1, 0, u"100300"_s));
    // 100300 is Береза's, so the second edit of the row is refused.
    EXPECT_EQ(post().size(), 1u);
    // Cancel undoes only the refused code; the name change was already posted.
    viewer.DBNavigator1->Click(Button::Cancel);
    EXPECT_EQ(test::ShownLines(FForestry->SpicesTable()),
              QStringList({u"100300;Береза;"_s, u"100200;Ель европейская;"_s, u"100100;Сосна;"_s,
                           u"100400;Сосна вторая;"_s}));

    // Districts: one code under two enterprises is no repeat.
    viewer.TablesListBox->setCurrentIndex(2);
    viewer.DBNavigator1->Click(Button::Insert);
    const int district = viewer.ViewGrid->View()->model()->rowCount() - 1;
    ASSERT_TRUE(Type(viewer, district, 0, u"2"_s));
    ASSERT_TRUE(Type(viewer, district, 1, u"1"_s));
    ASSERT_TRUE(Type(viewer, district, 2, u"1"_s));
    ASSERT_TRUE(Type(viewer, district, 3, u"Новое"_s));
    // 2;1;1 is Лучесское, so a district repeats only when all three codes match.
    EXPECT_EQ(post().size(), 1u) << "Лучесское is 2;1;1";
    // 2;2;1: the same district code under another enterprise is free.
    ASSERT_TRUE(Type(viewer, district, 1, u"2"_s));
    EXPECT_TRUE(post().empty());
}

// A name goes into documents and text exports in Windows-1251: a character the code page lacks is
// refused where it is typed, rather than coming back as "?" in every document that names it.
TEST_F(CatalogViewerTest, ANameWithACharacterWindows1251LacksIsRefusedWhereTyped)
{
    TFormSpicesTable viewer;
    viewer.TablesListBox->setCurrentIndex(3);
    const QStringList before = GridRows(viewer);
    // A symbol, a character beyond the Basic Multilingual Plane and a CJK ideograph, none of them
    // in the code page.
    for (const QString& name : {u"Ель ✓"_s, u"Ель \U0001F332"_s, u"中"_s}) {
        SCOPED_TRACE(name.toStdString());
        MessageRecorder told;
        EXPECT_FALSE(Type(viewer, 0, 1, name));
        ASSERT_EQ(told.Requests().size(), 1u);
        // Each refusal names the code page, so the user knows why the text was not taken.
        EXPECT_TRUE(told.Requests()[0].text.contains(u"Windows-1251"_s)) << told.Requests()[0].text.toStdString();
    }
    viewer.DBNavigator1->Click(Button::Cancel);
    // After Cancel the grid is exactly as before the three attempts.
    EXPECT_EQ(GridRows(viewer), before);
    // What the code page has is taken: ё, №, «», the euro sign.
    ASSERT_TRUE(Type(viewer, 0, 1, u"Ёлка №1 «€»"_s));
    // Posted without a message; the new name is found among the grid's rows.
    viewer.DBNavigator1->Click(Button::Post);
    EXPECT_TRUE(GridRows(viewer).join(u' ').contains(u"Ёлка №1 «€»"_s));
}

// A cut keeps its main species, kind of cut, forest type and category within set codes; a code
// beyond them, typed into its catalog, would be offered in the cut dialog and stored as another.
TEST_F(CatalogViewerTest, ACodeACutCannotHoldIsRefusedWithItsLimits)
{
    struct Case
    {
        int item; // of the list of catalogs
        const char16_t* code;
        const char16_t* limits; // in the refusal; empty when the code is taken
    };
    // Each catalog's limits are probed on both sides: one value just outside (or well outside) is
    // refused with the range, the boundary itself is taken; e.g. species from 100100 to 999999, so
    // 1000000 is refused and 999999 is taken.
    const Case cases[] = {
        {3, u"50", u"от 100100 до 999999"},   {3, u"1000000", u"от 100100 до 999999"}, {3, u"999999", u""},
        {6, u"0", u"от 1 до 38"},             {6, u"39", u"от 1 до 38"},             {6, u"38", u""},
        {5, u"32", u"от 0 до 31"},            {5, u"-1", u"от 0 до 31"},             {5, u"31", u""},
        {4, u"4", u"от 0 до 3"},              {4, u"3", u""},
    };
    // One viewer for all cases: each case switches the item, inserts a row and cancels it.
    TFormSpicesTable viewer;
    for (const Case& c : cases) {
        const QString code = QString::fromUtf16(c.code);
        const QString limits = QString::fromUtf16(c.limits);
        SCOPED_TRACE(code.toStdString() + " in item " + std::to_string(c.item));
        viewer.TablesListBox->setCurrentIndex(c.item);
        const QStringList before = GridRows(viewer);
        viewer.DBNavigator1->Click(Button::Insert);
        const int added = viewer.ViewGrid->View()->model()->rowCount() - 1;
        MessageRecorder told;
        // Type succeeds exactly when no limits are expected in a refusal.
        EXPECT_EQ(Type(viewer, added, 0, code), limits.isEmpty());
        if (limits.isEmpty()) {
            EXPECT_TRUE(told.Requests().empty());
        } else {
            ASSERT_EQ(told.Requests().size(), 1u);
            EXPECT_TRUE(told.Requests()[0].text.contains(limits)) << told.Requests()[0].text.toStdString();
        }
        // Cancel drops the inserted row, and the grid is checked to be as before.
        viewer.DBNavigator1->Click(Button::Cancel);
        EXPECT_EQ(GridRows(viewer), before);
    }
}

TEST_F(CatalogViewerTest, OkSavesTheChangedCatalogsIntoTheUsersFolderAndCancelSavesNothing)
{
    // Configuration, program and user data folders all sit in the temporary folder; the global
    // PathFinder points at them until Scope clears it, also on an early ASSERT return.
    TPathFinder paths(FTemp.Path(u"config"_s), FTemp.Path(u"program"_s), FTemp.Path(u"data"_s));
    PathFinder = &paths;
    struct Scope
    {
        ~Scope() { PathFinder = nullptr; }
    } scope;
    const QString data = FTemp.Path(u"data"_s);
    // The shipped species file, kept to show it is never overwritten.
    const QByteArray shipped = FTemp.Read(u"program/SpicesTable.cds"_s);

    // Edited and cancelled: in memory for the run, nothing on disk.
    {
        TFormSpicesTable viewer;
        viewer.TablesListBox->setCurrentIndex(3);
        ASSERT_TRUE(Type(viewer, 1, 1, u"Лиственница"_s));
        viewer.CancelBtn->click();
    }
    // The user data folder is not even created.
    EXPECT_FALSE(QFileInfo::exists(data));
    // Opened and confirmed without a change: nothing to save.
    {
        TFormSpicesTable viewer;
        // The fir renamed above is still in memory, yet this OK with no change in this viewer
        // writes nothing.
        viewer.OkBtn->click();
    }
    EXPECT_FALSE(QFileInfo::exists(data));
    // A forest type deleted and confirmed: the forest types are saved, and only they.
    {
        TFormSpicesTable viewer;
        viewer.TablesListBox->setCurrentIndex(5);
        MessageRecorder yes(MessageButton::Yes);
        viewer.DBNavigator1->Click(Button::Delete);
        viewer.OkBtn->click();
        // OK closes the viewer as accepted.
        EXPECT_EQ(viewer.result(), QDialog::Accepted);
    }
    // The only file written is the forest types.
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{u"ForestTypeTable.cds"_s});
    const auto saved = MakeCatalogTable(Catalog::ForestType);
    TableFile::Load(*saved, FTemp.Path(u"data/ForestTypeTable.cds"_s));
    // The saved file holds the remaining forest type only.
    EXPECT_EQ(test::ShownLines(*saved), QStringList({u"2;Ельник кисличный;Е.кис;"_s}));
    // The forest types are now looked up in the user's folder rather than the program folder.
    EXPECT_EQ(paths.ForestTypeTableFile(), FTemp.Path(u"data/ForestTypeTable.cds"_s));
    // The program folder's species file is untouched.
    EXPECT_EQ(FTemp.Read(u"program/SpicesTable.cds"_s), shipped);

    // The species renamed before and now confirmed: saved too, as the lookups show it.
    {
        TFormSpicesTable viewer;
        viewer.TablesListBox->setCurrentIndex(3);
        // Row 0 is Береза.
        ASSERT_TRUE(Type(viewer, 0, 1, u"Береза бородавчатая"_s));
        viewer.OkBtn->click();
    }
    const auto species = MakeCatalogTable(Catalog::Spices);
    TableFile::Load(*species, FTemp.Path(u"data/SpicesTable.cds"_s));
    QStringList lines = test::ShownLines(*species);
    // Sorted by code so the check does not depend on the order of the saved rows; Лиственница from
    // the cancelled first block is there too.
    lines.sort();
    EXPECT_EQ(lines, QStringList({u"100100;Сосна;"_s, u"100200;Лиственница;"_s, u"100300;Береза бородавчатая;"_s}));
}

// Two programs of one user on one data folder: the second OK does not wipe out, without a word,
// the species the first one saved. Asked, "Нет" keeps the file; "Да" replaces it; a catalog this
// program saved itself is saved again without a question.
TEST_F(CatalogViewerTest, ACatalogAnotherProgramSavedIsReplacedOnlyWhenTheUserSaysSo)
{
    TPathFinder paths(FTemp.Path(u"config"_s), FTemp.Path(u"program"_s), FTemp.Path(u"data"_s));
    PathFinder = &paths;
    // Two more data modules over the same folders stand for two programs.
    TDMForestry first;
    TDMForestry second;
    struct Scope
    {
        TDMForestry* Own;
        ~Scope()
        {
            PathFinder = nullptr;
            DMForestry = Own;
        }
    } scope{FForestry.get()};
    // Adds one species through a viewer on whichever data module DMForestry points at, confirms
    // with OK answering any questions from the script, and returns the questions asked.
    const auto addSpecies = [](const QString& code, const QString& name, std::deque<MessageButton> answers) {
        TFormSpicesTable viewer;
        viewer.TablesListBox->setCurrentIndex(3);
        viewer.DBNavigator1->Click(Button::Insert);
        const int added = viewer.ViewGrid->View()->model()->rowCount() - 1;
        EXPECT_TRUE(Type(viewer, added, 0, code));
        EXPECT_TRUE(Type(viewer, added, 1, name));
        test::MessageScript told(std::move(answers));
        viewer.OkBtn->click();
        EXPECT_EQ(viewer.result(), QDialog::Accepted);
        return told.Asked();
    };
    // The species file on disk as one string of its lines.
    const auto savedSpecies = [this] {
        const auto table = MakeCatalogTable(Catalog::Spices);
        TableFile::Load(*table, FTemp.Path(u"data/SpicesTable.cds"_s));
        return test::ShownLines(*table).join(u' ');
    };

    DMForestry = &first;
    // Nothing saved before, so the first program saves Тис without a question.
    EXPECT_TRUE(addSpecies(u"700001"_s, u"Тис"_s, {}).empty());
    EXPECT_TRUE(savedSpecies().contains(u"700001;Тис;"_s));

    DMForestry = &second;
    {
        // The second program's species do not include Тис, and the file was saved by the first, so
        // it asks; No is the answer.
        const std::vector<MessageRequest> asked = addSpecies(u"700002"_s, u"Самшит"_s, {MessageButton::No});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].defaultButton, MessageButton::No);
        // The question names the catalog as the list shows it.
        EXPECT_TRUE(asked[0].text.contains(u"«Породы»"_s)) << asked[0].text.toStdString();
    }
    // Answered No, the file still holds the first program's Тис and not Самшит.
    EXPECT_TRUE(savedSpecies().contains(u"700001;Тис;"_s));
    EXPECT_FALSE(savedSpecies().contains(u"700002"_s));

    // Answered Yes, the file becomes the second program's species: Тис is gone, Самшит, kept in
    // its memory after the refusal, is written with Граб.
    EXPECT_EQ(addSpecies(u"700003"_s, u"Граб"_s, {MessageButton::Yes}).size(), 1u);
    EXPECT_FALSE(savedSpecies().contains(u"700001"_s));
    EXPECT_TRUE(savedSpecies().contains(u"700002;Самшит;"_s));
    EXPECT_TRUE(savedSpecies().contains(u"700003;Граб;"_s));

    // The file is now the second program's own save, so saving again asks nothing.
    EXPECT_TRUE(addSpecies(u"700004"_s, u"Бук"_s, {}).empty()) << "its own save asks nothing";
    EXPECT_TRUE(savedSpecies().contains(u"700004;Бук;"_s));
}

TEST_F(CatalogViewerTest, ASaveThatFailsIsToldAndTheViewerStaysOpenForCancel)
{
    // A file named "blocked" makes the data folder under it impossible to create.
    FTemp.Write(u"blocked"_s, "not a folder");
    TPathFinder paths(FTemp.Path(u"config"_s), FTemp.Path(u"program"_s), FTemp.Path(u"blocked/data"_s));
    PathFinder = &paths;
    struct Scope
    {
        ~Scope() { PathFinder = nullptr; }
    } scope;

    TFormSpicesTable viewer;
    viewer.show();
    viewer.TablesListBox->setCurrentIndex(6);
    // Column 4 of the kinds of cut is SHORT_NAME.
    ASSERT_TRUE(Type(viewer, 0, 4, u"Сплошная"_s));
    {
        MessageRecorder told;
        viewer.OkBtn->click();
        ASSERT_EQ(told.Requests().size(), 1u);
        EXPECT_EQ(told.Requests()[0].icon, MessageIcon::Error);
        // The error names the folder that could not be written.
        EXPECT_TRUE(told.Requests()[0].text.contains(FTemp.Path(u"blocked/data"_s))) << told.Requests()[0].text.toStdString();
    }
    // The failed save leaves the viewer open.
    EXPECT_TRUE(viewer.isVisible());
    viewer.CancelBtn->click();
    EXPECT_FALSE(viewer.isVisible());
    // Cancel after the failure closes it as rejected.
    EXPECT_EQ(viewer.result(), QDialog::Rejected);
    // The edit stays in memory although it was not saved.
    EXPECT_EQ(FForestry->CutNamesTable().Cursor().AsText(u"SHORT_NAME"), u"Сплошная"_s); // kept for the run
}

// A new row whose first value is refused, then the viewer closed: the row is dropped, the catalog
// is as it was, whether the viewer is closed with Esc, "Отмена" or "ОК".
TEST_F(CatalogViewerTest, ANewRowWithARefusedValueIsDroppedWhenTheViewerCloses)
{
    const QStringList species = {u"100300;Береза;"_s, u"100200;Ель;"_s, u"100100;Сосна;"_s};
    // Three ways of closing, each run on a fresh viewer.
    for (const char* closing : {"Esc", "Отмена", "ОК"}) {
        SCOPED_TRACE(closing);
        TFormSpicesTable viewer;
        viewer.TablesListBox->setCurrentIndex(3);
        viewer.show();
        viewer.DBNavigator1->Click(Button::Insert);
        const int added = viewer.ViewGrid->View()->model()->rowCount() - 1;
        {
            // Typed into the cell's editor and handed over with Tab, as a user does.
            MessageRecorder told;
            QTableView* view = viewer.ViewGrid->View();
            const QModelIndex cell = view->model()->index(added, 0);
            view->setCurrentIndex(cell);
            view->edit(cell);
            // The editor is found as the cell's index widget or, failing that, as the focused
            // widget.
            QWidget* editor = view->indexWidget(cell) ? view->indexWidget(cell) : QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            // "1x" is not a number, so handing it over with Tab is refused with one message.
            QTest::keyClicks(editor, u"1x"_s);
            QTest::keyClick(editor, Qt::Key_Tab);
            EXPECT_EQ(told.Requests().size(), 1u);
        }
        MessageRecorder told;
        // Escape is sent to the grid; if it already closed the viewer, no button is clicked below.
        if (std::string(closing) == "Esc")
            QTest::keyClick(viewer.ViewGrid->View(), Qt::Key_Escape);
        if (viewer.isVisible())
            (std::string(closing) == "ОК" ? viewer.OkBtn : viewer.CancelBtn)->click();
        EXPECT_FALSE(viewer.isVisible());
        // Whatever way the viewer was closed, no edit is left open and the inserted row is gone.
        EXPECT_FALSE(FForestry->SpicesTable().Editing());
        EXPECT_EQ(test::ShownLines(FForestry->SpicesTable()), species);
    }
}

// A text typed into a cell and refused (longer than its field) comes back into the cell's editor
// once the box is closed, to be corrected rather than typed again; the catalog is unchanged.
TEST_F(CatalogViewerTest, ATypedTextThatIsRefusedComesBackIntoItsCell)
{
    TFormSpicesTable viewer;
    viewer.TablesListBox->setCurrentIndex(3);
    viewer.show();
    // The window is made active so that the editor really takes the focus and the key clicks reach
    // it.
    QApplication::setActiveWindow(&viewer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    QTableView* view = viewer.ViewGrid->View();
    const QModelIndex cell = view->model()->index(0, 1);
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    // The open editor is the focused line edit.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    const QString typed(21, u'w');
    // Selecting first makes the typed text replace the cell's name instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    {
        MessageRecorder told;
        QTest::keyClick(editor, Qt::Key_Tab);
        ASSERT_EQ(told.Requests().size(), 1u);
        EXPECT_TRUE(told.Requests()[0].text.contains(u"Name"_s)) << told.Requests()[0].text.toStdString();
    }
    // Lets the queued reopening of the editor happen before it is looked for.
    QApplication::processEvents();
    auto* again = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(again, nullptr) << "the cell's editor is open again";
    // The reopened editor holds the refused text, on the same cell.
    EXPECT_EQ(again->text(), typed);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(view->currentIndex().column(), 1);
    MessageRecorder none;
    // Escape drops the editor's text, and Cancel closes the viewer.
    QTest::keyClick(again, Qt::Key_Escape);
    viewer.CancelBtn->click();
    // The species catalog is as it started.
    EXPECT_EQ(test::ShownLines(FForestry->SpicesTable()),
              QStringList({u"100300;Береза;"_s, u"100200;Ель;"_s, u"100100;Сосна;"_s}));
}

} // namespace

/*
 * Tests TFormStateStore and TFormMainStore, which save a window's placement into the INI section
 * named after the window's object name and restore it from there. TFormMainStore also stores the
 * height of the window's master grid. The grid is found by object name among all descendants, and
 * both "masterGRID" and "MasterGrid" are found. Each test works on its own settings file from
 * SettingsFileTest. Message boxes go to FBoxes instead of the screen, so an empty record means no
 * error was reported. FitOnScreens, which moves a stored rectangle onto the available screens, is
 * tested directly with fixed screen rectangles.
 */
#include "ui/ControlsStore.h"
#include "platform/text/IniFile.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace stumpex;
using stumpex::test::Cp1251;
using stumpex::test::MessageRecorder;
using stumpex::test::TempFolder;

namespace {

// The geometry every fresh MainWindow gets. When a test finds it unchanged, Load did not move or
// resize the window.
const QRect Designed(50, 60, 700, 500);

// A main window laid out as the program's: an upper grid and a lower grid in a vertical splitter.
struct MainWindow
{
    MainWindow()
    {
        window.setObjectName(QStringLiteral("FormMain"));
        auto* splitter = new QSplitter(Qt::Vertical);
        window.setCentralWidget(splitter);
        grid = new QTableView;
        grid->setObjectName(QStringLiteral("masterGRID"));
        splitter->addWidget(grid);
        lower = new QTableView;
        lower->setObjectName(QStringLiteral("DetailGrid"));
        splitter->addWidget(lower);
        window.setGeometry(Designed);
    }

    void Show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The short wait lets the layout and splitter apply their sizes before heights are read.
        QTest::qWait(20);
    }

    QMainWindow window;
    QTableView* grid = nullptr;
    QTableView* lower = nullptr;
};

class ControlsStoreTest : public stumpex::test::SettingsFileTest
{
protected:
    QString Ini() const { return IniPath(); }
    // nullopt when the section or the key is absent.
    std::optional<QString> Key(const QString& section, const QString& key) const
    {
        return IniKeyFile(Ini()).Read(section, key);
    }

    MessageRecorder FBoxes;
};

} // namespace

TEST_F(ControlsStoreTest, FirstStartKeepsDesignedPlacementAndGridOf200)
{
    MainWindow main;
    TFormMainStore store(Ini(), &main.window);
    EXPECT_EQ(store.SectionName(), QStringLiteral("FormMain"));
    EXPECT_EQ(store.Grid(), main.grid);

    store.Load();
    main.Show();

    EXPECT_EQ(main.window.geometry(), Designed);
    EXPECT_FALSE(main.window.isMaximized());
    EXPECT_EQ(main.grid->height(), 200);
    EXPECT_GT(main.lower->height(), 0);
    EXPECT_TRUE(FBoxes.Requests().empty());
    EXPECT_FALSE(QFileInfo::exists(Ini())); // loading never writes
}

// An existing key keeps its place and is rewritten; new keys follow in the order Minimized, Left,
// Top, Right, Bottom, MasterGridHeight, and other sections stay as they were. Right and Bottom are
// x + width and y + height: 120 + 640 = 760 and 80 + 420 = 500.
TEST_F(ControlsStoreTest, SaveWritesKeysInOrderAndLoadRestoresThem)
{
    WriteIni(QStringLiteral("[Options]\r\nTaxes=A\r\n\r\n[FormMain]\r\nSaved=0\r\n"));
    {
        MainWindow main;
        main.Show();
        main.window.setGeometry(120, 80, 640, 420);
        QTest::qWait(20);
        TFormMainStore(Ini(), &main.window).Save();
        EXPECT_EQ(IniText(),
                  QStringLiteral("[Options]\r\nTaxes=A\r\n\r\n[FormMain]\r\nSaved=1\r\nMinimized=0\r\n"
                                 "Left=120\r\nTop=80\r\nRight=760\r\nBottom=500\r\n"
                                 "MasterGridHeight=%1\r\n")
                      .arg(main.grid->height()));
    }

    // The stored height is changed after Save, so 137 can only come from the file, not from a
    // leftover layout.
    IniKeyFile(Ini()).WriteInteger(QStringLiteral("FormMain"), QStringLiteral("MasterGridHeight"), 137);
    MainWindow next;
    TFormMainStore(Ini(), &next.window).Load();
    next.Show();
    EXPECT_EQ(next.window.geometry(), QRect(120, 80, 640, 420));
    EXPECT_FALSE(next.window.isMaximized());
    EXPECT_EQ(next.grid->height(), 137);
    EXPECT_TRUE(FBoxes.Requests().empty());
}

TEST_F(ControlsStoreTest, MaximizedWindowSavesNormalRectangleAndOpensMaximized)
{
    {
        MainWindow main;
        main.Show();
        main.window.setGeometry(30, 40, 500, 300);
        main.window.showMaximized();
        QTest::qWait(20);
        ASSERT_TRUE(main.window.isMaximized());
        ASSERT_NE(main.window.geometry(), QRect(30, 40, 500, 300)); // the offscreen screen does maximize

        TFormStateStore(Ini(), &main.window).Save();
    }
    // "Minimized" holds the maximized state. The rectangle is the normal one, 30 + 500 = 530 and
    // 40 + 300 = 340, not the maximized geometry.
    EXPECT_EQ(Key(QStringLiteral("FormMain"), QStringLiteral("Minimized")), QStringLiteral("1"));
    EXPECT_EQ(Key(QStringLiteral("FormMain"), QStringLiteral("Left")), QStringLiteral("30"));
    EXPECT_EQ(Key(QStringLiteral("FormMain"), QStringLiteral("Top")), QStringLiteral("40"));
    EXPECT_EQ(Key(QStringLiteral("FormMain"), QStringLiteral("Right")), QStringLiteral("530"));
    EXPECT_EQ(Key(QStringLiteral("FormMain"), QStringLiteral("Bottom")), QStringLiteral("340"));

    MainWindow next;
    TFormMainStore(Ini(), &next.window).Load();
    EXPECT_FALSE(next.window.isVisible()); // Load leaves showing to the window's owner
    next.Show();
    EXPECT_TRUE(next.window.isMaximized());
    EXPECT_EQ(next.grid->height(), 200); // the grid keeps its height in the larger window
    next.window.showNormal();
    QTest::qWait(20);
    EXPECT_EQ(next.window.geometry(), QRect(30, 40, 500, 300));
    EXPECT_EQ(next.grid->height(), 200);
}

// With minimum size equal to maximum size, only Left and Top are written, and Saved goes after
// them because the file had no Saved key. On Load the stored Right and Bottom are ignored, so the
// size stays 300×200.
TEST_F(ControlsStoreTest, FixedSizeWindowStoresAndRestoresOnlyItsPosition)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("FormOptions"));
    dialog.setFixedSize(300, 200);
    dialog.setGeometry(10, 20, 300, 200);
    TFormStateStore(Ini(), &dialog).Save();
    EXPECT_EQ(IniText(), QStringLiteral("[FormOptions]\r\nMinimized=0\r\nLeft=10\r\nTop=20\r\nSaved=1\r\n"));

    WriteIni(QStringLiteral("[FormOptions]\r\nLeft=70\r\nTop=90\r\nRight=900\r\nBottom=900\r\n"));
    TFormStateStore(Ini(), &dialog).Load();
    EXPECT_EQ(dialog.geometry(), QRect(70, 90, 300, 200));
}

// With no Right or Bottom stored, only the position changes. Left=-40 is applied as it is.
TEST_F(ControlsStoreTest, OnlyLeftAndTopMoveAResizableWindowWithoutResizing)
{
    WriteIni(QStringLiteral("[FormMain]\r\nLeft=-40\r\nTop=15\r\n"));
    MainWindow main;
    TFormStateStore(Ini(), &main.window).Load();
    // Positions are taken as stored, off-screen ones included.
    EXPECT_EQ(main.window.geometry(), QRect(-40, 15, Designed.width(), Designed.height()));
}

// Each key that is not a plain integer is skipped on its own: "abc", an empty value, "1e3", "yes"
// and "x" change nothing, while Top=15 still moves the window.
TEST_F(ControlsStoreTest, UnreadableValuesCountAsAbsent)
{
    WriteIni(QStringLiteral("[FormMain]\r\nLeft=abc\r\nTop=15\r\nRight=\r\nBottom=1e3\r\nMinimized=yes\r\n"
                            "MasterGridHeight=x\r\n"));
    MainWindow main;
    TFormMainStore(Ini(), &main.window).Load();
    main.Show();
    EXPECT_EQ(main.window.geometry(), QRect(Designed.x(), 15, Designed.width(), Designed.height()));
    EXPECT_FALSE(main.window.isMaximized());
    EXPECT_EQ(main.grid->height(), 200);
    EXPECT_TRUE(FBoxes.Requests().empty());
}

// Right equal to Left gives width 0, and Bottom below Top gives a negative height. Either way the
// current size is kept while Left and Top still apply.
TEST_F(ControlsStoreTest, EmptyOrReversedStoredSizeKeepsTheCurrentSize)
{
    WriteIni(QStringLiteral("[FormMain]\r\nLeft=100\r\nTop=100\r\nRight=100\r\nBottom=-2147483648\r\n"));
    MainWindow main;
    TFormStateStore(Ini(), &main.window).Load();
    EXPECT_EQ(main.window.geometry(), QRect(100, 100, Designed.width(), Designed.height()));
}

// Outside a splitter, the grid itself is resized to the stored height, and Save reads the grid's
// current height back.
TEST_F(ControlsStoreTest, GridOutsideASplitterIsResized)
{
    WriteIni(QStringLiteral("[Browser]\r\nMasterGridHeight=150\r\n"));
    QWidget window;
    window.setObjectName(QStringLiteral("Browser"));
    auto* panel = new QWidget(&window);
    auto* grid = new QTableView(panel); // found among all descendants, not only direct children
    grid->setObjectName(QStringLiteral("MasterGrid"));
    grid->setGeometry(0, 0, 300, 90);

    TFormMainStore store(Ini(), &window);
    ASSERT_EQ(store.Grid(), grid);
    store.Load();
    EXPECT_EQ(grid->height(), 150);

    grid->resize(300, 175);
    store.Save();
    EXPECT_EQ(Key(QStringLiteral("Browser"), QStringLiteral("MasterGridHeight")), QStringLiteral("175"));
}

// With no grid found, Save writes the placement keys but no MasterGridHeight.
TEST_F(ControlsStoreTest, WindowWithoutGridNeverWritesGridHeight)
{
    QWidget window;
    window.setObjectName(QStringLiteral("FormMain"));
    TFormMainStore store(Ini(), &window);
    EXPECT_EQ(store.Grid(), nullptr);
    store.Save();
    EXPECT_EQ(Key(QStringLiteral("FormMain"), QStringLiteral("Saved")), QStringLiteral("1"));
    EXPECT_FALSE(Key(QStringLiteral("FormMain"), QStringLiteral("MasterGridHeight")).has_value());
}

// A settings path that cannot be written gives one Ok-only error box that names the file, and the
// store carries on.
TEST_F(ControlsStoreTest, WriteFailureShowsOneBoxNamingTheFileAndGoesOn)
{
    const QString ini = UnwritableIniPath();
    MainWindow main;

    TFormStateStore(ini, &main.window).Save();
    ASSERT_EQ(FBoxes.Requests().size(), 1u);
    EXPECT_EQ(FBoxes.Requests()[0].icon, MessageIcon::Error);
    EXPECT_EQ(FBoxes.Requests()[0].buttons, static_cast<MessageButtons>(MessageButton::Ok));
    EXPECT_TRUE(FBoxes.Requests()[0].text.contains(ini)) << FBoxes.Requests()[0].text.toStdString();

    // The main window's store reports the grid height step on its own, after the placement.
    TFormMainStore(ini, &main.window).Save();
    // Two more boxes are added, one for the placement and one for the grid height, making three in
    // all. The window's geometry is not changed by a failed Save.
    EXPECT_EQ(FBoxes.Requests().size(), 3u);
    EXPECT_EQ(main.window.geometry(), Designed);
}

// An empty settings path reports that the settings file cannot be opened and leaves the window
// where it was designed.
TEST_F(ControlsStoreTest, NoSettingsFileShowsTheMessageAndChangesNothing)
{
    MainWindow main;
    TFormMainStore store(QString(), &main.window);
    store.Load();
    ASSERT_EQ(FBoxes.Requests().size(), 1u);
    EXPECT_EQ(FBoxes.Requests()[0].text, QStringLiteral("Неудается открыть файл настроек программы"));
    EXPECT_EQ(FBoxes.Requests()[0].icon, MessageIcon::Error);
    EXPECT_EQ(main.window.geometry(), Designed);
}

// Without a window, neither Load nor Save touches the file or shows a box.
TEST_F(ControlsStoreTest, NoWindowDoesNothing)
{
    TFormMainStore store(Ini(), nullptr);
    store.Load();
    store.Save();
    EXPECT_TRUE(FBoxes.Requests().empty());
    EXPECT_FALSE(QFileInfo::exists(Ini()));
}

// Two screens side by side: the first covers x 0..1280, the second x 1280..3200 and y 0..1080.
TEST(FitOnScreens, KeepsReachablePlacementsAndBringsTheOthersOnTheNearestScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    const struct
    {
        QRect stored;
        QRect expected;
    } cases[] = {
        {{100, 80, 900, 500}, {100, 80, 900, 500}},       // where the user left it
        {{-40, 15, 699, 514}, {-40, 15, 699, 514}},       // hanging over the left edge, title bar in reach
        {{1500, 100, 900, 500}, {1500, 100, 900, 500}},   // on the second screen
        {{5000, 3000, 900, 500}, {2300, 580, 900, 500}},  // off every screen: onto the nearest
        {{100, -300, 900, 500}, {100, 0, 900, 500}},      // title bar above the screen
        {{-200, -100, 2560, 2048}, {0, 0, 1280, 1024}},   // stored at another scale: shrunk to fit
        {{1400, 50, 3840, 900}, {1280, 50, 1920, 900}},   // wider than its screen only
    };
    // Trace of the off-screen case (5000, 3000, 900×500): the nearest screen is the second, and
    // the rectangle is placed so it ends at that screen's right and bottom edges: 3200 − 900 =
    // 2300 and 1080 − 500 = 580. A rectangle larger than its screen is cut to the screen's size:
    // 2560×2048 becomes 0, 0, 1280×1024.
    for (const auto& c : cases)
        EXPECT_EQ(FitOnScreens(c.stored, screens), c.expected) << c.stored.x() << "," << c.stored.y();
    EXPECT_EQ(FitOnScreens(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10)) << "no screen: as stored";
}

// With nothing stored, Load leaves the position that was set before it.
TEST_F(ControlsStoreTest, WithoutAStoredPlacementTheWindowIsNotMoved)
{
    MainWindow main;
    main.window.move(37, 41);
    TFormStateStore(Ini(), &main.window).Load();
    EXPECT_EQ(main.window.pos(), QPoint(37, 41)) << "the window manager places a new window";
}

// Below some height the grid height is neither taken on Load nor written on Save. A stored 6 gives
// the default 200, and saving with a grid 4 pixels high keeps the 180 already in the file.
TEST_F(ControlsStoreTest, AGridHeightThatShowsNoRowsIsNeitherStoredNorRestored)
{
    {
        WriteIni(QStringLiteral("[FormMain]\r\nMasterGridHeight=6\r\n"));
        MainWindow main;
        TFormMainStore(Ini(), &main.window).Load();
        main.Show();
        EXPECT_EQ(main.grid->height(), 200) << "a stored height of a few pixels gives the default";
    }
    WriteIni(QStringLiteral("[FormMain]\r\nMasterGridHeight=180\r\n"));
    MainWindow main;
    main.grid->resize(main.grid->width(), 4); // never laid out: no document was open
    TFormMainStore(Ini(), &main.window).Save();
    EXPECT_EQ(Key(QStringLiteral("FormMain"), QStringLiteral("MasterGridHeight")), QStringLiteral("180"));
}

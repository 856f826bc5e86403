// Windows that fit any screen at any scale: the frame, title bar included, inside the available area.
#include "ui/ScreenFit.h"

#include "platform/text/IniFile.h"
#include "support/TestSupport.h"
#include "ui/ControlsStore.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

// A screen as the window system gives it at a scale: its available area in the program's
// coordinates (pixels / scale) and the frame a window manager draws, in the same coordinates.
struct Screen
{
    const char* name;
    QRect area;
    qreal scale;
};

const Screen Wide{"1600x1000 at 1", QRect(0, 0, 1600, 1000), 1.0};
const Screen WideAt2{"1600x1000 at 2", QRect(0, 0, 800, 500), 2.0};
const Screen FullHdAt15{"1920x1080 with a panel at 1.5", QRect(0, 0, 1280, 693), 1.5};
const Screen SmallAt2{"1280x1024 at 2", QRect(0, 0, 640, 512), 2.0};

// Frames are scaled by dividing by the scale and rounding up. At 1.5, 8 / 1.5 = 5.33 becomes 6 and
// 40 / 1.5 = 26.67 becomes 27. A scale of 0 falls back to the frame at 1.
TEST(ScreenFitTest, EstimatedFramesShrinkWithTheScale)
{
    EXPECT_EQ(EstimatedFrameMargins(1.0), QMargins(8, 40, 8, 8));
    EXPECT_EQ(EstimatedFrameMargins(2.0), QMargins(4, 20, 4, 4));
    EXPECT_EQ(EstimatedFrameMargins(1.5), QMargins(6, 27, 6, 6)) << "parts of a pixel count whole";
    EXPECT_EQ(EstimatedFrameMargins(0.0), QMargins(8, 40, 8, 8)) << "no scale known: as at 1";
}

TEST(ScreenFitTest, StoredPlacementsAcrossScreensAndScalesKeepTheTitleBarInReach)
{
    const struct
    {
        Screen screen;
        QRect stored;
        QRect expected;
        const char* why;
    } cases[] = {
        {Wide, {100, 100, 899, 540}, {100, 100, 899, 540}, "where the user left it"},
        {Wide, {0, 0, 899, 540}, {8, 40, 899, 540}, "client at 0,0: the title bar was above the screen"},
        {WideAt2, {0, 0, 899, 540}, {4, 20, 792, 476}, "stored at scale 1, opened at 2: shrunk, frame and all"},
        {Wide, {4, 20, 792, 476}, {8, 40, 792, 476}, "stored at scale 2, opened at 1: the title bar comes down"},
        {WideAt2, {60, 50, 600, 400}, {60, 50, 600, 400}, "fits at scale 2 as it is"},
        {Wide, {5000, 3000, 900, 500}, {692, 492, 900, 500}, "off the screen: onto it, bottom right"},
        {Wide, {-40, 100, 700, 500}, {-40, 100, 700, 500}, "hanging over the left edge, title bar in reach"},
        {Wide, {100, 20, 700, 500}, {100, 40, 700, 500}, "title bar cut by the top edge"},
        {FullHdAt15, {100, 50, 1600, 900}, {6, 27, 1268, 660}, "larger than the screen at 1.5"},
        {SmallAt2, {0, 0, 899, 540}, {4, 20, 632, 488}, "the main window's size on a small screen at 2"},
        {SmallAt2, {300, 300, 200, 100}, {300, 300, 200, 100}, "a small window low on the screen"},
    };
    // The frame is estimated from the scale alone, so FitOnScreens is tested without any window or
    // window system.
    for (const auto& c : cases) {
        const QMargins frame = EstimatedFrameMargins(c.screen.scale);
        const QRect fitted = FitOnScreens(c.stored, {c.screen.area}, frame);
        EXPECT_EQ(fitted, c.expected) << c.screen.name << ": " << c.why;
        // The checks below test the window as drawn, with its frame, not the client rectangle the
        // function returns.
        const QRect framed = fitted.marginsAdded(frame);
        // The title bar's top edge always lies on the screen; a window that was corrected lies on
        // it whole, frame and all.
        EXPECT_GE(framed.top(), c.screen.area.top()) << c.why;
        // The title bar must also start above the area's bottom. Otherwise a window placed below
        // the screen could pass the first check.
        EXPECT_LE(framed.top(), c.screen.area.bottom()) << c.why;
        // A placement that was left as it is may still hang over a side edge, as the -40 case
        // does. So only changed placements must lie wholly inside the area.
        if (fitted != c.stored) {
            EXPECT_TRUE(c.screen.area.contains(framed)) << c.screen.name << ": " << c.why;
        }
    }
}

TEST(ScreenFitTest, TheScreenIsTheOneHoldingTheFrameOrTheNearest)
{
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 960, 540)}; // the second at scale 2
    const QMargins frame = EstimatedFrameMargins(1.0);
    // This frame, 1492..2099 by 60..507, lies inside the second screen, so the placement is
    // returned unchanged.
    EXPECT_EQ(FitOnScreens(QRect(1500, 100, 600, 400), screens, frame), QRect(1500, 100, 600, 400));
    // On the second, smaller screen: shrunk to it there, not moved back to the first.
    EXPECT_EQ(FitOnScreens(QRect(1400, 20, 1200, 900), screens, frame), QRect(1288, 40, 944, 492));
    // With an empty screen list there is nothing to fit to, so the stored rectangle is returned
    // unchanged.
    EXPECT_EQ(FitOnScreens(QRect(5, 5, 10, 10), {}, frame), QRect(5, 5, 10, 10)) << "no screen: as stored";
}

class ScreenFitWindowTest : public stumpex::test::SettingsFileTest
{
protected:
    stumpex::test::MessageRecorder FBoxes;
};

TEST_F(ScreenFitWindowTest, ACorrectedPlacementIsStoredCorrected)
{
    // The bounds come from whatever primary screen the test runs on, so every expectation is
    // stated relative to it rather than in fixed numbers.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Stored at another scale: twice as large as the screen, at its corner.
    WriteIni(u"[FormMain]\r\nLeft=0\r\nTop=0\r\nRight=%1\r\nBottom=%2\r\n"_s.arg(area.width() * 2).arg(area.height() * 2));
    {
        QMainWindow window;
        window.setObjectName(u"FormMain"_s);
        // Load applies the fitted placement, not the one in the file.
        TFormStateStore(IniPath(), &window).Load();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Events are processed for 20 ms more before the frame is checked.
        QTest::qWait(20);
        EXPECT_TRUE(area.contains(window.frameGeometry())) << "frame and title bar on the screen";
        // Save writes the geometry the window really has, so the oversized stored values are
        // replaced.
        TFormStateStore(IniPath(), &window).Save();
    }
    IniKeyFile ini(IniPath());
    // A missing key reads as -1. That yields a rectangle the area does not contain, so the checks
    // below fail.
    const auto key = [&](const char* name) { return ini.ReadInteger(u"FormMain"_s, QString::fromLatin1(name), -1); };
    // The exclusive Right and Bottom are turned back into QRect's inclusive corners.
    const QRect stored(QPoint(int(key("Left")), int(key("Top"))), QPoint(int(key("Right")) - 1, int(key("Bottom")) - 1));
    EXPECT_TRUE(area.contains(stored)) << "what is stored is what the window had, not the placement it was given";
    EXPECT_LE(stored.width(), area.width());
}

TEST_F(ScreenFitWindowTest, AWindowMovedOffTheScreenAfterShowingIsBroughtBack)
{
    QMainWindow window;
    window.setObjectName(u"FormSummary"_s);
    KeepOnScreen(window);
    KeepOnScreen(window); // once is enough
    // The keeper is a child object named ScreenKeeper. Counting children by that name shows that
    // the second call added nothing.
    EXPECT_EQ(window.findChildren<QObject*>(u"ScreenKeeper"_s).size(), 1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is 200 high and its top is 200 above the area, so its client lies wholly above
    // the screen.
    window.setGeometry(area.left() + 10, area.top() - 200, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // QTest::qWaitFor, not QTRY_VERIFY: a Qt check would not fail a GoogleTest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().top() >= area.top(); }, 2000))
        << "the title bar comes back onto the screen";
    EXPECT_TRUE(area.contains(window.frameGeometry()));
}

TEST_F(ScreenFitWindowTest, ADialogLargerThanTheScreenIsShrunkToIt)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    QDialog fixed;
    // Only the width exceeds the area, by 300. The height of 200 must come through unchanged.
    fixed.setFixedSize(area.width() + 300, 200);
    FitSizeOnScreen(fixed, screen);
    EXPECT_EQ(fixed.size(), QSize(area.width(), 200)) << "the offscreen platform draws no frame";
    EXPECT_EQ(fixed.minimumSize(), fixed.maximumSize()) << "still of a fixed size";

    QDialog sized;
    // The minimum is larger than the area in both directions. The expected size equal to the area
    // shows that the fit overrides the minimum.
    sized.setMinimumSize(area.width() + 50, area.height() + 50);
    sized.resize(area.width() + 100, 100);
    CentreOnScreen(sized, screen);
    EXPECT_TRUE(area.contains(QRect(sized.pos(), sized.size())));
    EXPECT_EQ(sized.size(), QSize(area.width(), area.height()));
}

} // namespace

namespace {

TEST_F(ScreenFitWindowTest, AWindowThatFitsKeepsTheSizeItsContentsAskFor)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* content = new QWidget;
    content->setMinimumSize(300, 200);
    layout->addWidget(content);
    dialog.setMinimumSize(100, 100);
    // The hint is taken before fitting. The layout makes it at least 300x200 plus margins, which
    // is larger than the dialog's own 100x100 minimum.
    const QSize asked = dialog.sizeHint();
    FitSizeOnScreen(dialog, screen);
    EXPECT_EQ(dialog.size(), asked) << "not the default size of a window never shown, nor its least size";
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The size is checked again after showing, so that showing the window does not undo the fitted
    // size.
    EXPECT_EQ(dialog.size(), asked);
}

} // namespace

// Long names in narrow boxes: shown from their start while not being edited, whole in a tool tip.
#include "platform/widgets/TextFromStart.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

const QString LongName = u"Общество с ограниченной ответственностью «Лесная компания „Вальдхольц“»"_s;

// What a box shows.
QImage Shown(QWidget& box)
{
    return box.grab().toImage();
}

// A window with boxes side by side, shown, so that the keyboard can move between them.
class TextFromStartTest : public ::testing::Test
{
protected:
    TextFromStartTest()
    {
        auto* layout = new QVBoxLayout(&FWindow);
        for (QWidget* box : {static_cast<QWidget*>(&FBox), static_cast<QWidget*>(&FPlain),
                             static_cast<QWidget*>(&FPrefix), static_cast<QWidget*>(&FNext)}) {
            box->setFixedWidth(190);
            layout->addWidget(box);
        }
        ShowTextFromStart(FBox);
        FWindow.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
        FWindow.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&FWindow));
        // The keyboard is elsewhere: the box is not being edited.
        FNext.setFocus();
        EXPECT_TRUE(FNext.hasFocus());
        // How a box looks that shows the long name from its first letter.
        FPrefix.setText(LongName);
        FPrefix.setCursorPosition(0);
    }

    QWidget FWindow;
    QLineEdit FBox;
    QLineEdit FPlain; // the same without the helper: Qt shows the end
    QLineEdit FPrefix; // the long name with the cursor put at its start by hand
    QLineEdit FNext;
};

TEST_F(TextFromStartTest, ATextPutInShowsItsStartAndTheWholeTextAsToolTip)
{
    FBox.setToolTip(u"Наименование лесопользователя"_s);
    FBox.setText(LongName);
    FPlain.setText(LongName);
    EXPECT_EQ(Shown(FBox), Shown(FPrefix)) << "the box shows the first letters";
    EXPECT_NE(Shown(FPlain), Shown(FPrefix)) << "without the helper the tail shows (the check can fail)";
    EXPECT_EQ(FBox.toolTip(), LongName);

    // Once the text fits, the box's own tool tip comes back; it never shows a short text twice.
    FBox.setText(u"ООО «Бор»"_s);
    EXPECT_EQ(FBox.toolTip(), u"Наименование лесопользователя"_s);
    FBox.setText(LongName);
    EXPECT_EQ(FBox.toolTip(), LongName);
    FBox.setFixedWidth(FBox.fontMetrics().horizontalAdvance(LongName) + 40);
    QApplication::processEvents();
    EXPECT_EQ(FBox.toolTip(), u"Наименование лесопользователя"_s) << "wide enough to show it whole";
}

TEST_F(TextFromStartTest, ABoxReachedWithTabSelectsItsTextAndShowsItsStart)
{
    FBox.setText(LongName);
    FPlain.setText(LongName);
    // Back from the last box to the first with Tab, as a dialog opens on its first box.
    FPlain.setFocus(Qt::TabFocusReason);
    FBox.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(FBox.hasFocus());
    EXPECT_EQ(FBox.selectedText(), LongName) << "typing replaces the whole text, as before";
    EXPECT_EQ(FBox.cursorPosition(), 0) << "the start shows, not the tail";
    // A click puts the cursor where it was clicked: nothing is moved then.
    FNext.setFocus();
    FBox.setFocus(Qt::MouseFocusReason);
    FBox.setCursorPosition(20);
    QApplication::processEvents();
    EXPECT_EQ(FBox.cursorPosition(), 20);
}

TEST_F(TextFromStartTest, KeysReachingABoxThatDoesNotHoldTheKeyboardStayInOrder)
{
    // Keys can reach a box whose window is not the active one (an input method, a test); each
    // letter must still go after the one before.
    ASSERT_FALSE(FBox.hasFocus());
    QTest::keyClicks(&FBox, u"Ivanov I.I."_s);
    EXPECT_EQ(FBox.text(), u"Ivanov I.I."_s);
}

TEST_F(TextFromStartTest, TypingIsLeftAloneAndLeavingTheBoxGoesBackToTheStart)
{
    FBox.setFocus();
    ASSERT_TRUE(FBox.hasFocus());
    QTest::keyClicks(&FBox, u"Lesnaya kompaniya Valdholtz i partnery, obshchestvo"_s);
    EXPECT_EQ(FBox.cursorPosition(), FBox.text().size()) << "typing goes on at the end";
    // A pop-up (a completer, a context menu) or another window takes the keyboard only for a moment.
    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&FBox, &out);
        EXPECT_EQ(FBox.cursorPosition(), FBox.text().size()) << reason;
    }
    // Tab to the next box: the start shows.
    QTest::keyClick(&FBox, Qt::Key_Tab);
    ASSERT_FALSE(FBox.hasFocus());
    EXPECT_EQ(FBox.cursorPosition(), 0);
    FPrefix.setText(FBox.text());
    FPrefix.setCursorPosition(0);
    EXPECT_EQ(Shown(FBox), Shown(FPrefix));
}

TEST(TextFromStartComboTest, ComboBoxesShowTheStartAndTheWholeTextAsToolTip)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editable = new QComboBox;
    editable->setEditable(true);
    auto* list = new QComboBox;
    list->addItems({u"Сосна"_s, LongName});
    auto* spin = new QLineEdit; // stands for a box the window-wide call must reach
    auto* elsewhere = new QLineEdit;
    for (QWidget* box : {static_cast<QWidget*>(editable), static_cast<QWidget*>(list), static_cast<QWidget*>(spin),
                         static_cast<QWidget*>(elsewhere)}) {
        box->setFixedWidth(190);
        layout->addWidget(box);
    }
    ShowTextsFromStart(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    elsewhere->setFocus();

    editable->setCurrentText(LongName);
    EXPECT_EQ(editable->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(editable->toolTip(), LongName);
    EXPECT_EQ(editable->lineEdit()->toolTip(), LongName) << "the text box lies over the combo box";
    // Typed into, then left with Tab: the combo box holds the keyboard, not its text box.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editable->setFocus();
    ASSERT_TRUE(editable->hasFocus());
    editable->lineEdit()->end(false);
    QTest::keyClicks(editable, u" and partners"_s);
    EXPECT_EQ(editable->lineEdit()->cursorPosition(), editable->currentText().size());
    QTest::keyClick(editable, Qt::Key_Tab);
    ASSERT_FALSE(editable->hasFocus());
    EXPECT_EQ(editable->lineEdit()->cursorPosition(), 0);

    EXPECT_EQ(list->toolTip(), QString()) << "a short entry fits";
    list->setCurrentIndex(1);
    EXPECT_EQ(list->toolTip(), LongName);
    list->setCurrentIndex(0);
    EXPECT_EQ(list->toolTip(), QString());

    spin->setText(LongName);
    EXPECT_EQ(spin->cursorPosition(), 0);
    EXPECT_EQ(spin->toolTip(), LongName);
    // Attaching twice changes nothing.
    ShowTextsFromStart(window);
    EXPECT_EQ(spin->findChildren<QObject*>(u"TextFromStart"_s, Qt::FindDirectChildrenOnly).size(), 1);
}

} // namespace

/*
 * Tests a modal text-entry dialog, both through the ShowSimpleProperty call and as a
 * TFormSimpleProperty widget. In the first three tests, a handler passed to AnswerNextDialog
 * receives the dialog and types into it, presses keys or closes it. Its lambdas capture the test's
 * variables by reference, so what the handler records can be checked after ShowSimpleProperty
 * returns. The last test builds the form directly and inspects its widgets and geometry.
 */
#include "ui/SimpleProperty.h"

#include "support/AnswerDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::AnswerNextDialog;

namespace {

// Finds the value box by object name; null if absent, and callers dereference it without checking.
QLineEdit* ValueEdit(const QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("ValueEdit"));
}

// Finds a button by object name such as "OKBtn" or "CancelBtn"; null if absent.
QPushButton* Button(const QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

// Types the text key by key; QTest::keyClicks knows only Latin letters.
void Type(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        // Key code 0 with the character as event text, so the edit inserts the text itself; no
        // release event is sent.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

} // namespace

TEST(SimplePropertyTest, CaptionByTypeAndTheProposalInTheBox)
{
    struct Case
    {
        int type;
        const char16_t* caption;
    };
    // Type 0 gives the "add" caption; every other value checked here, including -1, gives the
    // properties caption.
    const Case cases[] = {{0, u"Добавить"}, {1, u"Свойства"}, {2, u"Свойства"}, {-1, u"Свойства"}};
    for (const Case& c : cases) {
        QString value = QStringLiteral("Новая строка");
        QString caption;
        QString shown;
        bool editHasFocus = false;
        // The handler records the title, the text and the focus, then Escape cancels, so
        // ShowSimpleProperty must return false.
        AnswerNextDialog([&](QDialog* dialog) {
            caption = dialog->windowTitle();
            shown = ValueEdit(dialog)->text();
            // The box the dialog gives the focus to; the application's focus may still be on its way.
            editHasFocus = dialog->focusWidget() == ValueEdit(dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_FALSE(ShowSimpleProperty(c.type, value));
        EXPECT_EQ(caption, QString::fromUtf16(c.caption)) << c.type;
        // The incoming value is offered in the box as the proposal.
        EXPECT_EQ(shown, QStringLiteral("Новая строка"));
        EXPECT_TRUE(editHasFocus);
    }
}

TEST(SimplePropertyTest, OkGivesTheTextExactlyAsTyped)
{
    struct Case
    {
        const char16_t* typed;
        bool withEnter; // Enter presses "OK", the default button
    };
    // Surrounding spaces must survive untrimmed, and an empty string is still accepted. The "№"
    // sign is confirmed with Enter rather than the button.
    const Case cases[] = {{u"  Иванов И.И.  ", false}, {u"", false}, {u"Лесхоз №1", true}};
    for (const Case& c : cases) {
        QString value = QStringLiteral("Старое");
        AnswerNextDialog([&](QDialog* dialog) {
            // Cleared first so the typed text replaces "Старое" instead of being appended to it.
            ValueEdit(dialog)->clear();
            Type(ValueEdit(dialog), QString::fromUtf16(c.typed));
            if (c.withEnter)
                QTest::keyClick(ValueEdit(dialog), Qt::Key_Return);
            else
                QTest::mouseClick(Button(dialog, "OKBtn"), Qt::LeftButton);
        });
        EXPECT_TRUE(ShowSimpleProperty(0, value));
        EXPECT_EQ(value, QString::fromUtf16(c.typed));
    }
}

TEST(SimplePropertyTest, CancelLeavesTheValue)
{
    // Cancelling by the button, by Escape and by closing the window must all behave alike.
    const std::function<void(QDialog*)> cancels[] = {
        [](QDialog* dialog) { QTest::mouseClick(Button(dialog, "CancelBtn"), Qt::LeftButton); },
        [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
        [](QDialog* dialog) { dialog->close(); },
    };
    for (const auto& cancel : cancels) {
        QString value = QStringLiteral("Петров");
        AnswerNextDialog([&cancel](QDialog* dialog) {
            // Edits made before cancelling must be discarded, leaving "Петров".
            Type(ValueEdit(dialog), QStringLiteral(" и другие"));
            cancel(dialog);
        });
        EXPECT_FALSE(ShowSimpleProperty(1, value));
        EXPECT_EQ(value, QStringLiteral("Петров"));
    }
}

TEST(SimplePropertyTest, LooksAsDesigned)
{
    TFormSimpleProperty dialog;
    dialog.Setvalue(0, QStringLiteral("Новая строка"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // The label of the box, and the status line that says what the box refused (empty now).
    QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("EntryStatusL"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().isEmpty());
    // Once the status label is removed, exactly one label must remain: the caption of the box.
    labels.removeOne(status);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("Название:"));
    EXPECT_EQ(labels.front()->buddy(), ValueEdit(&dialog));
    // The label is at least its hinted width, so its text is not cut off.
    EXPECT_GE(labels.front()->width(), labels.front()->minimumSizeHint().width());
    ASSERT_NE(Button(&dialog, "OKBtn"), nullptr);
    EXPECT_EQ(Button(&dialog, "OKBtn")->text(), QStringLiteral("OK")); // Latin letters
    EXPECT_TRUE(Button(&dialog, "OKBtn")->isDefault());
    ASSERT_NE(Button(&dialog, "CancelBtn"), nullptr);
    EXPECT_EQ(Button(&dialog, "CancelBtn")->text(), QStringLiteral("Отмена"));
    // Buttons at the bottom right, under the box.
    EXPECT_GT(Button(&dialog, "OKBtn")->y(), ValueEdit(&dialog)->y());
    EXPECT_GT(Button(&dialog, "CancelBtn")->x(), Button(&dialog, "OKBtn")->x());
    EXPECT_GE(dialog.width(), 400);
    EXPECT_GE(dialog.height(), 117);
    // Equal minimum and maximum sizes make the dialog non-resizable.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    dialog.close();
}

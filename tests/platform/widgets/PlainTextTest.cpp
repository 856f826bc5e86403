// Texts from outside the program in the message boxes, tool tips and window titles: shown as they
// are, never as markup.
#include "platform/text/MessageBoxes.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/TextFromStart.h"
#include "support/AnswerDialog.h"
#include "support/ShownText.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

TEST(PlainText, AMessageBoxShowsItsTextAsItIs)
{
    // Each outside text is put into the message twice, through both %1.
    for (const QString& outside : OutsideTexts()) {
        MessageRequest request;
        request.icon = MessageIcon::Question;
        request.caption = u"Документ открыт"_s;
        request.text = u"Документ «Акт.stx» открыт пользователем %1 на компьютере %1."_s.arg(outside);
        request.buttons = MessageButton::Yes | MessageButton::No | MessageButton::Cancel;
        request.defaultButton = MessageButton::Yes;
        request.cancelText = u"Отмена"_s;
        bool seen = false;
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        QString title;
        // The callback runs once the box is open. It reads the box's text label by its object name
        // and then clicks Cancel, so ShowMessage returns Cancel.
        AnswerNextDialog([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            const auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
            ASSERT_NE(label, nullptr);
            seen = true;
            format = label->textFormat();
            shown = label->text();
            // Without a native window handle the title is read as empty, and the check on the
            // title fails.
            title = box->windowHandle() ? box->windowHandle()->title() : QString();
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(ShowMessage(request), MessageButton::Cancel) << outside.toStdString();
        ASSERT_TRUE(seen);
        // The label must be plain text, not AutoText, so outside text that looks like markup is
        // shown as written.
        EXPECT_EQ(format, Qt::PlainText) << outside.toStdString();
        EXPECT_EQ(shown, request.text);
        EXPECT_EQ(title, u"Документ открыт"_s);
    }
}

TEST(PlainText, AToolTipShowsItsTextAsItIs)
{
    // An empty text and a path with angle brackets are added to the outside texts.
    QStringList texts = OutsideTexts();
    // Never shown here, only turned into a tip: a tip that took it for markup would read the device.
    texts << u"<img src=\"/dev/zero\">"_s << u"Лесхоз № 2, квартал 15"_s << u"C:\\Документы\\<Акт>.stx"_s << QString();
    for (const QString& text : texts) {
        const QString tip = PlainToolTip(text);
        EXPECT_EQ(ShownToolTip(tip), text) << text.toStdString() << " -> " << tip.toStdString();
        // Qt::mightBeRichText tells whether Qt would take the text as markup. Only texts it would
        // not take so must come back from PlainToolTip unchanged.
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(tip, text) << "a text Qt shows as it is stays as it is";
        }
    }
    // The test's own view of a tip can fail: markup given as it is shows otherwise.
    EXPECT_EQ(ShownToolTip(u"<b>Петров</b>"_s), u"Петров"_s);
}

TEST(PlainText, ALongNameInANarrowBoxIsItsToolTipAsItIs)
{
    QLineEdit box;
    // At 120 pixels the name with its long suffix does not fit, so the box's tool tip holds the
    // whole name.
    box.setFixedWidth(120);
    ShowTextFromStart(box);
    for (const QString& outside : OutsideTexts()) {
        const QString name = outside + u" — общество с ограниченной ответственностью"_s;
        box.setText(name);
        EXPECT_EQ(ShownToolTip(box.toolTip()), name) << name.toStdString();
    }
}

TEST(PlainText, AWindowTitleShowsItsTextAsItIs)
{
    QWidget window;
    window.resize(300, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // "[*]" is where Qt puts the modified mark in a window title. Each title is tried unmodified
    // and modified, and the shown title must still equal it.
    for (const QString& title : {u"Таксомер — Акт [*] 1.stx"_s, u"[*][*]"_s, u"<b>Акт</b>.stx"_s, u"Акт.stx"_s}) {
        for (const bool modified : {false, true}) {
            window.setWindowModified(modified);
            window.setWindowTitle(PlainWindowTitle(title));
            EXPECT_EQ(window.windowHandle()->title(), title) << title.toStdString() << " modified " << modified;
        }
    }
    // A name typed over two lines shows on one.
    window.setWindowTitle(PlainWindowTitle(u"Просмотр: ООО «Лес»\r\nфилиал\t2"_s));
    // "\r\n" becomes two spaces and "\t" one, so the title stays on a single line.
    EXPECT_EQ(window.windowHandle()->title(), u"Просмотр: ООО «Лес»  филиал 2"_s);
}

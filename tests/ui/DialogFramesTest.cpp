/*
 * Checks that the program's dialogs and message boxes share one frame, a title and close button
 * only, and how they come up. The frame rules live in ExpectDialogFrame, which every dialog built
 * here and each intercepted message box is checked against. Message box tests register their
 * answer through AnswerNextDialog before the call that shows the box.
 */
#include "CutDialogTestSupport.h"

#include "platform/widgets/GridFindDialog.h"
#include "ui/About.h"
#include "ui/ItemProperty.h"
#include "ui/Options.h"
#include "ui/SimpleProperty.h"
#include "ui/SpicesCostProperty.h"
#include "ui/SpicesProperty.h"

#include <QMessageBox>
#include <QTest>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// Adds nothing of its own: each test gets CutDialogsTest's copied program folder, modules and
// options, set up before it and torn down after.
class DialogFramesTest : public CutDialogsTest
{
};

// A dialog's frame has a title and a close button, and no button to minimise or maximise it.
void ExpectDialogFrame(const QWidget* dialog)
{
    const Qt::WindowFlags flags = dialog->windowFlags();
    const std::string name = dialog->objectName().toStdString();
    // Masking with WindowType_Mask isolates the window type, so the type must be exactly Dialog
    // while the hint bits are tested one by one below.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << name;
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << name;
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << name;
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << name;
}

} // namespace

TEST_F(DialogFramesTest, DialogsHaveOnlyACloseButton)
{
    TFormItemProperty cut;
    TFormSpicesProperty line;
    TFormSpicesCostProperty cost;
    TFormSimpleProperty name;
    TAboutBox about;
    TFormOptions options;
    // One column and default options are enough to build the find dialog for a frame check.
    GridFindDialog find({{0, u"Лесопользователь"_s}}, GridFindOptions{});
    for (const QWidget* dialog :
         std::initializer_list<const QWidget*>{&cut, &line, &cost, &name, &about, &options, &find})
        ExpectDialogFrame(dialog);
}

// As a dialog comes up, the box the keyboard is in shows its focus frame, without a Tab first.
TEST_F(DialogFramesTest, TheKeyboardsBoxShowsItsFrameAsADialogComesUp)
{
    TFormOptions options;
    // Shown twice, so the focus frame must also appear when a hidden dialog is shown again, not
    // only on its first showing.
    for (int showing = 0; showing < 2; ++showing) {
        options.show();
        QApplication::setActiveWindow(&options);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
        ASSERT_NE(options.focusWidget(), nullptr);
        EXPECT_TRUE(options.testAttribute(Qt::WA_KeyboardFocusChange)) << "showing " << showing;
        options.hide();
    }
}

TEST_F(DialogFramesTest, MessageBoxesHaveOnlyACloseButton)
{
    bool seen = false;
    AnswerNextDialog([&seen](QDialog* dialog) {
        // Records that the intercepted dialog was a message box, so the frame check below is known
        // to have run on one.
        seen = qobject_cast<QMessageBox*>(dialog) != nullptr;
        ExpectDialogFrame(dialog);
        dialog->reject();
    });
    ShowError(u"Проба"_s);
    EXPECT_TRUE(seen);
}

// A short question gives a narrow box: it is made wide enough for its caption in the title bar.
TEST_F(DialogFramesTest, AMessageBoxIsAtLeastAsWideAsItsCaption)
{
    int width = 0;
    QString caption;
    AnswerNextDialog([&](QDialog* dialog) {
        // Laid out first, so the width read is the one the box takes for its caption and text.
        dialog->adjustSize();
        width = dialog->width();
        caption = dialog->windowTitle();
        dialog->reject();
    });
    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = u"Подтверждение"_s;
    question.text = u"Да?"_s;
    question.buttons = MessageButton::Yes | MessageButton::No;
    ShowMessage(question);
    ASSERT_EQ(caption, u"Подтверждение"_s);
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(caption) + 80);
}

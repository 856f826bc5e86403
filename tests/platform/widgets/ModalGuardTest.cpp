/*
 * Checks that a modal window nobody announced fails the running test at once, with a failure that
 * names its caption, its class and its text, instead of waiting for a time-out. The two helpers
 * open such a window. They leave the answer and the elapsed milliseconds in globals, because the
 * statement given to EXPECT_NONFATAL_FAILURE cannot reach the test's locals. A dialog announced
 * beforehand through AnswerNextDialog is handed to its callback instead, and the count of expected
 * dialogs is back to zero once it is used.
 */
#include "support/ModalGuard.h"
#include "support/AnswerDialog.h"

#include "platform/text/MessageBoxes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// Runs what the statement of a failure check may not reach itself (locals of the test).
qint64 g_elapsed = 0;
MessageButton g_answer = MessageButton::None;

void AskWithoutAnAnswer()
{
    QElapsedTimer clock;
    clock.start();
    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = u"Подтверждение"_s;
    question.text = u"Удалить запись?"_s;
    question.buttons = MessageButton::Yes | MessageButton::No | MessageButton::Cancel;
    question.defaultButton = MessageButton::Yes;
    // ShowMessage returns only once the guard closes the box. Yes is the default button, so the
    // later check that the answer is not Yes shows that the guard did not simply accept the box.
    g_answer = ShowMessage(question);
    g_elapsed = clock.elapsed();
}

void ShowADialogNobodyAnswers()
{
    QElapsedTimer clock;
    clock.start();
    QDialog dialog;
    dialog.setWindowTitle(u"Доначисление"_s);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(u"Лесопользователь:"_s, &dialog));
    // exec would block for as long as nobody answers, so g_elapsed stays under 2000 only if the
    // guard closes the dialog almost at once.
    dialog.exec();
    g_elapsed = clock.elapsed();
}

} // namespace

TEST(ModalGuard, AMessageBoxNobodyExpectedFailsTheTestAtOnceNamingIt)
{
    EXPECT_NONFATAL_FAILURE(AskWithoutAnAnswer(), "«Подтверждение» (QMessageBox): Удалить запись?");
    EXPECT_LT(g_elapsed, 2000) << "the box was closed at once, not at a time-out";
    EXPECT_NE(g_answer, MessageButton::Yes) << "a box closed by the guard never says yes";
}

TEST(ModalGuard, ADialogNobodyExpectedFailsTheTestAtOnceNamingItsTexts)
{
    EXPECT_NONFATAL_FAILURE(ShowADialogNobodyAnswers(), "«Доначисление» (QDialog): Лесопользователь:");
    EXPECT_LT(g_elapsed, 2000);
}

TEST(ModalGuard, AnAnnouncedDialogIsLeftToItsAnswer)
{
    bool answered = false;
    // The callback is used up by the next modal dialog, and this test expects ExpectedModalDialogs
    // to be back at 0 afterwards.
    AnswerNextDialog([&answered](QDialog* dialog) {
        answered = true;
        dialog->accept();
    });
    QDialog dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(answered);
    EXPECT_EQ(ExpectedModalDialogs(), 0);
    // A dialog shown without waiting for an answer is no concern of the guard.
    QDialog modeless;
    // show() starts no modal loop, so no failure is expected from it.
    modeless.show();
    modeless.hide();
}

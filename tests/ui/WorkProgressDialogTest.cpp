// The progress window of long work: nothing for quick work, a small window once the work has
// taken half a second, and the watcher gone with it.
#include "ui/WorkProgressDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest/QTest>
#include <QThread>

#include <functional>
#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

TEST(WorkProgressDialog, ShowsOnlyOnceTheWorkTakesHalfASecond)
{
    {
        WorkProgressDialog progress(nullptr, u"Открытие документа..."_s);
        ReportProgress(1, 10);
        ReportProgress(9, 10);
        EXPECT_EQ(progress.Dialog(), nullptr) << "quick work shows no window";

        QThread::msleep(WorkProgressDialog::ShowAfterMs + 100);
        ReportProgress(5, 10);
        QProgressDialog* dialog = progress.Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->labelText(), u"Открытие документа..."_s);
        EXPECT_EQ(dialog->value() * 2, dialog->maximum());
        ReportProgress(20, 10); // beyond the end stays at the end
        EXPECT_EQ(dialog->value(), dialog->maximum());
        ReportProgress(3, 0); // no total known
        EXPECT_EQ(dialog->value(), 0);
    }
    // The scope is over: reports reach nobody, and no window is left.
    ReportProgress(1, 2);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible() && qobject_cast<QProgressDialog*>(widget)) << "a progress window is left";
}

TEST(WorkProgressDialog, AnInnerScopeHandsTheReportsBackToTheOuterOne)
{
    std::vector<qint64> outer;
    ProgressWatch watch([&](qint64 done, qint64) { outer.push_back(done); });
    ReportProgress(1, 3);
    {
        WorkProgressDialog progress(nullptr, u"Сохранение документа..."_s);
        ReportProgress(2, 3);
    }
    ReportProgress(3, 3);
    EXPECT_EQ(outer, (std::vector<qint64>{1, 3}));
}

// Work that offers "Отмена" (making a report's pages) stops at its next report once the user
// presses the button or Esc; work that does not offer it has no button and runs to its end.
// The progress window at the first report, for the length of a test.
struct ShownAtOnce
{
    ShownAtOnce() { WorkProgressDialog::SetShowAfterMsForTesting(0); }
    ~ShownAtOnce() { WorkProgressDialog::SetShowAfterMsForTesting(-1); }
};

TEST(WorkProgressDialog, AnOfferedCancelStopsTheWorkAtItsNextReport)
{
    const ShownAtOnce shown;
    struct Case
    {
        const char* how;
        std::function<void(QProgressDialog*)> stop;
    };
    const Case cases[] = {
        {"the button", [](QProgressDialog* dialog) { dialog->findChild<QPushButton*>()->click(); }},
        {"Esc", [](QProgressDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        int reached = 0;
        bool canceled = false;
        try {
            const WorkProgressDialog progress(nullptr, u"Подготовка отчета ..."_s,
                                              WorkProgressDialog::Cancel::Offered);
            ReportProgress(1, 10);
            ++reached;
            QProgressDialog* dialog = progress.Dialog();
            ASSERT_NE(dialog, nullptr) << c.how;
            EXPECT_TRUE(dialog->isModal()) << "the rest of the program waits while the user may click";
            auto* button = dialog->findChild<QPushButton*>();
            ASSERT_NE(button, nullptr) << c.how;
            EXPECT_EQ(button->text(), u"Отмена"_s);
            c.stop(dialog);
            ReportProgress(2, 10);
            ++reached;
            ReportProgress(3, 10);
            ++reached;
        } catch (const WorkCanceled&) {
            canceled = true;
        }
        EXPECT_TRUE(canceled) << c.how;
        EXPECT_EQ(reached, 1) << c.how;
    }

    // Not offered: no button, and Esc does not stop the work.
    int reached = 0;
    EXPECT_NO_THROW({
        const WorkProgressDialog progress(nullptr, u"Сохранение документа..."_s);
        ReportProgress(1, 10);
        ASSERT_NE(progress.Dialog(), nullptr);
        EXPECT_EQ(progress.Dialog()->findChild<QPushButton*>(), nullptr);
        QTest::keyClick(progress.Dialog(), Qt::Key_Escape);
        ReportProgress(2, 10);
        ReportProgress(10, 10);
        reached = 3;
    });
    EXPECT_EQ(reached, 3);
}

} // namespace

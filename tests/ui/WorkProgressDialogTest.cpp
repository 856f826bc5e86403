// The progress window of long work: nothing for quick work, a small window once the work has
// taken half a second, and the watcher gone with it.
#include "ui/WorkProgressDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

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

} // namespace

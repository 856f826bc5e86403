#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "support/ModalGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace stumpex::test {

// Modal flows are tested by answering the next dialog that opens: `answer` runs on it as soon as it
// is the active modal window. A dialog still open a few seconds after its answer is a failure and is
// cancelled, so that a wrong answer fails the test instead of hanging it. The dialog is announced to
// the runner's guard, which fails the test at once on any modal dialog nobody announced.
inline void AnswerNextDialog(std::function<void(QDialog*)> answer)
{
    ExpectModalDialog();
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, answer = std::move(answer)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*ticks > 1000) {
                ADD_FAILURE() << "no dialog opened";
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        QPointer<QDialog> guard(dialog);
        answer(dialog);
        if (guard && guard->isVisible()) {
            QTimer::singleShot(3000, guard, [guard] {
                if (guard && guard->isVisible()) {
                    ADD_FAILURE() << "the dialog was left open";
                    guard->reject();
                }
            });
        }
    });
    timer->start();
}

} // namespace stumpex::test

#pragma once

#include <QString>

class QWidget;

namespace stumpex::test {

// The runner of the window tests watches every modal dialog that opens. A test announces each one
// it means to answer (AnswerNextDialog does so); any other modal dialog fails the running test at
// once, naming its caption and its text, and is closed, so that a test which meets a dialog it
// did not expect fails in a moment instead of waiting for the runner's time-out.

// One more modal dialog is expected by the running test.
void ExpectModalDialog();
// The expected dialogs not yet opened; each test starts with none.
int ExpectedModalDialogs();

// What a failure says about a dialog: its caption and the texts it shows.
QString DescribeDialog(const QWidget* dialog);

// Installed once by the runner of the window tests, after the application is made.
void InstallModalGuard();

} // namespace stumpex::test

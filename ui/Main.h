#pragma once

#include <QMainWindow>

namespace stumpex {

// The main window of the program: the cuts of the open document above, the species lines of
// the current cut below.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
};

extern TFormMain* FormMain;

} // namespace stumpex

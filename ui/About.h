#pragma once

#include <QDialog>
#include <QString>

namespace stumpex {

// The about box: the program's name, version and purpose, and where to write to.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

// Shows the about box modally.
void ShowAboutBox(QWidget* parent = nullptr);

// The version the program was built with, as four numbers ("1.0.0.0"); "Version: NOT RECOGNIZED"
// when the build gave none that reads as a version.
QString GetExeVersion();

// A version text "a.b.c.d" as four numbers of 0 to 65535; missing trailing numbers count as 0
// ("2.1" gives "2.1.0.0"). Anything else gives "Version: NOT RECOGNIZED".
QString FormatExeVersion(const QString& version);

} // namespace stumpex

#pragma once

#include <QDialog>

class QComboBox;

namespace stumpex {

class TStxOptions;

// The dialog "Параметры": which of the rate tables listed in the settings file the timber cost
// dialog reads its rates from.
class TFormOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TFormOptions(QWidget* parent = nullptr);

    // Lists the display names of the rate tables in file order and selects the chosen one (letter
    // case ignored); nothing is selected when the choice names no table.
    void SetValue(const TStxOptions& AOptions);
    // Stores the selected display name as the choice; nothing selected gives the empty choice.
    void GetValue(TStxOptions& AOptions) const;

private:
    QComboBox* TaxesBox;
};

// The command "Параметры ...": shows the dialog on the options and, when it is confirmed, takes the
// new choice and writes it into the settings file at once. Answers whether it was confirmed.
// Throws Error when the settings file can't be written (the choice in memory has changed by then).
bool ShowOptions(TStxOptions& AOptions, const QString& AIniFile);

} // namespace stumpex

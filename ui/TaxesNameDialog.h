#pragma once

#include "config/StxOptions.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace stumpex {

// "Название таблицы такс": the name an added rate table is listed under, as the tables shipped
// with the program are ("Таксы 2025"). A name the settings file could not keep, or one another
// table already has, is refused in the dialog's status line and the dialog stays open.
class TFormTaxesName : public QDialog
{
    Q_OBJECT

public:
    TFormTaxesName(const TStxOptions& AOptions, const QString& AFileName, QWidget* parent = nullptr);

    QString Name() const;
    void accept() override;

    QLineEdit* NameEdit = nullptr;
    QLabel* StatusL = nullptr;

private:
    const TStxOptions& FOptions;
    QString FFileName;
};

// Asks for the name of the table file AFileName; empty when the user cancelled.
QString AskTaxesName(const TStxOptions& AOptions, const QString& AFileName, QWidget* parent);

} // namespace stumpex

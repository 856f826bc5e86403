#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace stumpex {

// Asks for one text: a new or changed entry of a name list of the cut dialog.
class TFormSimpleProperty : public QDialog
{
    Q_OBJECT

public:
    explicit TFormSimpleProperty(QWidget* parent = nullptr);

    // Type 0 asks for a new entry (caption "Добавить"), any other type for a changed one ("Свойства").
    void Setvalue(int AType, const QString& AValue);
    // The text exactly as typed: not trimmed, possibly empty.
    void GetValue(QString& AValue) const;
    // The box takes what the field the entry goes to can store: at most maxLength characters
    // (0: no limit), only characters of Windows-1251. Set before Setvalue.
    void SetMaxLength(int maxLength);

private:
    QLineEdit* ValueEdit;
    QLabel* EntryStatusL;
};

// Shows the dialog with the proposed value; on OK replaces the value by the text entered and answers
// true, otherwise leaves it as it was and answers false. maxLength as in SetMaxLength.
bool ShowSimpleProperty(int AType, QString& AValue, QWidget* parent = nullptr, int maxLength = 0);

} // namespace stumpex

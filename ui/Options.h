#pragma once

#include "config/StxOptions.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QPushButton;

namespace stumpex {

// The dialog "Параметры": which rate table the timber cost dialog reads its rates from. It lists
// the tables the settings file names and every other table found in the user's and the program's
// rate table folders (see ListTaxesTables); a listed table whose file no folder holds is shown
// greyed with "(файл не найден)". "Добавить таблицу такс ..." takes a new table in: the file is
// checked whole, copied into the user's rate table folder and chosen.
class TFormOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TFormOptions(QWidget* parent = nullptr);

    // Lists the tables and selects the chosen one (letter case ignored); nothing is selected when
    // the choice names no table.
    void SetValue(const TStxOptions& AOptions);
    // Stores the selected table's name as the choice (nothing selected gives the empty choice) and
    // the list of named tables, with those added meanwhile.
    void GetValue(TStxOptions& AOptions) const;

    // "Добавить таблицу такс ...": asks for a file, checks it (a faulty one is refused with each
    // fault and its line), asks before it replaces or hides a table of the same name, asks for the
    // name it is listed under (one the settings give it already is kept), copies it into the
    // user's rate table folder, writes its name into the settings file and selects it. Needs the
    // global path finder.
    void AddTaxesTable();
    // What "Отмена" takes back: a table added over another of the same file name (the user's copy,
    // or one it is read instead of) would change the rates of a table already chosen. The file
    // goes back to what it was; a table added under a new name stays listed, as it is named in
    // the settings file already.
    void TakeBackReplacements();

    // The settings file an added table's name is written into (by default the path finder's).
    void SetIniFile(const QString& AIniFile) { FIniFile = AIniFile; }

    // The settings' list of named tables, with those named while the dialog was open.
    const QStringList& TaxesList() const { return FOptions.TaxesList(); }

    QComboBox* TaxesBox = nullptr;
    QPushButton* AddTaxesBtn = nullptr;

private:
    void FillTaxes(const QString& selected);

    // The settings' list the dialog was loaded with; added tables are listed beside it.
    TStxOptions FOptions;
    QString FIniFile;
    // Files an addition replaced or put in front of another, with what they held before (none:
    // there was no such file), in the order they were written.
    std::vector<std::pair<QString, std::optional<QByteArray>>> FReplaced;
};

// The command "Параметры ...": shows the dialog on the options and, when it is confirmed, takes the
// new choice and writes it into the settings file at once. Answers whether it was confirmed.
// Throws Error when the settings file can't be written (the choice in memory has changed by then).
bool ShowOptions(TStxOptions& AOptions, const QString& AIniFile);

} // namespace stumpex

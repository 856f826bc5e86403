#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace stumpex {

class DocumentHistory;
class TDMCuts;
class TFormItemProperty;
class TFormMain;

// The main window's commands that go through the cut dialog.
//
// Inserting starts from the template of the settings file, dated today, on the dialog's first
// page; editing starts from the current cut, on the page the dialog showed last. Only OK stores
// anything: the cut goes into the document and, with "Использовать как шаблон" ticked, becomes
// the template (the box is unticked afterwards). Both answer whether the document changed. With a
// history, the change is recorded as a step that can be undone.
bool InsertCutCommand(TFormItemProperty& ADialog, TDMCuts& ACuts, const QString& AIniFile,
                      DocumentHistory* AHistory = nullptr);
bool EditCutCommand(TFormItemProperty& ADialog, TDMCuts& ACuts, const QString& AIniFile,
                    DocumentHistory* AHistory = nullptr);

// The cut dialog, made when a command first needs it and kept for the next ones: the main window
// shows without waiting for a dialog of three pages that the user may not open at all. While it
// exists, FormItemProperty names it.
class CutDialogOnDemand
{
public:
    explicit CutDialogOnDemand(QWidget* parent);
    ~CutDialogOnDemand();
    CutDialogOnDemand(const CutDialogOnDemand&) = delete;
    CutDialogOnDemand& operator=(const CutDialogOnDemand&) = delete;

    TFormItemProperty& Dialog();
    bool Made() const { return FDialog != nullptr; }

private:
    QWidget* FParent;
    std::unique_ptr<TFormItemProperty> FDialog;
};

// Hooks both commands into the main window ("Лесосека ...", "Свойства лесосеки ..." and a double
// click on the list of cuts): they use the open document (DMCuts) and the settings file of the
// path finder, and refresh the window afterwards.
void WireCutCommands(TFormMain& AForm, CutDialogOnDemand& ADialog);

// The program is ending from outside: a cut being typed in the open cut dialog that OK would store
// goes into the document as OK would put it (see TFormItemProperty::ConfirmForEnd), so that the
// copy written for recovery keeps it. Whether one did.
bool KeepOpenCutOnEnd();

// After a cut was stored: says in the window's status bar when the filter of the list of cuts
// hides it (the commands then act on the row the list shows, never on the hidden cut), and clears
// the status bar otherwise.
void TellIfFilterHidesTheCut(TFormMain& AForm);

} // namespace stumpex

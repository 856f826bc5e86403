#include "ui/CutCommands.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/CutRows.h"
#include "model/Cut.h"
#include "ui/DocumentHistory.h"
#include "ui/ItemProperty.h"
#include "ui/Main.h"

#include "platform/table/DataSource.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QStatusBar>

namespace stumpex {

namespace {

// The template is written after the cut is stored: a template that can't be written must not
// cost the user the cut. The box is unticked before writing, so a failure does not repeat.
void SaveTemplateIfAsked(TFormItemProperty& ADialog, const TCut& ACut, const QString& AIniFile)
{
    if (!ADialog.SaveDefaultBox->isChecked())
        return;
    ADialog.SaveDefaultBox->setChecked(false);
    ACut.SaveToFile(AIniFile);
}

} // namespace

bool InsertCutCommand(TFormItemProperty& ADialog, TDMCuts& ACuts, const QString& AIniFile, DocumentHistory* AHistory)
{
    TCut cut;
    cut.LoadFromFile(AIniFile);
    cut.SetCalcDate(QDate::currentDate());
    ADialog.SetFirstPageActive();
    ADialog.SetValues(cut);
    if (ADialog.exec() != QDialog::Accepted)
        return false;
    ADialog.GetValues(cut);
    ACuts.AddCut(cut);
    if (AHistory) {
        TCutRows added;
        added.TakeCurrent(ACuts);
        const QString step = DocumentHistory::InsertName(added);
        AHistory->Record(step, TCutRows(), std::move(added));
    }
    SaveTemplateIfAsked(ADialog, cut, AIniFile);
    return true;
}

bool EditCutCommand(TFormItemProperty& ADialog, TDMCuts& ACuts, const QString& AIniFile, DocumentHistory* AHistory)
{
    TCut cut;
    if (!ACuts.GetCut(cut))
        return false;
    ADialog.SetValues(cut);
    if (ADialog.exec() != QDialog::Accepted)
        return false;
    ADialog.GetValues(cut);
    // The cut as it stands before the change, with its lines: what undo puts back.
    TCutRows before;
    if (AHistory)
        before.TakeCurrent(ACuts);
    ACuts.EditCut(cut);
    if (AHistory) {
        TCutRows after;
        after.TakeCurrent(ACuts);
        const QString step = DocumentHistory::EditName(after);
        AHistory->Record(step, std::move(before), std::move(after));
    }
    SaveTemplateIfAsked(ADialog, cut, AIniFile);
    return true;
}

CutDialogOnDemand::CutDialogOnDemand(QWidget* parent) : FParent(parent) {}

CutDialogOnDemand::~CutDialogOnDemand()
{
    if (FormItemProperty == FDialog.get())
        FormItemProperty = nullptr;
}

TFormItemProperty& CutDialogOnDemand::Dialog()
{
    if (!FDialog) {
        FDialog = std::make_unique<TFormItemProperty>(FParent);
        FormItemProperty = FDialog.get();
        // What making the dialog posted (its lines' columns fitted to their titles, the layouts
        // that follow) is taken in before it first shows, as when the dialog was made at start
        // and the event loop ran before the first command: it opens at the same size.
        QCoreApplication::sendPostedEvents();
    }
    return *FDialog;
}

void WireCutCommands(TFormMain& AForm, CutDialogOnDemand& ADialog)
{
    AForm.InsertCutHandler = [&AForm, &ADialog] {
        const bool stored = InsertCutCommand(ADialog.Dialog(), *DMCuts, PathFinder->IniFile(), &AForm.History());
        AForm.UpdateView();
        if (stored)
            TellIfFilterHidesTheCut(AForm);
    };
    AForm.EditCutHandler = [&AForm, &ADialog] {
        // Only a cut the upper grid shows is edited; a filter may have taken every row away.
        if (!AForm.HasShownCut())
            return;
        const bool stored = EditCutCommand(ADialog.Dialog(), *DMCuts, PathFinder->IniFile(), &AForm.History());
        AForm.UpdateView();
        if (stored)
            TellIfFilterHidesTheCut(AForm);
    };
}

bool KeepOpenCutOnEnd()
{
    return FormItemProperty != nullptr && FormItemProperty->ConfirmForEnd();
}

void TellIfFilterHidesTheCut(TFormMain& AForm)
{
    AForm.TellIfFilterHidesCurrentCut();
    // A cut stored where the order of the list puts it is brought into view.
    AForm.MasterGrid->ScrollToCurrent();
}

} // namespace stumpex

// "Отменить" and "Вернуть" in the main window: the document's steps, their names in the menu and
// the keys.
#include "ui/Main.h"

#include "ui/DocumentHistory.h"
#include "ui/DocumentRecovery.h"
#include "data/CutItems.h"

#include <QAction>
#include <QKeySequence>
#include <QTextDocument>

namespace stumpex {

namespace {

// A step's name may carry what the user typed (a cut's number): in a menu an "&" of it is shown as
// it is, and a tool tip shows it as plain text, never as markup.
QString MenuText(const QString& ACommand, const QString& AStep)
{
    const QString command = QStringLiteral("&") + ACommand;
    return AStep.isEmpty() ? command : QStringLiteral("%1: %2").arg(command, QString(AStep).replace(u'&', QStringLiteral("&&")));
}

QString ToolTip(const QString& ACommand, const QString& AStep)
{
    const QString text = AStep.isEmpty() ? ACommand : QStringLiteral("%1: %2").arg(ACommand, AStep);
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace

void TFormMain::CreateHistory()
{
    FHistory = new DocumentHistory(*DMCuts, this);
    EditUndo = new QAction(QStringLiteral("&Отменить"), this);
    EditUndo->setObjectName(QStringLiteral("EditUndo"));
    EditUndo->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Z));
    EditRedo = new QAction(QStringLiteral("&Вернуть"), this);
    EditRedo->setObjectName(QStringLiteral("EditRedo"));
    EditRedo->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::Key_Y),
                            QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z)});
    connect(EditUndo, &QAction::triggered, this, [this] { RunCommand([this] { StepBack(true); }); });
    connect(EditRedo, &QAction::triggered, this, [this] { RunCommand([this] { StepBack(false); }); });
    connect(FHistory, &DocumentHistory::StepsChanged, this, &TFormMain::UpdateHistoryView);
    UpdateHistoryView();
}

void TFormMain::StepBack(bool AUndo)
{
    if (!DMCuts->Opened())
        return;
    if (AUndo)
        FHistory->Undo();
    else
        FHistory->Redo();
    // Back where the document was last saved: no recovery copy of a state no longer shown is kept.
    if (FHistory->IsClean() && FRecovery)
        FRecovery->Discard();
    UpdateView();
}

void TFormMain::UpdateHistoryView()
{
    const bool opened = DMCuts->Opened();
    const QString undo = opened ? FHistory->UndoName() : QString();
    const QString redo = opened ? FHistory->RedoName() : QString();
    EditUndo->setText(MenuText(QStringLiteral("Отменить"), undo));
    EditUndo->setToolTip(ToolTip(QStringLiteral("Отменить"), undo));
    EditUndo->setEnabled(opened && FHistory->CanUndo());
    EditRedo->setText(MenuText(QStringLiteral("Вернуть"), redo));
    EditRedo->setToolTip(ToolTip(QStringLiteral("Вернуть"), redo));
    EditRedo->setEnabled(opened && FHistory->CanRedo());
}

} // namespace stumpex

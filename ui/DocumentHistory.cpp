/*
 * Keeps the open document's undo history on a QUndoStack whose commands each hold the changed cut
 * rows before and after, swapped back and forth through TDMCuts::ReplaceCuts. Record pushes a step
 * the caller has already applied; Undo and Redo move along the stack and then set the document's
 * changed flag from whether the stack stands at its clean point. Saved, NoCleanPoint and Clear
 * move or drop that clean point and announce it through StepsChanged, which the stack's own index
 * and clean signals also raise. The name helpers build the menu text, adding the cut's number only
 * when a single cut is involved.
 */
#include "ui/DocumentHistory.h"

#include "data/CutItems.h"
#include "data/CutRows.h"
#include "platform/text/NumberFormat.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace stumpex {

namespace {

// One step: the cuts it changed as they were (Before) and as they are (After). Undo takes the
// After cuts away and puts the Before ones back; redo the other way round. The step is recorded
// once done, so the first redo, which QUndoStack runs at once, has nothing to do.
class CutStep : public QUndoCommand
{
public:
    CutStep(TDMCuts& ADocument, const QString& AName, TCutRows ABefore, TCutRows AAfter)
        : QUndoCommand(AName), FDocument(ADocument), FBefore(std::move(ABefore)), FAfter(std::move(AAfter))
    {
    }

    void undo() override { FDocument.ReplaceCuts(FAfter, FBefore); }
    void redo() override
    {
        // QUndoStack::push calls redo at once; FDone starts true so that this first call only
        // clears the flag and leaves the rows the caller already changed, while every later redo
        // replays Before to After.
        if (FDone) {
            FDone = false;
            return;
        }
        FDocument.ReplaceCuts(FBefore, FAfter);
    }

private:
    TDMCuts& FDocument;
    TCutRows FBefore;
    TCutRows FAfter;
    bool FDone = true;
};

QString Numbered(const QString& AWhat, const TCutRows& ACuts)
{
    // Only a single cut gets its number: with several cuts, or one whose number is blank after
    // trimming, the plain name is used; one cut numbered 7 gives "удаление лесосеки № 7".
    const QString number = ACuts.Count() == 1 ? ACuts.CutNumber(0).trimmed() : QString();
    return number.isEmpty() ? AWhat : QStringLiteral("%1 № %2").arg(AWhat, number);
}

} // namespace

DocumentHistory::DocumentHistory(TDMCuts& ADocument, QObject* AParent)
    : QObject(AParent), FDocument(ADocument), FStack(new QUndoStack(this))
{
    // Both signals go to the menus, so a push, an undo, a redo or a move of the clean point
    // refreshes their names and enabled state.
    connect(FStack, &QUndoStack::indexChanged, this, &DocumentHistory::StepsChanged);
    connect(FStack, &QUndoStack::cleanChanged, this, &DocumentHistory::StepsChanged);
}

DocumentHistory::~DocumentHistory() = default;

void DocumentHistory::Record(const QString& AName, TCutRows ABefore, TCutRows AAfter)
{
    FStack->push(new CutStep(FDocument, AName, std::move(ABefore), std::move(AAfter)));
}

void DocumentHistory::Undo()
{
    if (!FStack->canUndo())
        return;
    FStack->undo();
    // The changed flag is derived from the clean point rather than flipped: undoing back to the
    // saved state clears it, and after NoCleanPoint isClean is false at every index, so the
    // document stays changed.
    FDocument.SetChanged(!FStack->isClean());
}

void DocumentHistory::Redo()
{
    if (!FStack->canRedo())
        return;
    FStack->redo();
    FDocument.SetChanged(!FStack->isClean());
}

bool DocumentHistory::CanUndo() const
{
    return FStack->canUndo();
}

bool DocumentHistory::CanRedo() const
{
    return FStack->canRedo();
}

QString DocumentHistory::UndoName() const
{
    return FStack->canUndo() ? FStack->undoText() : QString();
}

QString DocumentHistory::RedoName() const
{
    return FStack->canRedo() ? FStack->redoText() : QString();
}

int DocumentHistory::Count() const
{
    return FStack->count();
}

void DocumentHistory::Clear()
{
    FStack->clear();
    // StepsChanged is emitted here in any case, whether or not the stack reported a change of its
    // own.
    emit StepsChanged();
}

void DocumentHistory::Saved()
{
    // setClean marks the current index, so undoing or redoing away from it later makes the
    // document changed again.
    FStack->setClean();
    emit StepsChanged();
}

void DocumentHistory::NoCleanPoint()
{
    FStack->resetClean();
    emit StepsChanged();
}

bool DocumentHistory::IsClean() const
{
    return FStack->isClean();
}

QString DocumentHistory::InsertName(const TCutRows& ACut)
{
    return Numbered(QStringLiteral("добавление лесосеки"), ACut);
}

QString DocumentHistory::EditName(const TCutRows& ACut)
{
    return Numbered(QStringLiteral("изменение лесосеки"), ACut);
}

QString DocumentHistory::DeleteName(const TCutRows& ACuts)
{
    if (ACuts.Count() == 1)
        return Numbered(QStringLiteral("удаление лесосеки"), ACuts);
    // Several cuts are counted through CountOf with its three word forms, giving texts such as
    // "удаление 3 лесосек".
    return QStringLiteral("удаление %1").arg(CountOf(ACuts.Count(), "лесосеки", "лесосек", "лесосек"));
}

} // namespace stumpex

#pragma once

#include <QObject>
#include <QString>

class QUndoStack;

namespace stumpex {

class TCutRows;
class TDMCuts;

// The steps of the open document, for "Отменить" and "Вернуть". Each step keeps the cuts it
// changed, as they were before and as they are after, with their lines, and nothing else; undo
// and redo put exactly those rows back. The state last saved is the clean point: undoing or
// redoing back to it leaves the document without unsaved changes, and leaving it makes the
// document changed again.
class DocumentHistory : public QObject
{
    Q_OBJECT

public:
    DocumentHistory(TDMCuts& ADocument, QObject* AParent);
    ~DocumentHistory() override;

    // The step just done to the document, named as the menu shows it ("удаление 3 лесосек").
    void Record(const QString& AName, TCutRows ABefore, TCutRows AAfter);
    // Undoes or redoes one step; nothing when there is none. The document's changed state follows
    // the clean point.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // The names of the steps that Undo and Redo would take; empty when there is none.
    QString UndoName() const;
    QString RedoName() const;
    int Count() const;

    // A new document, one opened, one closed: nothing to undo.
    void Clear();
    // The document was saved: its state now is the clean point.
    void Saved();
    // The document holds changes no file holds (a recovery copy taken over): no state is clean.
    void NoCleanPoint();
    bool IsClean() const;

    // Names of the steps, for the menus.
    static QString InsertName(const TCutRows& ACut);
    static QString EditName(const TCutRows& ACut);
    static QString DeleteName(const TCutRows& ACuts);

signals:
    // The steps or their names changed: the menus follow.
    void StepsChanged();

private:
    TDMCuts& FDocument;
    QUndoStack* FStack;
};

} // namespace stumpex

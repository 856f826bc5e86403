#pragma once

#include "data/RecoveryStore.h"

#include <QDateTime>
#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace stumpex {

// The recovery copies left behind by programs that ended without saving, all in one window: each
// with its document, the time it was written, its size and how the program ended. "Восстановить"
// opens the chosen copy, "Удалить" deletes the chosen copies once the user confirms it, "Позже"
// (or Esc) keeps every copy for the next start. Arrows choose, Enter restores, Delete deletes.
class RecoveryWindow : public QDialog
{
    Q_OBJECT

public:
    RecoveryWindow(QWidget* AParent, std::vector<RecoveryCopy> ACopies, const QDateTime& ANow);

    // The copy to restore once the window was closed with "Восстановить".
    const RecoveryCopy* Chosen() const;
    // The copies still listed (those not deleted).
    const std::vector<RecoveryCopy>& Copies() const { return FCopies; }

    // The question above the list: for one copy a sentence about it, for several what to do.
    static QString QuestionText(const std::vector<RecoveryCopy>& ACopies, const QDateTime& ANow);
    // How the program that left the copy ended, as the list shows it.
    static QString EndText(const RecoveryCopy& ACopy);
    // "512 байт", "12,3 КБ", "1,5 МБ".
    static QString SizeText(qint64 ABytes);

    QLabel* Question = nullptr;
    QTableWidget* List = nullptr;
    QPushButton* RestoreButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* LaterButton = nullptr;

protected:
    // Delete in the list deletes the chosen copies.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Fill();
    void UpdateButtons();
    void Restore();
    void DeleteChosen();

    std::vector<RecoveryCopy> FCopies;
    QDateTime FNow;
    int FChosen = -1;
};

} // namespace stumpex

#pragma once

#include "model/Cut.h"

#include <QDialog>
#include <QSize>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace stumpex {

class DataGrid;
class DatePicker;
class EntryStatus;
class LookupList;
class NumericEdit;
class TStringTable;

// The cut dialog: one cut on three pages (where and by whom, the characteristics that adjust
// the rates, the species lines and a note). The main window loads a cut with SetValues, shows
// the dialog and reads it back with GetValues. The species lines are edited in the scratch lines
// module (DMSpices); the three name lists of the catalogs module are grown from here.
//
// One instance lives for the whole run: it keeps its page and its template box between showings.
class TFormItemProperty : public QDialog
{
    Q_OBJECT

public:
    // Needs DMForestry and DMSpices.
    explicit TFormItemProperty(QWidget* parent = nullptr);
    ~TFormItemProperty() override;

    void SetValues(const TCut& Value);
    // Writes the controls into the cut; its species lines are replaced only when a line was
    // added, edited or deleted since SetValues.
    void GetValues(TCut& Value);
    void SetFirstPageActive();

    // True when the three location boxes all hold a key.
    bool LocationChosen() const;
    // The program is ending from outside (a logout, a shutdown): a cut changed here that OK would
    // store (its place chosen, its charges within what a sum holds) is confirmed, so that the copy
    // kept for recovery holds what was typed; the template is left as it was. Whether it was.
    bool ConfirmForEnd();

    QTabWidget* PCSpices;
    QCheckBox* SaveDefaultBox;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    // Names which location boxes are still empty after an OK that could not close the dialog.
    QLabel* LocationMissingL;
    // Says what was done with an entry the boxes could not take as it was typed.
    QLabel* EntryStatusL;

    // Page "Лесосека".
    QComboBox* CustomerEditBox;
    QToolButton* AddCustomerBtn;
    QToolButton* EditCustomerBtn;
    QToolButton* DeleteCustomerBtn;
    LookupList* GPLHOEdit;
    LookupList* ForestryEdit;
    LookupList* SubForestryEdit;
    QLineEdit* CompartmentEdit;
    QLineEdit* StandEdit;
    QLineEdit* CutEdit;
    QLineEdit* TicketNumberEdit;
    DatePicker* TicketDateEdit;
    NumericEdit* YearEdit;
    QComboBox* PositionBox;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QComboBox* PersonBox;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    DatePicker* CalcDateBox;

    // Page "Параметры".
    LookupList* CutKindEdit;
    LookupList* ForestCategoryEdit;
    LookupList* ForestTypeEdit;
    LookupList* MainSpicesEdit;
    NumericEdit* AgeEdit;
    NumericEdit* TaxesRankEdit;
    QPushButton* TaxesRankCheckBtn;
    QLabel* RankCheckedL;
    QCheckBox* PollutedEdit;
    QCheckBox* HardAccessedEdit;
    QCheckBox* BuildingEdit;
    NumericEdit* DiscountEdit;
    NumericEdit* UserCoefficientEdit;
    DatePicker* InspectionDateEdit;

    // Page "Расчет".
    DataGrid* SpicesGrid;
    QPushButton* SpicesAddBtn;
    QPushButton* SpicesEditBtn;
    QPushButton* SpicesDeleteBtn;
    QPlainTextEdit* NoteEdit;

    // Each showing fits the dialog into the screen it opens on, frame and title bar included.
    void setVisible(bool visible) override;

public slots:
    // Closes only when the location is complete; otherwise marks what is missing.
    void accept() override;
    // Asks before discarding changes: of the species lines or of any box since SetValues.
    void reject() override;

    // Whether anything in the dialog differs from what SetValues put in.
    bool Modified() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The charges of the species lines, summed, are within what a sum holds.
    bool LinesFit() const;
    // Layout of the three pages (ItemPropertyPages.cpp).
    void CreateControls();
    QWidget* CreateCutPage();
    QWidget* CreateParametersPage();
    QWidget* CreateSpicesPage();
    QToolButton* NameListButton(const char* name, int tag, const QString& hint);

    void ReadCut(TCut& Value) const;
    // Everything the dialog holds, as text: compared with what it held after SetValues.
    QStringList ControlsState() const;
    // Goes to the next page (step 1) or the previous one (-1), round.
    void TurnPage(int step);
    // The keyboard goes to the first box of the page shown.
    void FocusFirstField();
    void CheckTaxesRank();
    void UpdateSpicesButtons();
    void ShowLocationMissing();
    // Says which picked place names are longer than a cut stores, and what it will hold of them.
    void ShowLongPlaceNames();
    void OnGPLHOPicked();

    void SpicesAdd();
    void SpicesEdit();
    void SpicesDelete();

    // The name list buttons; the button's Tag names the box and the list.
    void AddCustomerBtnClick();
    void EditCustomerBtnClick();
    void DeleteCustomerBtnClick();
    QComboBox* BoxOfTag(int tag) const;
    static void SortList(QComboBox& box);
    // The box and the name list of the button that was clicked; false when there is none.
    bool NameListOfSender(QComboBox*& box, TStringTable*& list) const;
    // Sorts the box and shows the value in it, chosen.
    static void ShowSorted(QComboBox& box, const QString& value);
    // The characters the field of a name box holds: what a new or changed entry may have.
    static int FieldLengthOf(const QComboBox& box);

    // Runs a handler; an error it raises is shown, and the dialog stays as it is.
    void Guarded(const std::function<void()>& handler);

    TCut FCut;
    EntryStatus* FEntryStatus = nullptr;
    QStringList FLoadedState;
    QSize FShownSize; // as large as it was when last hidden
    bool FChanged = false;
    bool FSpicesChanged = false;
};

// The one cut dialog of the run, made at start-up after the main window.
extern TFormItemProperty* FormItemProperty;

} // namespace stumpex

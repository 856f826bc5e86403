#pragma once

#include "model/CostItem.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace stumpex {

class EntryStatus;
class NumericEdit;

// The timber cost dialog: values the timber of one species from its volumes by assortment and
// the rate of each assortment, typed or fetched from the rate table chosen in the options, and
// shows the commercial volume, the total volume and the cost as the user types. The cost applies
// the coefficient the caller put into the calculation; the caller's explanation of it is shown.
class TFormSpicesCostProperty : public QDialog
{
    Q_OBJECT

public:
    explicit TFormSpicesCostProperty(QWidget* parent = nullptr);

    // Loads a copy of the calculation; the caller's object is never touched by the dialog.
    void SetValues(const TCostItem& Value, const QString& Info, int ASpices, int ATaxesRank);
    // Writes the five volumes and the five rates into the calculation (its coefficient and its
    // presence flag are the caller's). Throws Error when a rate is beyond the range of money.
    void GetValues(TCostItem& Value) const;

    // The cost as last worked out, or nothing while it is beyond the range of money.
    bool CostValid() const { return FCostError.isEmpty(); }

    // The rate table the rates are fetched from: the rate table folder and the file chosen in
    // the options.
    static QString TaxesFileName();
    // What the user is told when the chosen rate table is in none of the folders.
    static QString MissingTaxesMessage();

    NumericEdit* VolumeBigEdit;
    NumericEdit* VolumeMedEdit;
    NumericEdit* VolumeSmlEdit;
    NumericEdit* VolumeTimberEdit;
    NumericEdit* VolumeFireWoodEdit;
    NumericEdit* VolumeCrownEdit;
    NumericEdit* VolumeTotalEdit;
    NumericEdit* TaxesBigEdit;
    NumericEdit* TaxesMedEdit;
    NumericEdit* TaxesSmlEdit;
    NumericEdit* TaxesFireWoodEdit;
    NumericEdit* TaxesCrownEdit;
    NumericEdit* CostEdit;
    QPushButton* GetTaxesBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QLabel* InfoLabel;
    QLabel* LoadTaxesStatusL;
    QLabel* InfoL;
    // Says in the dialog why there is no cost (it is beyond the range of money).
    QLabel* CostErrorL;
    // Says what was done with an entry the boxes could not take as it was typed.
    QLabel* EntryStatusL;

public slots:
    // OK only while the cost can be worked out.
    void accept() override;

private:
    void Recalculate();
    void LoadTaxes();
    void ReadBoxes(TCostItem& Value) const;
    void ShowTaxes(const TTaxes& ATaxes);

    TCostItem FCostItem;
    int FSpices = 0;
    int FTaxesRank = 0;
    bool FEnableCalculate = false;
    TTaxes FTaxes;
    EntryStatus* FEntryStatus = nullptr;
    QString FCostError;
};

} // namespace stumpex

#pragma once

#include "model/Cut.h"
#include "model/SpicesItem.h"
#include "model/TaxesDiscount.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace stumpex {

class EntryStatus;
class LookupList;
class NumericEdit;

// The species line dialog: the species, the volume the permit allowed, the volume harvested and
// the price under the permit, with the over-harvested volume, the average price and the sum to
// pay recalculated as the user types. A timber cost calculation can be attached, changed or
// dropped; when confirmed it supplies the price and the harvested volume.
class TFormSpicesProperty : public QDialog
{
    Q_OBJECT

public:
    // Needs the catalogs module (DMForestry) for the species list.
    explicit TFormSpicesProperty(QWidget* parent = nullptr);

    // Loads a copy of the line; `AInfo` (the cut's characteristics) must outlive the dialog.
    void SetValue(const TSpicesItem& AItem, const TInfo& AInfo);
    // Writes species, volumes, price and the cost calculation into the line.
    void GetValue(TSpicesItem& AItem) const;

    // Why the line can't be accepted (a price, average price or sum to pay beyond the range of
    // money), or nothing.
    const QString& RangeError() const { return FRangeError; }

    LookupList* SpicesBox;
    NumericEdit* VolumeAllowedEdit;
    NumericEdit* VolumeActualEdit;
    NumericEdit* VolumeOverEdit;
    NumericEdit* PriceEdit;
    NumericEdit* AveragePriceEdit;
    NumericEdit* ToPayEdit;
    QPushButton* AddBtn;
    QPushButton* EditBtn;
    QPushButton* DeleteBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QLabel* ErrorL;
    // Says what was done with an entry the boxes could not take as it was typed.
    QLabel* EntryStatusL;

    // The problem of a line whose figures leave the range of money, or nothing. The line's own
    // getters would saturate silently; here it is said.
    static QString LineRangeError(const TSpicesItem& AItem);

public slots:
    void accept() override;

private:
    // Writes the controls into the line; throws Error when the price is beyond money.
    void ReadItem(TSpicesItem& AItem) const;
    void Recalculate();
    double DiscountCoefficient();
    void UpdateCostButtons();
    void EditCost(bool AAdd);
    void DropCost();

    TSpicesItem FItem;
    EntryStatus* FEntryStatus = nullptr;
    std::int32_t FSpices = 0;
    std::int32_t FLoadedSpices = 0; // the line's code, kept when the catalog does not list it
    QString FLoadedName;            // and its name then
    TTaxesDiscount FDiscounter;
    const TInfo* FInfo = nullptr;
    QString FRangeError;
};

// Shows the dialog for the line; on OK writes it back and answers true, otherwise leaves the
// line exactly as it was and answers false.
bool ShowSpicesProperty(TSpicesItem& AItem, const TInfo& AInfo, QWidget* parent = nullptr);

} // namespace stumpex

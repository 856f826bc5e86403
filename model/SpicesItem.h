#pragma once

#include "model/CostItem.h"
#include "platform/values/Money.h"

#include <QString>

#include <cstdint>

namespace stumpex {

// One species line of a cut: the volume the permit allowed, the volume harvested and the
// line's value by the permit, and what follows from them: the over-harvested volume, the
// average price per cubic metre and the additional charge. The line owns its valuation by
// assortments (Cost), which the species line dialog may use to fill in Price and Actual.
//
// Copied with Assign only (the owned valuation copies what it reports); a plain C++ copy is
// deleted for that reason. Moving is allowed so that a cut can keep its lines in a container.
class TSpicesItem
{
public:
    // Volumes are kept within 0 .. the largest double, the price within 0 .. Money::Max().
    TSpicesItem() { Init(); }
    TSpicesItem(const TSpicesItem&) = delete;
    TSpicesItem& operator=(const TSpicesItem&) = delete;
    TSpicesItem(TSpicesItem&&) = default;
    TSpicesItem& operator=(TSpicesItem&&) = default;

    // Actual 0, Allowed 0, ID 0, Price 0, Spices "Сосна", SpicesID 100100; the valuation stays.
    void Init();
    // Actual and Allowed, then the valuation by TCostItem::Assign, then ID, Price, Spices, SpicesID.
    void Assign(const TSpicesItem& Source);

    double Actual() const { return FActual; }
    void SetActual(double value);
    double Allowed() const { return FAllowed; }
    void SetAllowed(double value);

    TCostItem& Cost() { return FCost; }
    const TCostItem& Cost() const { return FCost; }

    std::int32_t ID() const { return FID; }
    void SetID(std::int32_t value) { FID = value; }

    Money Price() const { return FPrice; }
    void SetPrice(Money value);

    const QString& Spices() const { return FSpices; }
    void SetSpices(const QString& value) { FSpices = value; }
    std::int32_t SpicesID() const { return FSpicesID; }
    void SetSpicesID(std::int32_t value) { FSpicesID = value; }

    // Harvested beyond the permit: Actual - Allowed when positive, else 0.
    double Over() const;
    // Price per cubic metre of the allowed volume, or of the harvested one when nothing was
    // allowed, or 0 when there is neither; rounded to money.
    Money PriceAverage() const;
    // PriceAverage x Over, rounded to money.
    Money ToPay() const;

private:
    double FActual = 0.0;
    double FAllowed = 0.0;
    TCostItem FCost;
    std::int32_t FID = 0;
    Money FPrice;
    QString FSpices;
    std::int32_t FSpicesID = 0;
};

} // namespace stumpex

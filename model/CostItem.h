#pragma once

#include "model/Limits.h"
#include "platform/values/Money.h"

namespace stumpex {

// The five assortments every valuation works with, always in this order:
// Big, Med, Sml (together commercial timber), FireWood, Crown.
//
// The has-value rule shared by TTaxes and TVolume: each of the five getters reports the stored
// number while HasValue is true and 0 while it is false. Clearing the flag keeps the numbers,
// so setting it again shows them again. Setters never reject: a value outside the range is
// replaced by the nearer end (NaN counts as below the range).
//
// These objects are copied with Assign only, which copies what the source reports, so hidden
// numbers are never carried over; a plain C++ copy would carry them, hence it is deleted.
// Moving is allowed so that owners can keep them in containers.

// Rates per cubic metre of the five assortments; each within 0 .. Money::Max().
class TTaxes
{
public:
    TTaxes() = default;
    TTaxes(const TTaxes&) = delete;
    TTaxes& operator=(const TTaxes&) = delete;
    TTaxes(TTaxes&&) = default;
    TTaxes& operator=(TTaxes&&) = default;

    Money Big() const { return Reported(FBig); }
    Money Med() const { return Reported(FMed); }
    Money Sml() const { return Reported(FSml); }
    Money FireWood() const { return Reported(FFireWood); }
    Money Crown() const { return Reported(FCrown); }
    bool HasValue() const { return FHasValue; }

    void SetBig(Money value) { FBig = LimitedMoney(value); }
    void SetMed(Money value) { FMed = LimitedMoney(value); }
    void SetSml(Money value) { FSml = LimitedMoney(value); }
    void SetFireWood(Money value) { FFireWood = LimitedMoney(value); }
    void SetCrown(Money value) { FCrown = LimitedMoney(value); }
    void SetHasValue(bool value) { FHasValue = value; }

    // The flag first, then the five rates as Source reports them.
    void Assign(const TTaxes& Source);
    // True when each stored rate of this object equals exactly the rate AValue reports.
    bool SameValue(const TTaxes& AValue) const;

private:
    Money Reported(Money stored) const { return FHasValue ? stored : Money::Zero(); }

    Money FBig;
    Money FCrown;
    Money FFireWood;
    bool FHasValue = true;
    Money FMed;
    Money FSml;
};

// Volumes in cubic metres of the five assortments; each within 0 .. the largest double.
class TVolume
{
public:
    TVolume() = default;
    TVolume(const TVolume&) = delete;
    TVolume& operator=(const TVolume&) = delete;
    TVolume(TVolume&&) = default;
    TVolume& operator=(TVolume&&) = default;

    double Big() const { return Reported(FBig); }
    double Med() const { return Reported(FMed); }
    double Sml() const { return Reported(FSml); }
    double FireWood() const { return Reported(FFireWood); }
    double Crown() const { return Reported(FCrown); }
    bool HasValue() const { return FHasValue; }

    void SetBig(double value) { FBig = LimitedNonNegative(value); }
    void SetMed(double value) { FMed = LimitedNonNegative(value); }
    void SetSml(double value) { FSml = LimitedNonNegative(value); }
    void SetFireWood(double value) { FFireWood = LimitedNonNegative(value); }
    void SetCrown(double value) { FCrown = LimitedNonNegative(value); }
    void SetHasValue(bool value) { FHasValue = value; }

    // The flag first, then the five volumes as Source reports them.
    void Assign(const TVolume& Source);

    // Commercial timber: Big + Med + Sml.
    double Timber() const;
    // Timber + FireWood + Crown.
    double Total() const;

private:
    double Reported(double stored) const { return FHasValue ? stored : 0.0; }

    double FBig = 0.0;
    double FCrown = 0.0;
    double FFireWood = 0.0;
    bool FHasValue = true;
    double FMed = 0.0;
    double FSml = 0.0;
};

// The valuation of one species line by assortments: five volumes, five rates and the combined
// rate coefficient. HasValue says whether the line has such a valuation at all; a new item has
// none (flag false, coefficient 1, zero volumes and rates).
class TCostItem
{
public:
    static constexpr double MaxTaxesCoef = 2147483647.0;

    TCostItem() = default;
    TCostItem(const TCostItem&) = delete;
    TCostItem& operator=(const TCostItem&) = delete;
    TCostItem(TCostItem&&) = default;
    TCostItem& operator=(TCostItem&&) = default;

    // The item's own flag only.
    bool HasValue() const { return FHasValue; }
    // Sets the item's flag and the flags of both parts: false hides every number, true shows them.
    void SetHasValue(bool value);

    TTaxes& Taxes() { return FTaxes; }
    const TTaxes& Taxes() const { return FTaxes; }
    TVolume& Volume() { return FVolume; }
    const TVolume& Volume() const { return FVolume; }

    double TaxesCoef() const { return FTaxesCoef; }
    // Kept within 0 .. MaxTaxesCoef.
    void SetTaxesCoef(double value);

    // Taxes, then Volume (each by its own Assign), then the coefficient, then the item's flag.
    void Assign(const TCostItem& Source);

    // Sum of the five assortment costs: each volume rounded half up to 1/10000 m3, times its
    // rate and the coefficient, rounded to money half to even. Throws Error when a cost or the
    // sum leaves the range of money.
    Money Cost() const;
    // Cost per cubic metre of the total volume, rounded to money; 0 when there is no volume.
    Money AverageCost() const;

private:
    bool FHasValue = false;
    TTaxes FTaxes;
    double FTaxesCoef = 1.0;
    TVolume FVolume;
};

} // namespace stumpex

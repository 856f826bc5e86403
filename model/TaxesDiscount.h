#pragma once

#include <QString>

#include <cstdint>

namespace stumpex {

// Turns the characteristics of a cut and the species being valued into the one coefficient by
// which every assortment rate is multiplied, and into the paragraph that explains the discounts
// and surcharges behind it. Holds no references: the caller copies the cut's characteristics in
// before each use.
//
// The codes are keys of the reference catalogs; only the codes named in the rules change the
// result, every other code takes the default branch.
class TTaxesDiscount
{
public:
    TTaxesDiscount() = default;

    std::uint16_t Age() const { return FAge; }
    void SetAge(std::uint16_t value) { FAge = value; }
    bool Building() const { return FBuilding; }
    void SetBuilding(bool value) { FBuilding = value; }
    std::uint8_t CutKind() const { return FCutKind; }
    void SetCutKind(std::uint8_t value) { FCutKind = value; }
    // Percent of damaged wood, kept within 0 .. 49.9.
    double Discount() const { return FDiscount; }
    void SetDiscount(double value);
    // 0 .. 3 in practice; a larger code is read as 3 when the ripeness age is looked up.
    std::uint8_t ForestCategory() const { return FForestCategory; }
    void SetForestCategory(std::uint8_t value) { FForestCategory = value; }
    std::uint8_t ForestType() const { return FForestType; }
    void SetForestType(std::uint8_t value) { FForestType = value; }
    bool HardAccessed() const { return FHardAccessed; }
    void SetHardAccessed(bool value) { FHardAccessed = value; }
    // Species codes are kept within 100100 .. 999999.
    std::int32_t MainSpices() const { return FMainSpices; }
    void SetMainSpices(std::int32_t value);
    bool Polluted() const { return FPolluted; }
    void SetPolluted(bool value) { FPolluted = value; }
    std::int32_t Spices() const { return FSpices; }
    void SetSpices(std::int32_t value);
    // Kept within 0 .. the largest double.
    double UserCoefficient() const { return FUserCoefficient; }
    void SetUserCoefficient(double value);

    // The product of the seven factors. Throws Error when the cut kind needs the ripeness age
    // and the main species has none.
    double Coefficient() const;
    // One sentence per discount or surcharge that applies; empty when none does.
    // Throws like Coefficient.
    QString Info() const;

private:
    double CutKindCoefficient() const;
    double PollutionCoefficient() const;
    double HardAccessCoefficient() const;
    double ForestTypeAccessCoefficient() const;
    double DamageCoefficient() const;
    double BuildingCoefficient() const;
    double ConiferCoefficient() const;
    bool IsRipe() const;
    int RipeAge() const;

    std::uint16_t FAge = 81;
    bool FBuilding = false;
    std::uint8_t FCutKind = 0;
    double FDiscount = 0.0;
    std::uint8_t FForestCategory = 3;
    std::uint8_t FForestType = 3;
    bool FHardAccessed = false;
    std::int32_t FMainSpices = 100100;
    bool FPolluted = false;
    std::int32_t FSpices = 100100;
    double FUserCoefficient = 1.0;
};

} // namespace stumpex

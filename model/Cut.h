#pragma once

#include "model/SpicesItem.h"
#include "platform/values/Money.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace stumpex {

class IniDocument;

// Setters never reject a value: where a field has a range, a value outside it is replaced by
// the nearer end (NaN counts as below the range). The integer setters take an int so that a
// value read from a file is limited before it is narrowed, never wrapped.

// Where a cut lies. The three names are shown from the catalogs by their keys; Init leaves them
// as they are.
class TLocation
{
public:
    TLocation() { Init(); }

    // Compartment, Cut and Stand "1"; association 4, enterprise 3, district 1.
    void Init();

    const QString& Compartment() const { return FCompartment; }
    void SetCompartment(const QString& value) { FCompartment = value; }
    const QString& Cut() const { return FCut; }
    void SetCut(const QString& value) { FCut = value; }
    const QString& Forestry() const { return FForestry; }
    void SetForestry(const QString& value) { FForestry = value; }
    std::int32_t ForestryID() const { return FForestryID; }
    void SetForestryID(std::int32_t value) { FForestryID = value; }
    const QString& GPLHO() const { return FGPLHO; }
    void SetGPLHO(const QString& value) { FGPLHO = value; }
    std::int32_t GPLHOID() const { return FGPLHOID; }
    void SetGPLHOID(std::int32_t value) { FGPLHOID = value; }
    const QString& Stand() const { return FStand; }
    void SetStand(const QString& value) { FStand = value; }
    const QString& SubForestry() const { return FSubForestry; }
    void SetSubForestry(const QString& value) { FSubForestry = value; }
    std::int32_t SubForestryID() const { return FSubForestryID; }
    void SetSubForestryID(std::int32_t value) { FSubForestryID = value; }

private:
    QString FCompartment;
    QString FCut;
    QString FForestry;
    std::int32_t FForestryID = 0;
    QString FGPLHO;
    std::int32_t FGPLHOID = 0;
    QString FStand;
    QString FSubForestry;
    std::int32_t FSubForestryID = 0;
};

// The felling permit the cut was harvested under.
class TTicket
{
public:
    static constexpr std::int32_t MinYear = 2010;

    TTicket() { Init(); }

    // Customer "Лесопользователь", issued today, number "1", the year before the current one.
    void Init();

    const QString& Customer() const { return FCustomer; }
    void SetCustomer(const QString& value) { FCustomer = value; }
    const QDate& IssueDate() const { return FIssueDate; }
    void SetIssueDate(const QDate& value) { FIssueDate = value; }
    const QString& Number() const { return FNumber; }
    void SetNumber(const QString& value) { FNumber = value; }
    // 2010 … 2147483647.
    std::int32_t Year() const { return FYear; }
    void SetYear(std::int32_t value);

private:
    QString FCustomer;
    QDate FIssueDate;
    QString FNumber;
    std::int32_t FYear = MinYear;
};

// The characteristics of a cut that adjust the rates; the limits keep the inputs of the
// coefficient calculation in range.
class TInfo
{
public:
    TInfo() { Init(); }

    // Age 81, cut kind 1, category 3, forest type 2, rate class 1, main species 100100,
    // discount 0, coefficient 1, inspected today, every flag false except AutoDiscount.
    void Init();

    // 1 … 1000 years.
    std::uint16_t Age() const { return FAge; }
    void SetAge(int value);
    // Kept and stored in documents; nothing computes with it.
    bool AutoDiscount() const { return FAutoDiscount; }
    void SetAutoDiscount(bool value) { FAutoDiscount = value; }
    bool Building() const { return FBuilding; }
    void SetBuilding(bool value) { FBuilding = value; }
    // 1 … 38.
    std::uint8_t CutKind() const { return FCutKind; }
    void SetCutKind(int value);
    // 0 … 49.9 percent.
    double Discount() const { return FDiscount; }
    void SetDiscount(double value);
    // 0 … 3.
    std::uint8_t ForestCategory() const { return FForestCategory; }
    void SetForestCategory(int value);
    // 0 … 31.
    std::uint8_t ForestType() const { return FForestType; }
    void SetForestType(int value);
    bool HardAccessed() const { return FHardAccessed; }
    void SetHardAccessed(bool value) { FHardAccessed = value; }
    const QDate& InspectionDate() const { return FInspectionDate; }
    void SetInspectionDate(const QDate& value) { FInspectionDate = value; }
    // 100100 … 999999.
    std::int32_t MainSpices() const { return FMainSpices; }
    void SetMainSpices(std::int32_t value);
    bool Polluted() const { return FPolluted; }
    void SetPolluted(bool value) { FPolluted = value; }
    // 1 … 5.
    std::uint8_t TaxesRank() const { return FTaxesRank; }
    void SetTaxesRank(int value);
    // 0 … the largest double.
    double UserCoefficient() const { return FUserCoefficient; }
    void SetUserCoefficient(double value);

private:
    std::uint16_t FAge = 81;
    bool FAutoDiscount = true;
    bool FBuilding = false;
    std::uint8_t FCutKind = 1;
    double FDiscount = 0.0;
    std::uint8_t FForestCategory = 3;
    std::uint8_t FForestType = 2;
    bool FHardAccessed = false;
    QDate FInspectionDate;
    std::int32_t FMainSpices = 100100;
    bool FPolluted = false;
    std::uint8_t FTaxesRank = 1;
    double FUserCoefficient = 1.0;
};

// The record of one cut as it travels between the tables, the cut dialog and the report:
// location, permit, characteristics, who calculated it and when, a note, and its species
// lines, which it owns. A cut can also be kept as the template that new cuts start from
// (the section "DEFAULTCUTITEM" of the settings file).
class TCut
{
public:
    static constexpr QStringView TemplateSection = u"DEFAULTCUTITEM";

    TCut() { Init(); }
    TCut(const TCut&) = delete;
    TCut& operator=(const TCut&) = delete;
    TCut(TCut&&) = default;
    TCut& operator=(TCut&&) = default;

    // ID 0, calculated today, no note or person, then Init of the three parts. The lines stay.
    void Init();

    const QDate& CalcDate() const { return FCalcDate; }
    void SetCalcDate(const QDate& value) { FCalcDate = value; }
    std::int32_t ID() const { return FID; }
    void SetID(std::int32_t value) { FID = value; }
    // Line breaks in the note are "\n", as the note editor gives them.
    const QString& Note() const { return FNote; }
    void SetNote(const QString& value) { FNote = value; }
    const QString& PersonName() const { return FPersonName; }
    void SetPersonName(const QString& value) { FPersonName = value; }
    const QString& PersonPosition() const { return FPersonPosition; }
    void SetPersonPosition(const QString& value) { FPersonPosition = value; }

    TInfo& Info() { return FInfo; }
    const TInfo& Info() const { return FInfo; }
    TLocation& Location() { return FLocation; }
    const TLocation& Location() const { return FLocation; }
    TTicket& Ticket() { return FTicket; }
    const TTicket& Ticket() const { return FTicket; }

    // The species lines, in order. Items and DeleteItem throw Error for an index outside
    // 0 … Count() - 1 and leave the list as it was.
    int Count() const { return static_cast<int>(FObjects.size()); }
    TSpicesItem& Items(int Index);
    const TSpicesItem& Items(int Index) const;
    // Appends the line; the cut owns it from now on. A null pointer adds nothing.
    void AddItem(std::unique_ptr<TSpicesItem> Value);
    void DeleteItem(int AIndex);
    void Clear();

    // Totals over the lines. Over adds each line's excess: a line below its permit does not
    // offset another line's excess.
    double Actual() const;
    double Allowed() const;
    double Over() const;
    Money ToPay() const;

    // The template section of the settings file. Loading never fails because of the content:
    // a missing file, key or unreadable value gives that key's default, and every value goes
    // through its setter. The location names, the lines, ID and AutoDiscount are not part of it.
    void LoadFromFile(const QString& AFileName);
    void LoadFromIni(const IniDocument& AIni);
    // Reads the file afresh, writes the template keys (keeping every other section and key and
    // the file's encoding) and writes it back; throws Error naming the file when that fails.
    void SaveToFile(const QString& AFileName) const;
    void SaveToIni(IniDocument& AIni) const;

private:
    void CheckIndex(int Index) const;

    QDate FCalcDate;
    std::int32_t FID = 0;
    TInfo FInfo;
    TLocation FLocation;
    QString FNote;
    std::vector<std::unique_ptr<TSpicesItem>> FObjects;
    QString FPersonName;
    QString FPersonPosition;
    TTicket FTicket;
};

} // namespace stumpex

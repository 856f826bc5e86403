#pragma once

#include "platform/text/IniFile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace stumpex {

// The rate-class register: which rate class applies to a compartment of a forest district.
// One section per district, named "<association>-<enterprise>-<district>" by catalog keys;
// each entry "<rate class>=<list>" gives the compartments of that class, the list being
// elements separated by ';', each a compartment number or a range "first-last".
//
//   [4-3-1]
//   1=1-25;40
//   2=26-39;41-60
//
// The register is read once when the store is created and held in memory.
class TTaxesRankStore
{
public:
    // The answer when the register has no rate class for a place.
    static constexpr std::uint8_t NotFound = 255;

    // Loads the register file. A missing file, or a path that names a folder, gives an empty
    // store; a file that exists but can't be read throws Error naming it.
    explicit TTaxesRankStore(const QString& AFileName);
    // Reads the register from the file's bytes; the name only goes into error messages.
    TTaxesRankStore(const QString& AFileName, QByteArrayView AContent);

    const QString& FileName() const { return FFileName; }

    // The rate class of compartment `Comp` (as typed in the cut) in the district given by its
    // three keys, or NotFound. A compartment that isn't a decimal integer counts as 0. Entries
    // are examined in file order and the first whose list holds the compartment wins; a class
    // name that isn't an integer within 0 … 254 gives NotFound. Throws Error naming the file,
    // section and entry when an examined element is malformed (not a decimal integer, empty,
    // a range with a missing bound); elements after the first match are never looked at.
    std::uint8_t GetRank(int GID, int FID, int SFID, QStringView Comp) const;

private:
    static QString RankSectionName(int GID, int FID, int SFID);
    // The first entry line of the section whose list holds `compartment`, or -1.
    qsizetype FindRank(const QString& section, const QStringList& lines, std::int32_t compartment) const;
    bool InList(QStringView list, std::int32_t compartment, const QString& section,
                const QString& line) const;
    bool InRange(QStringView element, std::int32_t compartment, const QString& section,
                 const QString& line) const;
    [[noreturn]] void ThrowDamaged(const QString& section, const QString& line) const;

    QString FFileName;
    IniDocument FStore;
};

} // namespace stumpex

#pragma once

#include "model/CostItem.h"
#include "platform/text/IniFile.h"
#include "platform/values/Money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace stumpex {

// One rate table file, read whole, answering one question: the rates per cubic metre of the
// five assortments for a species code and a rate class. A store is made for one lookup.
//
// The file has a section per species ("[100100]"), an entry per rate class ("1=...") and as
// value the rates of large, medium and small commercial timber and firewood, separated by ';'
// or blanks, optionally in double quotes, written with '.' as the decimal point whatever the
// user's locale. Crown wood is charged at the firewood rate.
class TTaxesStore
{
public:
    // The largest rate a valuation takes (its rate boxes hold no more), in roubles per cubic metre.
    static constexpr double HighestRate = 100000.0;

    // Loads the file. A missing file, or a path that names a folder, gives an empty store;
    // a file that exists but can't be read throws Error.
    explicit TTaxesStore(const QString& AFileName);
    // A store over content already in memory: the bytes of a rate table file (its byte-order
    // mark, if any, gives the encoding) and the name that error messages show for it.
    TTaxesStore(const QByteArray& bytes, const QString& displayName);

    const QString& FileName() const { return FFileName; }

    // Looks up section ASpices, key ARank. ATaxes.HasValue() tells afterwards whether rates were
    // found; when the entry is missing or empty the stored rates of ATaxes are left alone.
    // A malformed entry throws Error naming the file, the section and the entry; HasValue stays
    // false and any rate converted before the faulty field keeps its new value (hidden).
    void GetTaxes(int ASpices, int ARank, TTaxes& ATaxes) const;

    // The fields of an entry's value: separated by ';', a run of blanks or control characters
    // also separates, blanks around ';' are skipped, a field may be double-quoted with a doubled
    // quote standing for one; a ';' at the very end leaves one more, empty, field. Splitting
    // stops once maxFields fields are found (a negative maxFields: no limit).
    static QStringList SplitFields(QStringView value, qsizetype maxFields = -1);
    // A rate as written in a rate table: an optional sign, decimal digits with at most one '.'
    // and at least one digit ("12", "12.5", ".5", "12." all do); no blanks, no exponent, no
    // thousands separators, no ','. Converted exactly from the decimal digits, rounded to 1/10000
    // half to even; a value beyond the range of money becomes Money::Max() or Money::Min().
    static std::optional<Money> ParseRate(QStringView text);

private:
    void ParseTaxes(int ASpices, int ARank, const QString& value, TTaxes& ATaxes) const;

    QString FFileName;
    IniDocument FStore;
};

} // namespace stumpex

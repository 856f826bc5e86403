/*
 * Answers rate-class lookups from a register held in an IniDocument, loaded from a file or from
 * bytes decoded by their byte-order mark. GetRank builds the section name from the three keys and
 * takes that section's entry lines. FindRank walks the lines in file order: InList splits each
 * value at ';' and InRange tests each element as one number or a range. The first matching entry's
 * name, read as a number, is the answer. A malformed element met on the way ends the lookup
 * through ThrowDamaged.
 */
#include "TaxesRankStore.h"

#include "platform/values/Error.h"
#include "platform/text/TextCodec.h"

#include <limits>
#include <optional>

namespace stumpex {

namespace {

// A number of the register: leading blanks allowed, an optional sign, decimal digits and
// nothing after them. Values beyond 32 bits are not numbers (the digits are not accumulated
// past the limit, so a run of a million digits costs nothing more than reading it).
std::optional<std::int32_t> ReadNumber(QStringView text)
{
    qsizetype i = 0;
    // Every character at or below U+0020, controls included, counts as a leading blank; a trailing
    // one makes the text no number.
    while (i < text.size() && text[i].unicode() <= 0x20)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // A lone sign, blanks alone or an empty text is no number.
    if (i == text.size())
        return std::nullopt;
    // The negative limit is one larger, so "-2147483648" is read while "2147483648" is refused.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Checked after each digit, so value stays below limit times ten plus ten and the 64-bit
        // sum cannot overflow.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

TTaxesRankStore::TTaxesRankStore(const QString& AFileName) : FFileName(AFileName)
{
    FStore.LoadFromFile(AFileName);
}

TTaxesRankStore::TTaxesRankStore(const QString& AFileName, QByteArrayView AContent) : FFileName(AFileName)
{
    const DecodedText decoded = DecodeText(AContent);
    FStore.Parse(decoded.text);
    FStore.SetEncoding(decoded.encoding);
}

QString TTaxesRankStore::RankSectionName(int GID, int FID, int SFID)
{
    return QStringLiteral("%1-%2-%3").arg(GID).arg(FID).arg(SFID);
}

std::uint8_t TTaxesRankStore::GetRank(int GID, int FID, int SFID, QStringView Comp) const
{
    const QString section = RankSectionName(GID, FID, SFID);
    const QStringList lines = FStore.SectionLines(section);
    if (lines.isEmpty())
        return NotFound;

    // A compartment such as "12а" or an empty one becomes 0, so it matches only elements that hold
    // 0, such as the range "0-5".
    const std::int32_t compartment = ReadNumber(Comp).value_or(0);
    const qsizetype found = FindRank(section, lines, compartment);
    if (found < 0)
        return NotFound;

    // The entry name is the class: "2=26-39" gives 2. 255 itself is refused, so a found class
    // never equals NotFound.
    const std::optional<std::int32_t> rank = ReadNumber(IniLineName(lines.at(found)));
    if (!rank || *rank < 0 || *rank >= NotFound)
        return NotFound;
    return static_cast<std::uint8_t>(*rank);
}

qsizetype TTaxesRankStore::FindRank(const QString& section, const QStringList& lines,
                                    std::int32_t compartment) const
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (InList(IniLineValue(lines.at(i)), compartment, section, lines.at(i)))
            return i;
    }
    return -1;
}

bool TTaxesRankStore::InList(QStringView list, std::int32_t compartment, const QString& section,
                             const QString& line) const
{
    if (list.isEmpty())
        return false;
    // Empty parts are kept, so "1;;2" passes an empty element to InRange, which throws for it.
    for (const QStringView element : list.tokenize(u';')) {
        if (InRange(element, compartment, section, line))
            return true;
    }
    return false;
}

bool TTaxesRankStore::InRange(QStringView element, std::int32_t compartment, const QString& section,
                              const QString& line) const
{
    // Only the first two numbers of an element count; anything after a second '-' is ignored.
    const qsizetype dash = element.indexOf(u'-');
    if (dash < 0) {
        const std::optional<std::int32_t> number = ReadNumber(element);
        if (!number)
            ThrowDamaged(section, line);
        return *number == compartment;
    }
    // For "26-39" first is 26 and last is 39. For "-5" the dash comes first, so the left part is
    // empty and the element is damaged.
    const QStringView rest = element.mid(dash + 1);
    const qsizetype secondDash = rest.indexOf(u'-');
    const std::optional<std::int32_t> first = ReadNumber(element.left(dash));
    const std::optional<std::int32_t> last = ReadNumber(secondDash < 0 ? rest : rest.left(secondDash));
    if (!first || !last)
        ThrowDamaged(section, line);
    // A reversed range such as "40-30" matches no compartment and throws nothing.
    return *first <= compartment && compartment <= *last;
}

void TTaxesRankStore::ThrowDamaged(const QString& section, const QString& line) const
{
    throw Error(QStringLiteral("Реестр разрядов такс «%1» повреждён: раздел [%2], запись «%3».")
                    .arg(FFileName, section, line));
}

} // namespace stumpex

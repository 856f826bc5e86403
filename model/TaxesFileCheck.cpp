#include "TaxesFileCheck.h"

#include "model/TaxesStore.h"
#include "platform/text/FileBytes.h"
#include "platform/text/IniFile.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/TextCodec.h"
#include "platform/values/Error.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace stumpex {

namespace {

constexpr qsizetype RateFieldCount = 4;

// Whether the fields beyond the fourth stand after a fourth ";", the four before it being one field
// each: a column of its own, which the lookup skips, not a number cut in two by a blank.
bool ExtraColumn(const QString& value)
{
    const QStringList parts = value.split(u';');
    return parts.size() > RateFieldCount &&
           TTaxesStore::SplitFields(parts.mid(0, RateFieldCount).join(u';')).size() == RateFieldCount;
}
constexpr int LowestSpecies = 100100;
constexpr int HighestSpecies = 999999;
constexpr int LowestRank = 1;
constexpr int HighestRank = 5;

// Texts quoted in a message are cut to this many characters: a damaged file with an enormous line
// still gives messages one can read.
constexpr qsizetype QuotedLength = 80;

QString Quoted(QStringView text)
{
    if (text.size() <= QuotedLength)
        return text.toString();
    return text.left(QuotedLength).toString() + u'…';
}

// A number written as the lookup writes it when it asks: plain decimal digits, no sign, no
// leading zeros, no blanks. Anything else never equals what the lookup asks for.
std::optional<int> PlainNumber(QStringView text, int lowest, int highest)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < lowest || number > highest || QString::number(number) != text)
        return std::nullopt;
    return number;
}

} // namespace

TTaxesFileCheck::TTaxesFileCheck(QByteArrayView bytes)
{
    Check(bytes);
}

TTaxesFileCheck TTaxesFileCheck::ReadFile(const QString& AFileName, QByteArray* bytes)
{
    const FileContent content = ReadRegularFile(AFileName, MaxFileSize);
    if (content.Problem != FileReadProblem::None)
        throw Error(QStringLiteral("Не удается открыть файл «%1»: %2.")
                        .arg(AFileName, FileReadProblemText(content.Problem, MaxFileSize)));
    if (bytes)
        *bytes = content.Bytes;
    return TTaxesFileCheck(content.Bytes);
}

void TTaxesFileCheck::Add(qsizetype line, QString text)
{
    ++FProblemCount;
    if (static_cast<qsizetype>(FProblems.size()) < MaxKept)
        FProblems.push_back({line, std::move(text)});
}

void TTaxesFileCheck::Check(QByteArrayView bytes)
{
    // Where each section name and each rate class of the current section was first met: the lookup
    // reads only the first of each.
    QHash<QString, qsizetype> sections;
    QHash<QString, qsizetype> ranksOfSection;
    QSet<int> ranks;
    bool inSection = false;
    bool readSection = false; // a species section the lookup reads (the first of its name)
    QString section;

    ForEachIniLine(DecodeText(bytes).text, [&](const IniTextLine& line) {
        if (line.Kind == IniLineKind::Section) {
            inSection = true;
            readSection = false;
            section = line.Text;
            ranksOfSection.clear();
            const auto first = sections.constFind(section);
            if (first != sections.cend()) {
                Add(line.Number, QStringLiteral("раздел [%1] уже есть в строке %2; таксы второго раздела не будут "
                                                "прочитаны")
                                     .arg(Quoted(section))
                                     .arg(*first));
                return;
            }
            sections.insert(section, line.Number);
            readSection = PlainNumber(section, LowestSpecies, HighestSpecies).has_value();
            if (readSection)
                ++FSpeciesCount;
            else
                Add(line.Number, QStringLiteral("раздел [%1] — не код породы: нужен шестизначный код из справочника "
                                                "пород, например [100100]")
                                     .arg(Quoted(section)));
            return;
        }

        if (!inSection) {
            Add(line.Number, QStringLiteral("строка «%1» стоит до первого раздела; таксы записываются в разделах "
                                            "вида [100100]")
                                 .arg(Quoted(line.Text)));
            return;
        }
        if (!line.Text.contains(u'=')) {
            Add(line.Number, QStringLiteral("«%1» — не запись такс: нужна строка вида 1=40.12;25.50;10.00;2.35")
                                 .arg(Quoted(line.Text)));
            return;
        }

        const QString key = IniLineName(line.Text);
        const QString value = IniLineValue(line.Text);
        const std::optional<int> rank = PlainNumber(key, LowestRank, HighestRank);
        if (!rank) {
            Add(line.Number, QStringLiteral("разряд такс «%1» в записи «%2» — нужен номер разряда от 1 до 5")
                                 .arg(Quoted(key), Quoted(line.Text)));
        } else if (const auto first = ranksOfSection.constFind(key); first != ranksOfSection.cend()) {
            Add(line.Number, QStringLiteral("разряд %1 в разделе [%2] уже есть в строке %3; эта запись не будет "
                                            "прочитана")
                                 .arg(key, Quoted(section))
                                 .arg(*first));
            return;
        } else {
            ranksOfSection.insert(key, line.Number);
        }
        if (value.isEmpty())
            return;

        // Split whole: a fifth field that a blank inside a number ("1 000.50") leaves behind would
        // make the lookup read the wrong four without a word. A column after the fourth ";" (a note,
        // a crown-wood rate of its own) is the table's to keep: the lookup reads the four before it.
        const QStringList fields = TTaxesStore::SplitFields(value);
        bool good = true;
        if (fields.size() < RateFieldCount) {
            Add(line.Number, QStringLiteral("в записи «%1» меньше четырех такс (нужны таксы крупной, средней и мелкой "
                                            "деловой и дровяной древесины через «;»)")
                                 .arg(Quoted(line.Text)));
            good = false;
        } else if (fields.size() > RateFieldCount && !ExtraColumn(value)) {
            Add(line.Number, QStringLiteral("в записи «%1» больше четырех такс: пятая и следующие не читаются "
                                            "(ликвид из кроны оценивается по дровяной таксе; пробел внутри числа "
                                            "тоже делит его на две таксы)")
                                 .arg(Quoted(line.Text)));
            good = false;
        }
        for (qsizetype i = 0; i < std::min(fields.size(), RateFieldCount); ++i) {
            const std::optional<Money> rate = TTaxesStore::ParseRate(fields[i]);
            if (!rate) {
                Add(line.Number, QStringLiteral("в записи «%1» поле %2 («%3») — не число; таксы пишутся цифрами с "
                                                "точкой, например 40.12")
                                     .arg(Quoted(line.Text))
                                     .arg(i + 1)
                                     .arg(Quoted(fields[i])));
                good = false;
            } else if (*rate < Money()) {
                Add(line.Number, QStringLiteral("в записи «%1» поле %2 («%3») — отрицательная такса")
                                     .arg(Quoted(line.Text))
                                     .arg(i + 1)
                                     .arg(Quoted(fields[i])));
                good = false;
            } else if (rate->ToReal() > TTaxesStore::HighestRate) {
                // A valuation can't take it (and one beyond money would be read as money's largest sum).
                static_assert(TTaxesStore::HighestRate == 100000.0, "the text names the limit");
                Add(line.Number, QStringLiteral("в записи «%1» поле %2 («%3») — такса больше %4 руб. за кубометр")
                                     .arg(Quoted(line.Text))
                                     .arg(i + 1)
                                     .arg(Quoted(fields[i]))
                                     .arg(QStringLiteral("100 000")));
                good = false;
            }
        }
        if (good && rank && readSection) {
            ++FEntryCount;
            ranks.insert(*rank);
        }
    });

    FRankCount = static_cast<int>(ranks.size());
    if (FProblemCount == 0 && FEntryCount == 0)
        Add(0, QStringLiteral("в файле нет ни одной таксы: нужны разделы вида [100100] с записями вида "
                              "1=40.12;25.50;10.00;2.35"));
}

QStringList TTaxesFileCheck::ProblemLines(qsizetype max) const
{
    QStringList lines;
    const qsizetype shown = max < 0 ? static_cast<qsizetype>(FProblems.size())
                                    : std::min(max, static_cast<qsizetype>(FProblems.size()));
    for (qsizetype i = 0; i < shown; ++i) {
        const Problem& problem = FProblems[static_cast<std::size_t>(i)];
        lines.append(problem.Line > 0 ? QStringLiteral("строка %1: %2").arg(problem.Line).arg(problem.Text)
                                      : problem.Text);
    }
    if (FProblemCount > shown)
        lines.append(QStringLiteral("… и еще %1").arg(CountOf(FProblemCount - shown, "ошибка", "ошибки", "ошибок")));
    return lines;
}

QString TTaxesFileCheck::Summary() const
{
    if (!Ok())
        return QStringLiteral("%1 в таблице такс").arg(CountOf(FProblemCount, "ошибка", "ошибки", "ошибок"));
    return QStringLiteral("ошибок нет: пород %1, разрядов такс %2").arg(FSpeciesCount).arg(FRankCount);
}

} // namespace stumpex

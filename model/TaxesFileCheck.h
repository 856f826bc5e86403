#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace stumpex {

// A whole rate table read as the rate lookup (TTaxesStore) reads it, before it is taken into use:
// every section, every entry and every rate, so that a faulty line is found now, with its number,
// rather than at the valuation that happens to ask for it. A problem is whatever the lookup would
// refuse (too few rates, a rate that is no number) or would pass over without a word (a line
// before the first section, a section that is no species code, a rate class other than 1 to 5,
// a section or class given twice, whose second occurrence is never read, a negative rate read as
// 0). An empty value ("3=") is no problem: it says the table has no rates there.
class TTaxesFileCheck
{
public:
    struct Problem
    {
        qsizetype Line = 0; // counted from 1; 0 for the file as a whole
        QString Text;
    };

    // Checks the bytes of a rate table file (its byte-order mark, if any, gives the encoding).
    explicit TTaxesFileCheck(QByteArrayView bytes);
    // Reads a file whole and checks it; bytes, when given, receives what was checked. Throws Error
    // naming the file when it is missing, a folder, a device, too large or can't be read.
    static TTaxesFileCheck ReadFile(const QString& AFileName, QByteArray* bytes = nullptr);

    bool Ok() const { return FProblemCount == 0; }
    // Sections named by a species code (each once), the distinct rate classes and the entries with
    // rates among them.
    int SpeciesCount() const { return FSpeciesCount; }
    int RankCount() const { return FRankCount; }
    int EntryCount() const { return FEntryCount; }
    // The first problems in line order, at most MaxKept of them, and how many there were in all:
    // a file that is no rate table at all (a picture, a document) has one on every line.
    const std::vector<Problem>& Problems() const { return FProblems; }
    qsizetype ProblemCount() const { return FProblemCount; }
    static constexpr qsizetype MaxKept = 1000;

    // "строка 12: ..." for each of the first `max` problems (all that were kept when negative),
    // and a last line with the number left out when there are more.
    QStringList ProblemLines(qsizetype max = -1) const;
    // "ошибок нет: пород 42, разрядов такс 5" for a good table.
    QString Summary() const;

    // The largest rate table read, as for every ini-style file.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

private:
    void Check(QByteArrayView bytes);
    void Add(qsizetype line, QString text);

    std::vector<Problem> FProblems;
    qsizetype FProblemCount = 0;
    int FSpeciesCount = 0;
    int FRankCount = 0;
    int FEntryCount = 0;
};

} // namespace stumpex

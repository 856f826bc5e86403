#include "report/LineBreaker.h"

#include "report/Hyphenation.h"
#include "report/ReportTypeface.h"

#include <QStringList>

#include <algorithm>

namespace stumpex {

namespace {

// Rounding of the measured widths: a text exactly as wide as its box fits.
constexpr double Fuzz = 0.01;

const QString Hyphen = QStringLiteral("-");

bool IsSpace(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

// Spaces that keep a number's groups together: a number too wide for its box breaks there first.
bool IsGroupSpace(QChar ch)
{
    return ch == QChar(0x00A0) || ch == QChar(0x202F);
}

struct Piece
{
    qsizetype Length = 0; // characters of the word that go on the line
    QString Text;         // what the line shows of them (with a hyphen where one is added)
    double Width = 0;
};

class Breaker
{
public:
    Breaker(double width, const ReportTypeface& typeface, const Hyphenator& hyphenator)
        : FWidth(width), FTypeface(typeface), FHyphenator(hyphenator), FHyphenWidth(typeface.Advance(Hyphen))
    {
    }

    void Paragraph(QStringView paragraph)
    {
        if (paragraph.isEmpty()) {
            Push(QString(), 0);
            return;
        }
        const double whole = FTypeface.Advance(paragraph);
        if (whole <= FWidth + Fuzz) {
            Push(paragraph.toString(), whole);
            return;
        }
        FLine.clear();
        FLineWidth = 0;
        bool firstLine = true;
        qsizetype at = 0;
        while (at < paragraph.size()) {
            qsizetype wordStart = at;
            while (wordStart < paragraph.size() && IsSpace(paragraph[wordStart]))
                ++wordStart;
            qsizetype wordEnd = wordStart;
            while (wordEnd < paragraph.size() && !IsSpace(paragraph[wordEnd]))
                ++wordEnd;
            const QStringView spaces = paragraph.mid(at, wordStart - at);
            const QStringView word = paragraph.mid(wordStart, wordEnd - wordStart);
            at = wordEnd;
            if (word.isEmpty())
                break; // spaces at the end of the paragraph are where it breaks anyway
            // Spaces between words stay as typed; spaces before a line's first word only at the
            // very start of the paragraph.
            const bool lineEmpty = FLine.isEmpty();
            const QStringView before = (lineEmpty && !firstLine) ? QStringView() : spaces;
            const double beforeWidth = before.isEmpty() ? 0.0 : FTypeface.Advance(before);
            const double wordWidth = FTypeface.Advance(word);
            if (FLineWidth + beforeWidth + wordWidth <= FWidth + Fuzz) {
                Append(before, beforeWidth, word, wordWidth);
                continue;
            }
            if (wordWidth <= FWidth + Fuzz) {
                // The word fits a line of its own: it is not broken, it goes to the next line.
                Flush();
                firstLine = false;
                Append(QStringView(), 0, word, wordWidth);
                continue;
            }
            // Wider than a whole line: start it on this line if a part fits, then line by line.
            BreakWord(word, lineEmpty, firstLine, before, beforeWidth);
            firstLine = false;
        }
        Flush();
    }

    std::vector<BrokenLine> Take() { return std::move(FLines); }

private:
    void Append(QStringView before, double beforeWidth, QStringView word, double wordWidth)
    {
        FLine += before;
        FLine += word;
        FLineWidth += beforeWidth + wordWidth;
    }

    void Flush()
    {
        if (FLine.isEmpty())
            return;
        Push(FLine, FLineWidth);
        FLine.clear();
        FLineWidth = 0;
    }

    void Push(QString text, double width)
    {
        // A line never ends in spaces, nor in the space of a number's group it was broken after.
        qsizetype end = text.size();
        while (end > 0 && (IsSpace(text[end - 1]) || IsGroupSpace(text[end - 1])))
            --end;
        if (end < text.size()) {
            text.truncate(end);
            width = FTypeface.Advance(text);
        }
        FLines.push_back({std::move(text), width});
    }

    // Sets a word wider than a line: its first part on the current line when one fits there,
    // then as many full lines as it takes; its last part starts the next line.
    void BreakWord(QStringView word, bool lineEmpty, bool firstLine, QStringView before, double beforeWidth)
    {
        FWord = word;
        FTypeface.PrefixWidths(word, FPrefix);
        FPoints.clear();
        for (const int point : FHyphenator.BreakPoints(word))
            FPoints.push_back({point, true});
        for (const int point : Hyphenator::BreaksAfterSign(word))
            FPoints.push_back({point, false});
        for (qsizetype i = 1; i + 1 < word.size(); ++i)
            if (IsGroupSpace(word[i]))
                FPoints.push_back({static_cast<int>(i + 1), false});

        qsizetype from = 0;
        if (!lineEmpty || (firstLine && !before.isEmpty())) {
            const Piece piece = LongestPiece(from, FWidth - FLineWidth - beforeWidth, false);
            if (piece.Length > 0) {
                Append(before, beforeWidth, piece.Text, piece.Width);
                from += piece.Length;
            }
            Flush();
        }
        while (Width(from, word.size()) > FWidth + Fuzz) {
            Piece piece = LongestPiece(from, FWidth, false);
            if (piece.Length == 0)
                piece = LongestPiece(from, FWidth, true);
            Push(piece.Text, piece.Width);
            from += piece.Length;
        }
        const QStringView rest = word.mid(from);
        Append(QStringView(), 0, rest, Width(from, word.size()));
    }

    double Width(qsizetype from, qsizetype to) const
    {
        return FPrefix[static_cast<std::size_t>(to)] - FPrefix[static_cast<std::size_t>(from)];
    }

    // The longest part of the word from `from` on that fits `room`: up to a hyphenation point (a
    // hyphen added) or after a sign of its own; with `anywhere`, after any character (at least
    // one), a hyphen added between two letters. Never the whole rest of the word.
    Piece LongestPiece(qsizetype from, double room, bool anywhere) const
    {
        Piece best;
        const auto consider = [&](qsizetype to, bool hyphen) {
            const qsizetype length = to - from;
            if (length <= best.Length || length <= 0 || to >= FWord.size())
                return;
            const double width = Width(from, to) + (hyphen ? FHyphenWidth : 0.0);
            if (width > room + Fuzz)
                return;
            best.Length = length;
            best.Text = FWord.mid(from, length).toString() + (hyphen ? Hyphen : QString());
            best.Width = width;
        };
        if (!anywhere) {
            for (const auto& [point, hyphen] : FPoints)
                consider(point, hyphen);
            return best;
        }
        for (qsizetype to = FWord.size() - 1; to > from; --to) {
            // Never between the halves of a character beyond the basic plane.
            if (FWord[to].isLowSurrogate())
                continue;
            consider(to, FWord[to - 1].isLetter() && FWord[to].isLetter());
            if (best.Length > 0)
                return best;
        }
        // Not even one character fits: it goes alone, whatever its width.
        const qsizetype one = FWord[from].isHighSurrogate() && from + 2 < FWord.size() ? 2 : 1;
        best.Length = one;
        best.Text = FWord.mid(from, one).toString();
        best.Width = Width(from, from + one);
        return best;
    }

    double FWidth;
    const ReportTypeface& FTypeface;
    const Hyphenator& FHyphenator;
    double FHyphenWidth;
    QString FLine;
    double FLineWidth = 0;
    std::vector<BrokenLine> FLines;
    // The word being broken: the width of each of its starts, and where it may break.
    QStringView FWord;
    std::vector<double> FPrefix;
    std::vector<std::pair<int, bool>> FPoints; // position, hyphen added
};

} // namespace

std::vector<BrokenLine> BreakLines(const QString& text, double width, const ReportTypeface& typeface,
                                   const Hyphenator& hyphenator)
{
    Breaker breaker(width, typeface, hyphenator);
    if (text.isEmpty())
        return breaker.Take();
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        breaker.Paragraph(text);
        return breaker.Take();
    }
    QString paragraphs = text;
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    paragraphs.replace(u'\r', u'\n');
    for (const QStringView paragraph : QStringView(paragraphs).split(u'\n'))
        breaker.Paragraph(paragraph);
    return breaker.Take();
}

} // namespace stumpex

#include "report/Hyphenation.h"

#include <QFile>
#include <QStringEncoder>

#include <hyphen.h>

#include <cstdlib>

namespace stumpex {

const QString Hyphenator::DefaultDictionary = QStringLiteral("/usr/share/hyphen/hyph_ru_RU.dic");

namespace {

// Russian typesetting leaves at least two letters on either side of a break.
constexpr int MinLettersLeft = 2;
constexpr int MinLettersRight = 2;
// Longer runs of letters are not words; they are broken where they must be.
constexpr qsizetype LongestWord = 1000;

bool IsLetter(QChar ch)
{
    return ch.isLetter();
}

} // namespace

struct Hyphenator::Dictionary
{
    HyphenDict* Patterns = nullptr;
    QByteArray Charset;

    ~Dictionary()
    {
        if (Patterns)
            hnj_hyphen_free(Patterns);
    }
};

Hyphenator::Hyphenator(const QString& dictionaryPath)
{
    if (!QFile::exists(dictionaryPath))
        return;
    auto dictionary = std::make_unique<Dictionary>();
    dictionary->Patterns = hnj_hyphen_load(QFile::encodeName(dictionaryPath).constData());
    if (!dictionary->Patterns)
        return;
    dictionary->Charset = QByteArray(dictionary->Patterns->cset).trimmed();
    if (!QStringEncoder(dictionary->Charset.constData()).isValid())
        return;
    FDictionary = std::move(dictionary);
}

Hyphenator::~Hyphenator() = default;

std::vector<int> Hyphenator::BreaksAfterSign(QStringView word)
{
    std::vector<int> breaks;
    for (qsizetype i = 1; i + 1 < word.size(); ++i) {
        const QChar ch = word[i];
        // A hyphen joins two words ("Северо-Западного"), not a sign to a number ("-5"); a slash
        // joins anything ("руб./м.куб.").
        const bool hyphen = (ch == u'-' || ch == QChar(0x2010) || ch == QChar(0x2013)) && IsLetter(word[i - 1]);
        const bool slash = ch == u'/' && !word[i - 1].isSpace();
        if ((hyphen || slash) && !word[i + 1].isSpace())
            breaks.push_back(static_cast<int>(i + 1));
    }
    return breaks;
}

std::vector<int> Hyphenator::BreakPoints(QStringView word) const
{
    std::vector<int> breaks;
    if (!FDictionary)
        return breaks;
    qsizetype start = 0;
    while (start < word.size()) {
        while (start < word.size() && !IsLetter(word[start]))
            ++start;
        qsizetype end = start;
        while (end < word.size() && IsLetter(word[end]))
            ++end;
        const qsizetype letters = end - start;
        if (letters >= MinLettersLeft + MinLettersRight && letters <= LongestWord) {
            // Each letter on its own, so that a break after a byte can be traced to its letter.
            QStringEncoder encoder(FDictionary->Charset.constData());
            QByteArray bytes;
            std::vector<qsizetype> letterOfByte;
            bool encoded = true;
            for (qsizetype i = start; i < end && encoded; ++i) {
                const QString lower = word[i].toLower();
                const QByteArray one = encoder.encode(lower);
                encoded = !encoder.hasError() && !one.isEmpty() && !one.contains('?');
                bytes += one;
                letterOfByte.insert(letterOfByte.end(), static_cast<std::size_t>(one.size()), i);
            }
            if (encoded) {
                QByteArray hyphens(bytes.size() + 5, '\0');
                char** rep = nullptr;
                int* pos = nullptr;
                int* cut = nullptr;
                const int failed = hnj_hyphen_hyphenate3(FDictionary->Patterns, bytes.constData(),
                                                         static_cast<int>(bytes.size()), hyphens.data(), nullptr,
                                                         &rep, &pos, &cut, MinLettersLeft, MinLettersRight,
                                                         MinLettersLeft, MinLettersRight);
                for (qsizetype b = 0; failed == 0 && b + 1 < bytes.size(); ++b) {
                    // An odd number after the last byte of a letter: a break before the next one.
                    // A point that replaces letters (not used by Russian) is passed over.
                    if ((hyphens[b] & 1) == 0 || (rep && rep[b]))
                        continue;
                    const qsizetype letter = letterOfByte[static_cast<std::size_t>(b)];
                    if (letterOfByte[static_cast<std::size_t>(b + 1)] != letter)
                        breaks.push_back(static_cast<int>(letter + 1));
                }
                if (rep) {
                    for (qsizetype b = 0; b < bytes.size(); ++b)
                        std::free(rep[b]);
                    std::free(rep);
                }
                std::free(pos);
                std::free(cut);
            }
        }
        start = end;
    }
    return breaks;
}

} // namespace stumpex

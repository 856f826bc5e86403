#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace stumpex {

// Where a Russian word may be broken at the end of a line: the hyphenation patterns of the
// system's Russian dictionary (the one word processors use, from the `hyphen` dictionaries). A
// word keeps at least two letters on either side of a break. Without the dictionary no word has
// break points of its own, and the line breaker breaks a word only where it must.
class Hyphenator
{
public:
    // Where the system keeps the Russian patterns.
    static const QString DefaultDictionary;

    // Reads the patterns from a dictionary file; a missing or unreadable file leaves the
    // hyphenator without patterns (Loaded() false), never an error: the report is still made.
    explicit Hyphenator(const QString& dictionaryPath = DefaultDictionary);
    ~Hyphenator();
    Hyphenator(const Hyphenator&) = delete;
    Hyphenator& operator=(const Hyphenator&) = delete;

    bool Loaded() const { return FDictionary != nullptr; }

    // The places inside a word (a text without spaces) where it may be broken with a hyphen: each
    // is the index of the first character of the second part, in ascending order. Only runs of
    // letters are hyphenated; a word written with a hyphen or a slash can also break after it
    // (then without an added hyphen: see BreaksAfterSign).
    std::vector<int> BreakPoints(QStringView word) const;

    // The places after a hyphen or a slash inside a word, where a line can end without an added
    // hyphen.
    static std::vector<int> BreaksAfterSign(QStringView word);

private:
    struct Dictionary;
    std::unique_ptr<Dictionary> FDictionary;
};

} // namespace stumpex

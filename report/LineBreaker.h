#pragma once

#include <QString>

#include <vector>

namespace stumpex {

class Hyphenator;
class ReportTypeface;

struct BrokenLine
{
    QString Text;
    double Width = 0;
};

// Breaks a text into lines no wider than `width`, as a typesetter sets a narrow column: at line
// breaks and spaces first; a word that fits a line whole is never broken, it goes to the next
// line; a word wider than the whole line is broken at the last hyphenation point that fits, with
// a hyphen printed, or after a hyphen or slash of its own; only a word with no such point that
// fits (a long number, a word in another script) is broken after the last character that fits,
// with a hyphen between two letters. Spaces are kept as typed inside a line and dropped where
// the line breaks.
std::vector<BrokenLine> BreakLines(const QString& text, double width, const ReportTypeface& typeface,
                                   const Hyphenator& hyphenator);

} // namespace stumpex

#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace stumpex {

// The font every text of the report is set in, sized in layout units (1/96 inch).
QFont ReportFont();

// The report's one face at its one size, looked up once per character: how wide a text is and
// the glyphs that set it. The report's font has no kerning, so a text is as wide as its characters
// together, and texts are measured and set without shaping each one anew on every page. A text
// with a character the face lacks is measured by the font engine and set by the painter, which
// finds a face that has it.
class ReportTypeface
{
public:
    ReportTypeface();
    ReportTypeface(const ReportTypeface&) = delete;
    ReportTypeface& operator=(const ReportTypeface&) = delete;

    const QFont& Font() const { return FFont; }
    double Ascent() const { return FAscent; }
    double Descent() const { return FDescent; }
    double LineSpacing() const { return FLineSpacing; }
    // From the top of the first line to the bottom of the last.
    double TextHeight(std::size_t lines) const
    {
        return lines == 0 ? 0.0 : FAscent + FDescent + static_cast<double>(lines - 1) * FLineSpacing;
    }

    double Advance(QStringView text) const;
    // The width of every start of the text: `widths[i]` is the width of its first i characters.
    void PrefixWidths(QStringView text, std::vector<double>& widths) const;

    // The glyphs that set the text from the origin along the baseline; an empty run when the face
    // lacks one of its characters.
    QGlyphRun Glyphs(QStringView text) const;

private:
    struct Glyph
    {
        quint32 Index = 0;
        double Advance = 0;
        bool Known = false; // looked up
    };
    const Glyph& GlyphOf(char16_t ch) const;

    QFont FFont;
    QRawFont FRaw;
    QFontMetricsF FMetrics;
    double FAscent = 0;
    double FDescent = 0;
    double FLineSpacing = 0;
    // Latin and Cyrillic in a table, the rest as met.
    static constexpr char16_t TableSize = 0x500;
    mutable std::array<Glyph, TableSize> FTable{};
    mutable QHash<char16_t, Glyph> FOthers;
};

} // namespace stumpex

/*
 * Measures and sets report text in one face kept in a per-character cache. ReportFont builds the
 * font, the constructor derives a raw font and metrics from it, and GlyphOf fills the cache on
 * first use. Advance, PrefixWidths and Glyphs all read that cache. Each falls back differently
 * when a character has no glyph (index 0): Advance measures the whole text with the font metrics,
 * PrefixWidths measures that character alone, and Glyphs returns an empty run. The cache is
 * mutable, so these const calls still write to it.
 */
#include "report/ReportTypeface.h"

#include "report/ReportLayout.h"

#include <QList>
#include <QPointF>

namespace stumpex {

QFont ReportFont()
{
    // Liberation Serif stands in for Times New Roman where it is missing: same metrics.
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(ReportPage::FontPixels);
    font.setWeight(QFont::Normal);
    // Measured once at layout time and painted at any resolution: outlines, not hinted pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning, summing single-character advances gives the width the painter lays out.
    font.setKerning(false);
    return font;
}

ReportTypeface::ReportTypeface()
    : FFont(ReportFont()), FRaw(QRawFont::fromFont(FFont)), FMetrics(FFont), FAscent(FMetrics.ascent()),
      FDescent(FMetrics.descent()), FLineSpacing(FMetrics.lineSpacing())
{
}

// Marks the entry Known even when lookup fails, so a missing glyph is looked up once and then
// stays at index 0. Characters below TableSize index the array; others go into the hash, whose
// operator[] inserts a default entry.
const ReportTypeface::Glyph& ReportTypeface::GlyphOf(char16_t ch) const
{
    Glyph* glyph = nullptr;
    if (ch < TableSize) {
        glyph = &FTable[ch];
    } else {
        glyph = &FOthers[ch];
    }
    if (glyph->Known)
        return *glyph;
    glyph->Known = true;
    // Halves of a character beyond the basic plane have no glyph of their own.
    if (!FRaw.isValid() || QChar::isSurrogate(ch))
        return *glyph;
    const QChar character(ch);
    const QList<quint32> indexes = FRaw.glyphIndexesForString(QString(character));
    // A character that maps to several glyphs, or to glyph 0 (the face's missing glyph), keeps
    // index 0.
    if (indexes.size() != 1 || indexes.front() == 0)
        return *glyph;
    const QList<QPointF> advances = FRaw.advancesForGlyphIndexes(indexes, QRawFont::SeparateAdvances);
    if (advances.size() != 1)
        return *glyph;
    glyph->Index = indexes.front();
    glyph->Advance = advances.front().x();
    return *glyph;
}

double ReportTypeface::Advance(QStringView text) const
{
    double advance = 0;
    for (const QChar ch : text) {
        const Glyph& glyph = GlyphOf(ch.unicode());
        // One missing glyph sends the whole text to QFontMetricsF, which can take a fallback face.
        if (glyph.Index == 0)
            return FMetrics.horizontalAdvance(text.toString());
        advance += glyph.Advance;
    }
    return advance;
}

void ReportTypeface::PrefixWidths(QStringView text, std::vector<double>& widths) const
{
    // There are size()+1 entries and widths[0] stays 0. For example, "ab" with advances 5 and 6
    // gives {0, 5, 11}.
    widths.assign(static_cast<std::size_t>(text.size()) + 1, 0.0);
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Glyph& glyph = GlyphOf(text[i].unicode());
        if (glyph.Index != 0) {
            x += glyph.Advance;
        } else if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            x += FMetrics.horizontalAdvance(text.mid(i, 2).toString()); // the low half adds nothing
        } else if (!text[i].isLowSurrogate()) {
            x += FMetrics.horizontalAdvance(text[i]);
        }
        widths[static_cast<std::size_t>(i) + 1] = x;
    }
}

QGlyphRun ReportTypeface::Glyphs(QStringView text) const
{
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    double x = 0;
    for (const QChar ch : text) {
        const Glyph& glyph = GlyphOf(ch.unicode());
        // An empty run tells the caller to paint this text another way.
        if (glyph.Index == 0)
            return QGlyphRun();
        indexes.append(glyph.Index);
        positions.append(QPointF(x, 0));
        x += glyph.Advance;
    }
    QGlyphRun run;
    run.setRawFont(FRaw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return run;
}

} // namespace stumpex

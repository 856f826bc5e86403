#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

class QIODevice;

namespace stumpex {

class ChargeReport;

// The reports as one RTF document, set the way a word processor sets its own: A4 with the
// report's margins, Times New Roman 12 pt, Russian with automatic hyphenation. The title block is
// label and value on tab stops (a long value wraps under itself), the table a real table with its
// column widths, frames on every cell, a padding of a millimetre and rows that never split across
// pages, then the totals row, the closing sentence, the note and the signature on a tab stop. Each
// report after the first starts on a new page. The text is plain ASCII, every other character a
// Unicode escape with the Windows-1251 letter after it for readers without Unicode.
class ReportRtfStream
{
public:
    explicit ReportRtfStream(QIODevice& out);
    ~ReportRtfStream();
    ReportRtfStream(const ReportRtfStream&) = delete;
    ReportRtfStream& operator=(const ReportRtfStream&) = delete;

    // Throws Error when a write fails.
    void Add(const ChargeReport& report);
    void Finish();

private:
    QIODevice& FOut;
    int FReports = 0;
    bool FStarted = false;
};

QByteArray ReportRtf(const std::vector<ChargeReport>& reports);

} // namespace stumpex

#pragma once

#include "platform/sheet/BiffStream.h"

#include <QHash>
#include <QString>

#include <vector>

namespace stumpex {

// The shared string table of a workbook: every text cell refers to its string by index, and each
// distinct string is stored once.
class XlsSharedStrings
{
public:
    // The index of the text in the table, adding it when new; counts one more reference.
    quint32 Add(const QString& text);

    // Appends the table (an SST record with as many CONTINUE records as it needs) and its
    // index for quick lookup (EXTSST). Positions in that index count from the start of `stream`.
    void WriteTo(BiffStream& stream) const;

private:
    QHash<QString, quint32> FIndex;
    std::vector<QString> FStrings;
    quint32 FReferences = 0;
};

} // namespace stumpex

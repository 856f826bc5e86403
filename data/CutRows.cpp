#include "data/CutRows.h"

#include "data/CutItems.h"
#include "data/SpicesItems.h"

namespace stumpex {

TCutRows::TCutRows() = default;
TCutRows::~TCutRows() = default;
TCutRows::TCutRows(TCutRows&&) noexcept = default;
TCutRows& TCutRows::operator=(TCutRows&&) noexcept = default;

void TCutRows::TakeCurrent(TDMCuts& ADocument)
{
    const TableCursor& cut = ADocument.CutsTable().Cursor();
    if (!cut.HasCurrent())
        return;
    if (!FCuts) {
        FCuts = std::make_unique<DataTable>(CutsFieldDefs());
        FLines = std::make_unique<DataTable>(SpicesFieldDefs());
        FCutRow = FCuts->NewRow();
        FLineRow = FLines->NewRow();
    }
    cut.ValuesAt(cut.RecNo(), FCutRow);
    // The lines are read through a cursor of their own: the one the lower grid follows stays put.
    TableCursor lines(ADocument.DMCutsSpices().Spices());
    const int lineCount = lines.RecordCount();
    for (int i = 0; i < lineCount; ++i) {
        lines.ValuesAt(i, FLineRow);
        FLines->Append(FLineRow);
    }
    FCuts->Append(FCutRow);
}

std::int32_t TCutRows::ID(int AIndex) const
{
    const TableCursor cuts(*FCuts);
    const FieldValue id = cuts.ValueAt(AIndex, CutsColumn::ID);
    const std::int32_t* value = std::get_if<std::int32_t>(&id);
    return value ? *value : 0;
}

QString TCutRows::CutNumber(int AIndex) const
{
    if (!FCuts || AIndex < 0 || AIndex >= Count())
        return {};
    const TableCursor cuts(*FCuts);
    const FieldValue number = cuts.ValueAt(AIndex, CutsColumn::Cut);
    const QString* text = std::get_if<QString>(&number);
    return text ? *text : QString();
}

std::size_t TCutRows::MemoryBytes() const
{
    return FCuts ? FCuts->MemoryBytes() + FLines->MemoryBytes() : 0;
}

} // namespace stumpex

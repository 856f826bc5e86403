#include "StringTable.h"

#include "platform/text/IniFile.h"


namespace stumpex {

void TStringTable::LoadFromFile(const QString& AFileName, const QString& AName)
{
    FTable.clear();
    // Remembered first: a later Save reads the file afresh before writing, so a file that
    // couldn't be read now is never overwritten blindly.
    FFileName = AFileName;
    FName = AName;

    IniDocument document;
    document.LoadFromFile(AFileName);
    const QStringList lines = document.SectionLines(AName);
    FTable.reserve(lines.size());
    for (const QString& line : lines)
        FTable.append(IniLineValue(line));
}

void TStringTable::SaveToFile(const QString& AFileName, const QString& ATable)
{
    IniDocument document;
    document.LoadFromFile(AFileName);
    document.EraseSection(ATable);
    for (qsizetype i = 0; i < FTable.size(); ++i)
        document.WriteString(ATable, QLatin1Char('N') + QString::number(i), FTable.at(i));
    document.SaveToFile(AFileName);
    FChanged = false;
}

void TStringTable::Save()
{
    if (FChanged)
        SaveToFile(FFileName, FName);
}

void TStringTable::AddValue(const QString& Value)
{
    FTable.append(Value);
    FChanged = true;
}

void TStringTable::EditValue(const QString& OldValue, const QString& NewValue)
{
    const qsizetype index = IndexOf(OldValue);
    if (index < 0)
        return;
    FTable[index] = NewValue;
    FChanged = true;
}

void TStringTable::DeleteValue(const QString& Value)
{
    const qsizetype index = IndexOf(Value);
    if (index < 0)
        return;
    FTable.removeAt(index);
    FChanged = true;
}

void TStringTable::AssignTo(QStringList& target) const
{
    target = FTable;
}

qsizetype TStringTable::IndexOf(const QString& value) const
{
    for (qsizetype i = 0; i < FTable.size(); ++i) {
        if (QString::compare(FTable.at(i), value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace stumpex

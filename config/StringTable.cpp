#include "StringTable.h"

#include "platform/text/IniFile.h"

#include <algorithm>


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
    FLoaded = FTable;
}

void TStringTable::SaveToFile(const QString& AFileName, const QString& ATable)
{
    IniDocument document;
    document.LoadFromFile(AFileName);
    QStringList written = FTable;
    if (AFileName == FFileName && QString::compare(ATable, FName, Qt::CaseInsensitive) == 0) {
        QStringList theirs;
        for (const QString& line : document.SectionLines(ATable))
            theirs.append(IniLineValue(line));
        written = Merge(FLoaded, FTable, theirs);
    }
    document.EraseSection(ATable);
    for (qsizetype i = 0; i < written.size(); ++i)
        document.WriteString(ATable, QLatin1Char('N') + QString::number(i), written.at(i));
    document.SaveToFile(AFileName);
    FTable = written;
    FLoaded = written;
    FChanged = false;
}

namespace {

// The entries of `from` beyond those of `less`, counted one for one.
QStringList Beyond(const QStringList& from, QStringList less)
{
    QStringList result;
    for (const QString& text : from) {
        const qsizetype at = less.indexOf(text);
        if (at >= 0)
            less.removeAt(at);
        else
            result.append(text);
    }
    return result;
}

} // namespace

QStringList TStringTable::Added() const
{
    return Beyond(FTable, FLoaded);
}

QStringList TStringTable::Removed() const
{
    return Beyond(FLoaded, FTable);
}

QStringList TStringTable::Merge(const QStringList& base, const QStringList& ours, const QStringList& theirs)
{
    // Nobody else wrote the section: ours stands as it is, order and all.
    if (theirs == base)
        return ours;
    // Otherwise every text is counted in the three lists. What we added is added unless the other
    // program added the same (two offices typing the same new customer want one entry); what we
    // removed is removed unless the other program removed it too.
    const auto count = [](const QStringList& list, const QString& text) { return list.count(text); };
    QStringList result = theirs;
    QStringList seen;
    for (const QStringList* list : {&base, &ours}) {
        for (const QString& text : *list) {
            if (seen.contains(text))
                continue;
            seen.append(text);
            const qsizetype inBase = count(base, text);
            const qsizetype inOurs = count(ours, text);
            const qsizetype inTheirs = count(theirs, text);
            qsizetype wanted = inTheirs;
            if (inOurs > inBase)
                wanted = inTheirs <= inBase ? inTheirs + (inOurs - inBase) : std::max(inTheirs, inOurs);
            else if (inOurs < inBase)
                wanted = inTheirs >= inBase ? inTheirs - (inBase - inOurs) : std::min(inTheirs, inOurs);
            // Removals take the first entries, as a deletion does; additions go to the end in our order.
            for (qsizetype have = inTheirs; have > wanted; --have)
                result.removeAt(result.indexOf(text));
            for (qsizetype have = inTheirs; have < wanted; ++have)
                result.append(text);
        }
    }
    return result;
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

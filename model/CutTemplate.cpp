// The template cut: the section "DEFAULTCUTITEM" of the settings file, which a new cut starts from.
#include "Cut.h"

#include "platform/text/DateText.h"
#include "platform/values/DayDate.h"
#include "platform/text/IniFile.h"
#include "platform/text/NumberFormat.h"

#include <cmath>
#include <optional>

namespace stumpex {

namespace {

const QString NoteLineBreak = QStringLiteral("%n");

// Every line break of the note (CR LF, a lone CR, a lone LF) becomes "%n", so the note fits on
// one line of the file.
QString EncodeNote(const QString& note)
{
    QString result;
    result.reserve(note.size());
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note.at(i);
        if (c == u'\r') {
            result += NoteLineBreak;
            if (i + 1 < note.size() && note.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            result += NoteLineBreak;
        } else {
            result += c;
        }
    }
    return result;
}

// "%n" becomes "\n", the line break of the note editor. A "%n" the user typed comes back as a
// line break too: the file can't tell them apart.
QString DecodeNote(const QString& text)
{
    QString result = text;
    result.replace(NoteLineBreak, QStringLiteral("\n"));
    return result;
}

class TemplateReader
{
public:
    explicit TemplateReader(const IniDocument& ini) : FIni(ini) {}

    QString Text(QStringView key, const QString& defaultValue) const
    {
        return Raw(key).value_or(defaultValue);
    }

    int Integer(QStringView key, int defaultValue) const
    {
        const std::optional<QString> raw = Raw(key);
        if (!raw)
            return defaultValue;
        return ParseInt32(*raw).value_or(defaultValue);
    }

    bool Boolean(QStringView key, bool defaultValue) const
    {
        const std::optional<QString> raw = Raw(key);
        if (!raw)
            return defaultValue;
        const std::optional<std::int32_t> value = ParseInt32(*raw);
        return value ? *value != 0 : defaultValue;
    }

    double Real(QStringView key, double defaultValue) const
    {
        const std::optional<QString> raw = Raw(key);
        if (!raw)
            return defaultValue;
        return ParseReal(*raw).value_or(defaultValue);
    }

    // A missing or unreadable date is today.
    QDate Date(QStringView key) const
    {
        const std::optional<QString> raw = Raw(key);
        if (raw) {
            const QDate date = ParseShortDate(*raw);
            if (date.isValid())
                return date;
        }
        return Today();
    }

private:
    std::optional<QString> Raw(QStringView key) const { return FIni.Value(TCut::TemplateSection, key); }

    const IniDocument& FIni;
};

// A real in general format. Rounded to 15 significant digits, a value near the largest double
// becomes a number beyond it (1.79769313486232E308), which would read back as the default;
// such a value is written a hair below, as the largest 15-digit number that reads back.
QString Real(double value)
{
    QString text = FormatGeneral(value);
    if (!ParseReal(text) && std::isfinite(value))
        text = FormatGeneral(value * (1.0 - 1e-14));
    return text;
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void TCut::LoadFromFile(const QString& AFileName)
{
    IniDocument ini;
    ini.LoadFromFile(AFileName);
    LoadFromIni(ini);
}

void TCut::LoadFromIni(const IniDocument& AIni)
{
    const TemplateReader read(AIni);
    FTicket.SetCustomer(read.Text(u"Customer", {}));
    FLocation.SetGPLHOID(read.Integer(u"GPLHOID", 4));
    FLocation.SetForestryID(read.Integer(u"ForestryID", 3));
    FLocation.SetSubForestryID(read.Integer(u"SubForestryID", 1));
    FLocation.SetCompartment(read.Text(u"Compartment", QStringLiteral("1")));
    FLocation.SetStand(read.Text(u"Stand", QStringLiteral("1")));
    FLocation.SetCut(read.Text(u"Cut", QStringLiteral("1")));
    FTicket.SetNumber(read.Text(u"TicketNumber", QStringLiteral("1")));
    FTicket.SetIssueDate(read.Date(u"TicketDate"));
    // A fixed year, not the year of the date: what the program has always defaulted to.
    FTicket.SetYear(read.Integer(u"Year", 2023));
    SetPersonPosition(read.Text(u"Position", {}));
    SetPersonName(read.Text(u"Person", {}));
    SetCalcDate(read.Date(u"CalculateDate"));
    FInfo.SetInspectionDate(read.Date(u"InspectionDate"));
    FInfo.SetCutKind(read.Integer(u"CutKind", 1));
    FInfo.SetForestCategory(read.Integer(u"ForestCategory", 3));
    FInfo.SetForestType(read.Integer(u"ForestType", 2));
    FInfo.SetAge(read.Integer(u"Age", 81));
    FInfo.SetTaxesRank(read.Integer(u"TaxesRank", 1));
    FInfo.SetHardAccessed(read.Boolean(u"HardAccessed", false));
    FInfo.SetPolluted(read.Boolean(u"Polluted", false));
    FInfo.SetBuilding(read.Boolean(u"Building", false));
    FInfo.SetDiscount(read.Real(u"Discount", 0.0));
    FInfo.SetUserCoefficient(read.Real(u"UserCoefficient", 1.0));
    FInfo.SetMainSpices(read.Integer(u"MainSpices", 100100));
    SetNote(DecodeNote(read.Text(u"Note", {})));
}

void TCut::SaveToFile(const QString& AFileName) const
{
    // Read afresh: other parts of the program write their own sections of the same file.
    IniDocument ini;
    ini.LoadFromFile(AFileName);
    SaveToIni(ini);
    ini.SaveToFile(AFileName);
}

void TCut::SaveToIni(IniDocument& AIni) const
{
    const auto write = [&AIni](QStringView key, const QString& value) {
        AIni.WriteString(TemplateSection, key, value);
    };
    write(u"Customer", FTicket.Customer());
    write(u"GPLHOID", QString::number(FLocation.GPLHOID()));
    write(u"ForestryID", QString::number(FLocation.ForestryID()));
    write(u"SubForestryID", QString::number(FLocation.SubForestryID()));
    write(u"Compartment", FLocation.Compartment());
    write(u"Stand", FLocation.Stand());
    write(u"Cut", FLocation.Cut());
    write(u"TicketNumber", FTicket.Number());
    write(u"TicketDate", FormatShortDate(FTicket.IssueDate()));
    write(u"Year", QString::number(FTicket.Year()));
    write(u"Position", FPersonPosition);
    write(u"Person", FPersonName);
    write(u"CalculateDate", FormatShortDate(FCalcDate));
    write(u"InspectionDate", FormatShortDate(FInfo.InspectionDate()));
    write(u"CutKind", QString::number(FInfo.CutKind()));
    write(u"ForestCategory", QString::number(FInfo.ForestCategory()));
    write(u"ForestType", QString::number(FInfo.ForestType()));
    write(u"Age", QString::number(FInfo.Age()));
    write(u"TaxesRank", QString::number(FInfo.TaxesRank()));
    write(u"HardAccessed", Flag(FInfo.HardAccessed()));
    write(u"Polluted", Flag(FInfo.Polluted()));
    write(u"Building", Flag(FInfo.Building()));
    write(u"Discount", Real(FInfo.Discount()));
    write(u"UserCoefficient", Real(FInfo.UserCoefficient()));
    write(u"MainSpices", QString::number(FInfo.MainSpices()));
    write(u"Note", EncodeNote(FNote));
}

} // namespace stumpex

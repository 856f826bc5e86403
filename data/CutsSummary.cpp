/*
 * Builds a summary of charges across many cut documents and keeps it in three tables: a list of
 * cuts, totals per enterprise and district, and totals per species. ListSummaryDocuments turns the
 * user's files and folders into an ordered list of files. BuildSummary feeds each file to
 * AddDocument through one scratch document and skips repeats of the same file. AddDocument sums
 * each document into copies of the running groups and kinds and commits them only when the whole
 * document was read, so a failed document leaves no trace. Finish must run last: it sorts the
 * groups and kinds by Russian collation and writes them into the totals tables.
 */
#include "data/CutsSummary.h"

#include "data/CutItems.h"
#include "data/CutsList.h"
#include "data/SpicesItems.h"
#include "platform/table/TableScan.h"
#include "platform/text/WorkProgress.h"
#include "platform/values/Error.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <new>
#include <numeric>
#include <utility>

namespace stumpex {

namespace {

// A file's name on Linux takes at most 255 bytes, so at most 255 characters.
constexpr int DocumentNameSize = 255;
// Progress steps per document.
constexpr qint64 DocumentSteps = 1000;

// Matches names regardless of letter case and returns a copy of the first match. A name that is
// absent throws Error, so a summary table is never built with a field missing.
FieldDef FieldNamed(const std::vector<FieldDef>& fields, const QString& name)
{
    for (const FieldDef& field : fields)
        if (field.Name.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    throw Error(QStringLiteral("Нет поля %1.").arg(name));
}

std::vector<FieldDef> SummaryCutsFields()
{
    // The three leading fields sit at the positions SummaryCutsColumn gives them (0, 1, 2), so the
    // list fields start at FirstListField, 3. They follow in the order of CutsListColumns, each
    // with the type and size it has in the cuts table.
    std::vector<FieldDef> fields{{QStringLiteral("Document"), FieldType::Text, DocumentNameSize},
                                 {QStringLiteral("DocumentNo"), FieldType::Integer, 0},
                                 {QStringLiteral("ID"), FieldType::Integer, 0}};
    const std::vector<FieldDef> cuts = CutsFieldDefs();
    for (const GridColumn& column : CutsListColumns())
        fields.push_back(FieldNamed(cuts, column.FieldName));
    return fields;
}

std::vector<FieldDef> SummaryTotalsFields()
{
    const std::vector<FieldDef> cuts = CutsFieldDefs();
    // The field order here is the one SummaryTotalsColumn indexes. The two place names keep the
    // cuts table's types and sizes, so a name that fits a document also fits the totals.
    return {FieldNamed(cuts, QStringLiteral("Forestry")),
            FieldNamed(cuts, QStringLiteral("SubForestry")),
            {QStringLiteral("Cuts"), FieldType::Integer, 0},
            {QStringLiteral("Over"), FieldType::Double, 0},
            {QStringLiteral("ToPay"), FieldType::Money, 0}};
}

std::vector<FieldDef> SummarySpeciesFields()
{
    const std::vector<FieldDef> lines = SpicesFieldDefs();
    // Ordered to match SummarySpeciesColumn; the species name and code take their definitions from
    // the lines table.
    return {FieldNamed(lines, QStringLiteral("Spices")),
            FieldNamed(lines, QStringLiteral("SpicesID")),
            {QStringLiteral("Allowed"), FieldType::Double, 0},
            {QStringLiteral("Actual"), FieldType::Double, 0},
            {QStringLiteral("Over"), FieldType::Double, 0},
            {QStringLiteral("ToPay"), FieldType::Money, 0}};
}

// Names sort as a Russian reader expects (Ё beside Е, letter case second); names the collator
// counts equal keep a fixed order by their characters.
int CompareNames(const QCollator& collator, const QString& a, const QString& b)
{
    const int order = collator.compare(a, b);
    // The ordinal tie-break gives a fixed order to names the collator treats as equal, such as
    // names differing only in letter case. This hands std::sort a strict ordering, and the result
    // does not depend on the input order.
    return order != 0 ? order : QString::compare(a, b);
}

QCollator RussianCollator()
{
    // Built anew for each sort in Finish and ListSummaryDocuments, and once as a static for
    // CompareSummaryNames.
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

using GroupKey = std::pair<QString, QString>;   // enterprise, district

} // namespace

struct TCutsSummary::Group
{
    QString Forestry;
    QString SubForestry;
    int Cuts = 0;
    double Over = 0.0;
    Money ToPay;
};

struct TCutsSummary::Kind
{
    QString Spices;
    std::int32_t SpicesID = 0;
    double Allowed = 0.0;
    double Actual = 0.0;
    double Over = 0.0;
    Money ToPay;
};

// FRow is made from FCuts. This works because FCuts is declared before FRow in the class and so is
// constructed first. The same row object is reused for every appended cut.
TCutsSummary::TCutsSummary(bool keepCuts)
    : FCuts(std::make_unique<DataTable>(SummaryCutsFields())), FTotals(std::make_unique<DataTable>(SummaryTotalsFields())),
      FSpecies(std::make_unique<DataTable>(SummarySpeciesFields())), FKeepCuts(keepCuts), FRow(FCuts->NewRow())
{
}

Money InKopecks(Money value)
{
    // Kopeck is the number of Money units in one kopeck. Division truncates toward zero, so rest
    // carries the sign of units, and a half is pushed away from zero on either side: 1.235 becomes
    // 1.24, -1.235 becomes -1.24, and 1.234 becomes 1.23.
    constexpr std::int64_t Kopeck = Money::Scale / 100;
    const std::int64_t units = value.Units();
    std::int64_t kopecks = units / Kopeck;
    const std::int64_t rest = units % Kopeck;
    if (rest >= Kopeck / 2)
        ++kopecks;
    else if (rest <= -Kopeck / 2)
        --kopecks;
    return Money::FromUnits(kopecks * Kopeck);
}

int CompareSummaryNames(const QString& a, const QString& b)
{
    // The collator is built once, on the first call, and is shared by every later call.
    static const QCollator collator = RussianCollator();
    return CompareNames(collator, a, b);
}

TCutsSummary::~TCutsSummary() = default;

void TCutsSummary::Skip(const QString& fileName, const QString& reason)
{
    // Only records the reason; nothing already summed is touched.
    FSkipped.push_back(SummarySkip{fileName, reason});
}

bool TCutsSummary::AddDocument(const QString& fileName, TDMCuts& scratch)
{
    // A failed load still resets the scratch document with NewFile, so the next document starts
    // from an empty one. An allocation failure becomes a skip instead of ending the whole summary,
    // and there the partly read document is let go before the message is built.
    try {
        scratch.LoadFromFile(fileName);
    } catch (const Error& error) {
        Skip(fileName, error.Message());
        scratch.NewFile();
        return false;
    } catch (const std::bad_alloc&) {
        scratch.NewFile();
        Skip(fileName, QStringLiteral("Недостаточно памяти, чтобы открыть документ «%1».")
                           .arg(QDir::toNativeSeparators(fileName)));
        return false;
    }

    // What the document adds is worked out first and taken in only when every sum fits the money
    // type: a document is in the summary whole or not at all.
    DataTable& cuts = scratch.CutsTable();
    DataTable& lines = scratch.DMCutsSpices().Spices();
    // The cut count comes from the table's total count. ToPay starts at zero and grows with each
    // rounded charge below.
    SummaryDocument document{fileName, cuts.TotalCount(), Money()};
    // These are working copies: the running FGroups and FKinds change only at the end, after every
    // row has been read without error.
    std::vector<Group> groups = FGroups;
    std::vector<Kind> kinds = FKinds;
    // groupAt maps an (enterprise, district) pair to its index in groups. Both maps are rebuilt on
    // each call from the copies.
    QHash<GroupKey, std::size_t> groupAt;
    // One code can appear under several names, and each name stays a separate kind.
    QHash<std::int32_t, std::vector<std::size_t>> kindsOfCode; // a code's kinds, one per name
    for (std::size_t k = 0; k < groups.size(); ++k)
        groupAt.insert(GroupKey(groups[k].Forestry, groups[k].SubForestry), k);
    for (std::size_t k = 0; k < kinds.size(); ++k)
        kindsOfCode[kinds[k].SpicesID].push_back(k);
    Money grandTotal;
    try {
        // The rows are read where they are stored; cuts of one district mostly come together, so
        // a row of the same district as the one before needs no look-up.
        TableScan cut{TableCursor(cuts)};
        // SIZE_MAX means no group has been found yet, which forces a look-up for the first row.
        std::size_t last = SIZE_MAX;
        while (cut.Next()) {
            // Each charge is rounded before it is added anywhere, so the group, document and grand
            // totals are sums of billed kopecks.
            const Money toPay = InKopecks(cut.MoneyValue(CutsColumn::ToPay));
            const QStringView forestry = cut.Text(CutsColumn::Forestry);
            const QStringView subForestry = cut.Text(CutsColumn::SubForestry);
            // For example, three rows in district A followed by one in B cost two hash look-ups. A
            // key not seen before gets the next index and a new, empty group.
            if (last == SIZE_MAX || groups[last].Forestry != forestry || groups[last].SubForestry != subForestry) {
                const GroupKey key(forestry.toString(), subForestry.toString());
                auto found = groupAt.constFind(key);
                if (found == groupAt.constEnd()) {
                    found = groupAt.insert(key, groups.size());
                    groups.push_back(Group{key.first, key.second, 0, 0.0, Money()});
                }
                last = *found;
            }
            Group& group = groups[last];
            ++group.Cuts;
            group.Over += cut.Real(CutsColumn::Over);
            group.ToPay += toPay;
            document.ToPay += toPay;
        }
        // The lines table's master link is suspended for this scan, as the loader does while it
        // reads. The link is restored when allLines goes out of scope.
        const MasterLinkSuspension allLines(lines);
        TableScan line{TableCursor(lines)};
        while (line.Next()) {
            const std::int32_t code = line.Integer(SpicesColumn::SpicesID);
            const QStringView name = line.Text(SpicesColumn::Spices);
            // operator[] creates an empty list for a code not seen before. Within a code, the name
            // is searched one kind at a time; a new name appends a kind and records its index.
            std::vector<std::size_t>& named = kindsOfCode[code];
            std::size_t at = SIZE_MAX;
            for (const std::size_t k : named)
                if (kinds[k].Spices == name) {
                    at = k;
                    break;
                }
            if (at == SIZE_MAX) {
                at = kinds.size();
                named.push_back(at);
                kinds.push_back(Kind{name.toString(), code, 0.0, 0.0, 0.0, Money()});
            }
            Kind& kind = kinds[at];
            kind.Allowed += line.Real(SpicesColumn::VolumeAllowed);
            kind.Actual += line.Real(SpicesColumn::VolumeActual);
            kind.Over += line.Real(SpicesColumn::VolumeOver);
            // A species charge is summed unrounded here; Finish rounds it once.
            kind.ToPay += line.MoneyValue(SpicesColumn::CostToPay);
        }
        // Computed into a local so FGrandTotal changes only with the rest of the commit. An Error
        // from any step in this try, such as a sum that does not fit Money, skips the document and
        // adds its name to the message.
        grandTotal = FGrandTotal + document.ToPay;
    } catch (const Error& error) {
        Skip(fileName, QStringLiteral("%1 (документ «%2»)").arg(error.Message(), QDir::toNativeSeparators(fileName)));
        scratch.NewFile();
        return false;
    }

    // This is the index the document will have in FDocuments. It is stored in each of its cut rows
    // so that a row can be traced back to Documents().
    const int documentNo = static_cast<int>(FDocuments.size());
    const QString name = QFileInfo(fileName).fileName();
    if (FKeepCuts) {
        // sources[i] is the column of the document's cuts table that feeds summary field
        // FirstListField + i, matched by field name. ToPay is among them, and after the loop it is
        // overwritten with its rounded value.
        std::vector<int> sources;
        for (int field = SummaryCutsColumn::FirstListField; field < FCuts->FieldCount(); ++field)
            sources.push_back(cuts.FieldIndex(FCuts->Fields()[static_cast<std::size_t>(field)].Name));
        const int toPayField = FCuts->FieldIndex(QStringLiteral("ToPay"));
        // Rows are appended while the table's controls are frozen. Every field of FRow is set
        // again for each cut, so nothing carries over from the previous row.
        const ControlsFreeze quiet(*FCuts);
        TableCursor cut(cuts);
        for (cut.First(); !cut.Eof(); cut.Next()) {
            FRow.Set(SummaryCutsColumn::Document, name);
            FRow.Set(SummaryCutsColumn::DocumentNo, documentNo);
            FRow.Set(SummaryCutsColumn::ID, cut.AsInteger(CutsColumn::ID));
            for (std::size_t i = 0; i < sources.size(); ++i)
                FRow.Set(SummaryCutsColumn::FirstListField + static_cast<int>(i), cut.Value(sources[i]));
            // The charge as it is billed, so that the column adds up to the totals.
            FRow.Set(toPayField, InKopecks(cut.AsMoney(CutsColumn::ToPay)));
            FCuts->Append(FRow);
        }
    }
    // The commit: from here on the document counts in Documents(), in the totals and in CutCount.
    FGroups = std::move(groups);
    FKinds = std::move(kinds);
    FGrandTotal = grandTotal;
    FCutCount += document.Cuts;
    FDocuments.push_back(std::move(document));
    // The callback sees the cuts table while the document is still loaded; the NewFile call right
    // after it clears the scratch.
    if (DocumentRead)
        DocumentRead(name, cuts);
    // The document is let go before the next one is read.
    scratch.NewFile();
    return true;
}

void TCutsSummary::Finish()
{
    // Pointers are sorted instead of the vectors, so FGroups and FKinds keep their insertion
    // order.
    const QCollator collator = RussianCollator();
    std::vector<const Group*> groups;
    for (const Group& group : FGroups)
        groups.push_back(&group);
    // Sorted by enterprise, then by district. Each pair occurs only once in FGroups, so no further
    // tie-break is needed.
    std::sort(groups.begin(), groups.end(), [&](const Group* a, const Group* b) {
        const int forestry = CompareNames(collator, a->Forestry, b->Forestry);
        return forestry != 0 ? forestry < 0 : CompareNames(collator, a->SubForestry, b->SubForestry) < 0;
    });
    std::vector<const Kind*> kinds;
    for (const Kind& kind : FKinds)
        kinds.push_back(&kind);
    // Kinds with the same name but different codes are ordered by code.
    std::sort(kinds.begin(), kinds.end(), [&](const Kind* a, const Kind* b) {
        const int name = CompareNames(collator, a->Spices, b->Spices);
        return name != 0 ? name < 0 : a->SpicesID < b->SpicesID;
    });

    // The tables are cleared and then refilled, so calling Finish again after more documents
    // rebuilds the totals from all of them.
    FTotals->RemoveAll();
    {
        const ControlsFreeze quiet(*FTotals);
        RowValues row = FTotals->NewRow();
        for (const Group* group : groups) {
            row.Set(SummaryTotalsColumn::Forestry, group->Forestry);
            row.Set(SummaryTotalsColumn::SubForestry, group->SubForestry);
            row.Set(SummaryTotalsColumn::Cuts, group->Cuts);
            row.Set(SummaryTotalsColumn::Over, group->Over);
            row.Set(SummaryTotalsColumn::ToPay, group->ToPay);
            FTotals->Append(row);
        }
    }
    FSpecies->RemoveAll();
    {
        const ControlsFreeze quiet(*FSpecies);
        RowValues row = FSpecies->NewRow();
        for (const Kind* kind : kinds) {
            row.Set(SummarySpeciesColumn::Spices, kind->Spices);
            row.Set(SummarySpeciesColumn::SpicesID, kind->SpicesID);
            row.Set(SummarySpeciesColumn::Allowed, kind->Allowed);
            row.Set(SummarySpeciesColumn::Actual, kind->Actual);
            row.Set(SummarySpeciesColumn::Over, kind->Over);
            // Group charges are written unchanged because they are already sums of rounded
            // charges. A species charge is rounded here, once.
            row.Set(SummarySpeciesColumn::ToPay, InKopecks(kind->ToPay));
            FSpecies->Append(row);
        }
    }
    // Each table's cursor is left on its first row for whoever shows it next.
    for (DataTable* table : {FCuts.get(), FTotals.get(), FSpecies.get()})
        table->Cursor().First();
}

std::vector<GridColumn> SummaryCutsColumns()
{
    // The document's name comes first, 200 wide, with no format and no footer. The columns of the
    // cut list follow, moved out of the temporary vector.
    std::vector<GridColumn> columns{
        GridColumn{QStringLiteral("Document"), QStringLiteral("Документ"), 200, QString(), FooterKind::None, QString()}};
    for (GridColumn& column : CutsListColumns())
        columns.push_back(std::move(column));
    return columns;
}

std::vector<GridColumn> SummaryTotalsColumns()
{
    // The format string goes into both of GridColumn's format members, the fourth and the sixth. A
    // column given no format gets an empty one and no footer.
    const auto column = [](const char* field, const QString& title, int width, const char* format = "",
                           FooterKind footer = FooterKind::None) {
        return GridColumn{QLatin1String(field), title, width, QLatin1String(format), footer, QLatin1String(format)};
    };
    return {
        column("Forestry", QStringLiteral("Лесхоз"), 220),
        column("SubForestry", QStringLiteral("Лесничество"), 180),
        column("Cuts", QStringLiteral("Лесосек"), 64, "#,##0", FooterKind::Sum),
        column("Over", QStringLiteral("Превышение"), 90, "#,##0.###", FooterKind::Sum),
        column("ToPay", QStringLiteral("Доначислено"), 100, "#,##0.00", FooterKind::Sum),
    };
}

std::vector<GridColumn> SummarySpeciesColumns()
{
    const auto column = [](const char* field, const QString& title, int width, const char* format = "",
                           FooterKind footer = FooterKind::None) {
        return GridColumn{QLatin1String(field), title, width, QLatin1String(format), footer, QLatin1String(format)};
    };
    return {
        column("Spices", QStringLiteral("Порода"), 101),
        column("SpicesID", QStringLiteral("Код"), 60),
        // Volumes are kept to the thousandth of a cubic metre and shown with all three decimals.
        column("Allowed", QStringLiteral("Разрешено"), 90, "#,##0.000", FooterKind::Sum),
        column("Actual", QStringLiteral("Заготовлено"), 90, "#,##0.000", FooterKind::Sum),
        column("Over", QStringLiteral("Превышение"), 90, "#,##0.000", FooterKind::Sum),
        column("ToPay", QStringLiteral("К оплате"), 100, "#,##0.00", FooterKind::Sum),
    };
}

SummarySources ListSummaryDocuments(const QStringList& paths)
{
    SummarySources sources;
    const QCollator collator = RussianCollator();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Anything that is not a folder, including a path that does not exist, is passed on
        // unchanged. Reading it later produces its reason for being skipped.
        if (!info.isDir()) {
            sources.Files.append(path);
            continue;
        }
        QDir folder(path);
        if (!folder.isReadable()) {
            sources.Problems.push_back(SummarySkip{
                path, QStringLiteral("Не удается прочитать папку «%1».").arg(QDir::toNativeSeparators(path))});
            continue;
        }
        QFileInfoList found;
        // QDir::System brings pipes, devices, sockets and broken links: a reader names them.
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            if (entry.suffix().compare(u"stx", Qt::CaseInsensitive) == 0)
                found.append(entry);
        if (found.isEmpty()) {
            sources.Problems.push_back(SummarySkip{
                path, QStringLiteral("В папке «%1» нет документов (*.stx).").arg(QDir::toNativeSeparators(path))});
            continue;
        }
        // Only a folder's own entries are sorted; files and folders named by the user keep the
        // order they were given in.
        std::sort(found.begin(), found.end(), [&](const QFileInfo& a, const QFileInfo& b) {
            return CompareNames(collator, a.fileName(), b.fileName()) < 0;
        });
        for (const QFileInfo& entry : found)
            sources.Files.append(entry.filePath());
    }
    return sources;
}

std::unique_ptr<TCutsSummary> BuildSummary(const QStringList& paths, const SummaryDocumentStart& started)
{
    auto summary = std::make_unique<TCutsSummary>();
    const SummarySources sources = ListSummaryDocuments(paths);
    for (const SummarySkip& problem : sources.Problems)
        summary->Skip(problem.FileName, problem.Reason);

    TDMCuts scratch;
    // Holds the canonical paths of the documents taken in so far.
    QSet<QString> seen;
    const int count = static_cast<int>(sources.Files.size());
    // Each document gets a share of DocumentSteps. With no files the whole is still 1000 rather
    // than zero. With 3 files the whole is 3000, and the second document runs from 1000 to 2000.
    const qint64 whole = std::max<qint64>(1, count) * DocumentSteps;
    for (int index = 0; index < count; ++index) {
        const QString& fileName = sources.Files.at(index);
        if (started)
            started(index, count, fileName);
        ReportProgress(index * DocumentSteps, whole);
        // The same file under another path (a link, "./", a folder and a file in it) is the same file.
        const QString canonical = QFileInfo(fileName).canonicalFilePath();
        // A path that does not exist has an empty canonical path, so it is never treated as a
        // repeat.
        if (!canonical.isEmpty() && seen.contains(canonical)) {
            summary->Skip(fileName, QStringLiteral("Документ «%1» уже учтен в сводке: повтор пропущен.")
                                        .arg(QDir::toNativeSeparators(fileName)));
            continue;
        }
        // Confines the progress reported while this document is read to its own share.
        const ProgressPart part(index * DocumentSteps, DocumentSteps, whole);
        // Only a document that was added is remembered. A failed document named again is read
        // again and skipped with its own reason.
        if (summary->AddDocument(fileName, scratch) && !canonical.isEmpty())
            seen.insert(canonical);
    }
    ReportProgress(whole, whole);
    // Runs after the last document, so the totals tables cover every document taken in.
    summary->Finish();
    return summary;
}

} // namespace stumpex

#pragma once

#include "platform/sheet/GridColumnsModel.h"
#include "platform/table/DataTable.h"
#include "platform/values/Money.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace stumpex {

class TDMCuts;

// A document the summary read, with what it contributed.
struct SummaryDocument
{
    QString FileName;
    int Cuts = 0;
    Money ToPay; // the sum of its cuts' charges, each in whole kopecks as it is billed
};

// A document the summary could not take, and why (the message the window would show).
struct SummarySkip
{
    QString FileName;
    QString Reason;
};

// Fields of the summary's list of cuts: the document's name, the cut's place in the list of
// documents (its document and ID, so that the row can open it), then the fields of the list of
// cuts under the names and sizes of the cuts table.
namespace SummaryCutsColumn {
inline constexpr int Document = 0;   // "Document": the file's name without its folder
inline constexpr int DocumentNo = 1; // "DocumentNo": the document in Documents(), from 0
inline constexpr int ID = 2;         // "ID": the cut's ID in its document
inline constexpr int FirstListField = 3;
} // namespace SummaryCutsColumn

// Fields of the totals by enterprise and district.
namespace SummaryTotalsColumn {
inline constexpr int Forestry = 0;
inline constexpr int SubForestry = 1;
inline constexpr int Cuts = 2;
inline constexpr int Over = 3;
inline constexpr int ToPay = 4;
} // namespace SummaryTotalsColumn

// Fields of the totals by species.
namespace SummarySpeciesColumn {
inline constexpr int Spices = 0;
inline constexpr int SpicesID = 1;
inline constexpr int Allowed = 2;
inline constexpr int Actual = 3;
inline constexpr int Over = 4;
inline constexpr int ToPay = 5;
} // namespace SummarySpeciesColumn

// The charges of many documents in three tables: every cut of every document in the order the
// documents were added and each document's own order; the cuts, over-harvested volume and charge
// per enterprise and district, sorted by them; and the volumes and charges per species, sorted by
// name. Documents are read one at a time into a scratch document and then let go, so the summary
// holds no more than one open document besides its own rows.
//
// A charge is billed per cut in whole kopecks: each cut's charge is taken rounded to the kopeck
// as it is shown (halves away from zero), and every total - by district, enterprise, document and
// in all - is the exact sum of those rounded charges, so that the rows add up to the totals as
// they are shown. The charge of a species is the sum of its lines rounded to the kopeck once.
//
// A summary that keeps no cuts (keepCuts false) holds only the totals: each document's cuts are
// handed to DocumentRead while the document is open, for a caller that writes them as they come.
class TCutsSummary
{
public:
    explicit TCutsSummary(bool keepCuts = true);
    ~TCutsSummary();
    TCutsSummary(const TCutsSummary&) = delete;
    TCutsSummary& operator=(const TCutsSummary&) = delete;

    // Reads a document as the window opens it, into the scratch document, and adds its cuts and
    // lines. A document that can't be read adds nothing and is listed in Skipped() with the reason.
    // Returns whether it was added.
    bool AddDocument(const QString& fileName, TDMCuts& scratch);
    // Told of each document taken in, with its cuts table, before the document is let go.
    std::function<void(const QString& name, DataTable& cuts)> DocumentRead;
    // Lists a source as skipped without reading it (a folder that can't be read, say).
    void Skip(const QString& fileName, const QString& reason);
    // Puts the totals into their tables; call once every document is added.
    void Finish();

    const std::vector<SummaryDocument>& Documents() const { return FDocuments; }
    const std::vector<SummarySkip>& Skipped() const { return FSkipped; }

    DataTable& Cuts() { return *FCuts; }
    DataTable& Totals() { return *FTotals; }
    DataTable& Species() { return *FSpecies; }

    // Sums over every document: the charges of all cuts (equal to the documents' own totals
    // added up), the number of cuts.
    Money GrandTotal() const { return FGrandTotal; }
    qint64 CutCount() const { return FCutCount; }

private:
    struct Group;
    struct Kind;

    std::vector<SummaryDocument> FDocuments;
    std::vector<SummarySkip> FSkipped;
    std::unique_ptr<DataTable> FCuts;
    std::unique_ptr<DataTable> FTotals;
    std::unique_ptr<DataTable> FSpecies;
    std::vector<Group> FGroups;
    std::vector<Kind> FKinds;
    Money FGrandTotal;
    qint64 FCutCount = 0;
    bool FKeepCuts = true;
    RowValues FRow;
};

// A charge as it is billed and shown: rounded to whole kopecks, halves away from zero.
Money InKopecks(Money value);

// Names as a Russian reader orders them: Ё beside Е, letter case second, numbers in names by
// their value ("Лесхоз 2" before "Лесхоз 10"); names that compare equal keep a fixed order by
// their characters. Negative, zero or positive.
int CompareSummaryNames(const QString& a, const QString& b);

// The columns of the three tables as the summary's grids show them and its workbook writes them:
// the list of cuts is "Документ" followed by the columns of the list of cuts.
std::vector<GridColumn> SummaryCutsColumns();
std::vector<GridColumn> SummaryTotalsColumns();
std::vector<GridColumn> SummarySpeciesColumns();

// The documents the summary reads for what the user named: a file as it is, a folder as the
// ".stx" entries directly inside it (letter case ignored; a pipe or a device under such a name too,
// so that reading it names it among the skipped), sorted by name. A folder that can't be listed is
// a problem to report; so is a folder without documents.
struct SummarySources
{
    QStringList Files;
    std::vector<SummarySkip> Problems;
};
SummarySources ListSummaryDocuments(const QStringList& paths);

// Told before each document is read: its place (from 0), how many there are, its name.
using SummaryDocumentStart = std::function<void(int index, int count, const QString& fileName)>;

// Reads every document named (files and folders, see ListSummaryDocuments) in order and
// finishes the summary. A document counted twice would double its charges: one named again (by
// any path to the same file) is read once, and the repeat is listed as skipped. Reports progress
// through ReportProgress, one share per document.
std::unique_ptr<TCutsSummary> BuildSummary(const QStringList& paths, const SummaryDocumentStart& started = {});

} // namespace stumpex

#pragma once

#include "data/CutsSummary.h"
#include "data/SummaryExport.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace stumpex {

// What a summary written as it was read did.
struct StreamedSummary
{
    // The totals and the documents taken in (its list of cuts is not kept).
    std::unique_ptr<TCutsSummary> Summary;
    // Every source left out, with the reason, in the order the sources were named.
    std::vector<SummarySkip> Skipped;
    bool Written = false;
};

// The summary of the named documents (files and folders, see ListSummaryDocuments) written into a
// file without holding more than one document at a time: the cuts go to the list as each
// document is read, the totals are sums kept on the way, and its sheets of totals follow the list.
// The file holds the same bytes as ExportSummary of a summary built by BuildSummary of the same
// documents.
//
// Before any document is read each one is looked at: a file that is not a document (an empty one
// included) is left out, and a workbook for more cuts than a worksheet's rows, as the documents'
// headers count them, is refused with an Error. A document that turns out damaged while it is
// read is left out and the file is written again without it (a workbook states its number of rows
// before them). Nothing is written when no document can be read, or with strict when any source
// is left out. Throws Error when the file can't be written; an older file then stays as it was.
StreamedSummary WriteStreamedSummary(const QStringList& paths, const QString& fileName, SummaryFormat format,
                                     bool strict, const SummaryDocumentStart& started = {});

// The number of cuts a document's header announces, bounded by what its size could hold. Throws
// Error with the message a read would give for a file that can't be opened or is not a document
// (an empty file included).
qint64 AnnouncedCuts(const QString& fileName);

} // namespace stumpex

/*
 * Reads documents for the commands. The file is first checked to start like a document, then the
 * given cuts module is reset and the file is streamed into its cuts and species tables. The
 * version the reader found is returned. The two public readers differ only in the part passed to
 * TStreamCutFile.
 */
#include "cli/DocumentFile.h"

#include "data/CutItems.h"
#include "data/DataStore.h"
#include "platform/values/Error.h"

namespace stumpex::cli {

void RequireDocument(const QString& fileName)
{
    if (ExamineDocumentFile(fileName) != DocumentFileKind::Document)
        throw Error(NotADocumentText(fileName));
}

namespace {

std::int32_t Read(TDMCuts& document, const QString& fileName, TStreamCutFile::Part part)
{
    RequireDocument(fileName);
    // The module is reset before loading, so the reader fills tables in a new document's state
    // whatever the module held before.
    document.NewFile();
    TStreamCutFile reader(document.CutsTable(), document.DMCutsSpices().Spices());
    reader.LoadFile(fileName, part);
    // The file was replaced by another kind between the look and the read.
    if (!reader.IsDocument())
        throw Error(NotADocumentText(fileName));
    return reader.Version();
}

} // namespace

std::int32_t ReadDocument(TDMCuts& document, const QString& fileName)
{
    return Read(document, fileName, TStreamCutFile::Part::Whole);
}

std::int32_t ReadDocumentCuts(TDMCuts& document, const QString& fileName)
{
    return Read(document, fileName, TStreamCutFile::Part::Cuts);
}

} // namespace stumpex::cli

#include "cli/DocumentFile.h"

#include "data/CutItems.h"
#include "data/DataStore.h"
#include "platform/values/Error.h"

namespace stumpex::cli {

std::int32_t ReadDocument(TDMCuts& document, const QString& fileName)
{
    document.NewFile();
    TStreamCutFile reader(document.CutsTable(), document.DMCutsSpices().Spices());
    reader.LoadFile(fileName);
    if (!reader.IsDocument())
        throw Error(NotADocumentText(fileName));
    return reader.Version();
}

} // namespace stumpex::cli

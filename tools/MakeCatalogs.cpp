// Makes the catalog files of the program folder from their readable sources:
//   stumpex-make-catalogs <source folder> <output folder>
// Each catalog's source (GPLHO.txt, ...) holds one line per row as the catalog text export writes
// it, in UTF-8, with '#' comment lines; the output is the catalog's table file (GPLHOTable.cds, ...).
#include "data/CatalogSchemas.h"
#include "data/CatalogText.h"
#include "platform/values/Error.h"
#include "platform/table/TableFile.h"

#include <QDir>
#include <QString>

#include <cstdio>

using namespace stumpex;

namespace {

QString Utf8Text(const QByteArray& bytes)
{
    static const QByteArray Bom("\xEF\xBB\xBF");
    return QString::fromUtf8(bytes.startsWith(Bom) ? bytes.sliced(Bom.size()) : bytes);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QDir sources(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    if (!output.exists() && !QDir().mkpath(output.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[2]);
        return 1;
    }
    try {
        for (const CatalogSchema& schema : CatalogSchemas()) {
            const QString source = sources.filePath(schema.SourceName);
            const auto table = MakeCatalogTable(schema.Id);
            CatalogText::Read(*table, Utf8Text(CatalogText::ReadFile(source)), source);
            TableFile::Save(*table, output.filePath(schema.FileName));
        }
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

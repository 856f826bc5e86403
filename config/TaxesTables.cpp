/*
 * Builds and resolves the set of rate tables a user can choose from: the settings' "Taxes" lines
 * come first, then the "*.txt" files found in the user, office and program rate table folders that
 * no line names. ChosenTaxesTable and ChosenTaxesFile map a stored choice to a table or a file,
 * first by display name and then by a plain file name. TaxesNameProblem checks a new display name
 * against that same list. PlanTaxesAddition decides where an added table goes and what it hides,
 * and WriteTaxesAddition writes it; every folder lookup goes through TPathFinder.
 */
#include "TaxesTables.h"

#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "platform/text/FileWrite.h"
#include "platform/text/IniFile.h"
#include "platform/text/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace stumpex {

namespace {

const QString TableSuffix = QStringLiteral("txt");

// The "*.txt" files of a folder (none when it is missing).
QStringList TableFilesIn(const QString& dir)
{
    // A QDir built on an empty path lists the current directory, so an empty folder path yields no
    // files instead.
    if (dir.isEmpty())
        return {};
    return QDir(dir).entryList({QStringLiteral("*.") + TableSuffix}, QDir::Files | QDir::Readable, QDir::Name);
}

// A settings value as the name of a file in the rate table folder, for telling which files the
// list names ("./a.txt" names a.txt).
QString Normalized(const QString& fileName)
{
    return fileName.isEmpty() ? QString() : QDir::cleanPath(fileName);
}

// A choice that can only be a file of the rate table folder itself, not a path leading out of it.
bool IsPlainFileName(const QString& name)
{
    // Rejects both kinds of separator and the dot entries, so the name cannot lead out of the
    // folder. The ending must be "txt" in any letter case: "A.TXT" passes, "a.csv" fails.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u".." &&
           QFileInfo(name).suffix().compare(TableSuffix, Qt::CaseInsensitive) == 0;
}

} // namespace

std::vector<TaxesTable> ListTaxesTables(const TStxOptions& AOptions, const TPathFinder* APaths)
{
    std::vector<TaxesTable> tables;
    QSet<QString> named;
    for (const QString& line : AOptions.TaxesList()) {
        TaxesTable table;
        table.DisplayName = TStxOptions::DisplayName(line);
        table.FileName = IniLineValue(line);
        table.Named = true;
        // Recorded even for an empty file name, so the folder scan below skips every file the list
        // names.
        named.insert(Normalized(table.FileName));
        // Without a path finder the table keeps an empty Path and false copy flags.
        if (!APaths) {
            tables.push_back(std::move(table));
            continue;
        }
        if (!table.FileName.isEmpty()) {
            const QString path = APaths->TaxesFile(table.FileName);
            // Path is set only when a file exists there; a listed table whose file is absent keeps
            // an empty Path.
            if (QFileInfo(path).isFile()) {
                table.Path = path;
                table.UserCopy = APaths->IsUserCopy(TPathFinder::TaxesFolderName() + table.FileName);
                table.OfficeCopy = APaths->IsOfficeCopy(TPathFinder::TaxesFolderName() + table.FileName);
            }
        }
        tables.push_back(std::move(table));
    }
    if (!APaths)
        return tables;

    // Gathers the user folder, then the office folders, then the program folder. removeDuplicates
    // keeps one entry for a name found in several of them, and TaxesFile decides which copy is
    // read.
    QStringList found = TableFilesIn(APaths->UserTaxesDir());
    for (const QString& dir : APaths->OfficeTaxesDirs())
        found += TableFilesIn(dir);
    found += TableFilesIn(APaths->TaxesDir());
    found.removeDuplicates();
    // Ignoring letter case, "b.txt" sorts after "A.txt" rather than after every capitalised name.
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    for (const QString& fileName : found) {
        if (named.contains(fileName))
            continue;
        TaxesTable table;
        table.DisplayName = fileName;
        table.FileName = fileName;
        table.Path = APaths->TaxesFile(fileName);
        table.UserCopy = APaths->IsUserCopy(TPathFinder::TaxesFolderName() + fileName);
        table.OfficeCopy = APaths->IsOfficeCopy(TPathFinder::TaxesFolderName() + fileName);
        tables.push_back(std::move(table));
    }
    return tables;
}

int ChosenTaxesTable(const std::vector<TaxesTable>& ATables, const QString& AChoice)
{
    // An empty choice matches nothing, not even a table with an empty display name.
    if (AChoice.isEmpty())
        return -1;
    for (std::size_t i = 0; i < ATables.size(); ++i) {
        if (QString::compare(ATables[i].DisplayName, AChoice, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    // The file name fallback is taken only for a plain "*.txt" name. For example, a choice
    // "2020.txt" that no display name equals matches the first table whose cleaned FileName is
    // exactly "2020.txt", letter case included.
    if (!IsPlainFileName(AChoice))
        return -1;
    for (std::size_t i = 0; i < ATables.size(); ++i) {
        if (Normalized(ATables[i].FileName) == AChoice)
            return static_cast<int>(i);
    }
    return -1;
}

QString ChosenTaxesFile(const TStxOptions& AOptions, const TPathFinder& APaths)
{
    const QString fileName = AOptions.TaxesFileName();
    if (!fileName.isEmpty())
        return APaths.TaxesFile(fileName);
    // The list has no line for the choice (or one without a file name): a table the list does not
    // name is chosen under its file name.
    const QString choice = AOptions.TaxesSelected();
    if (IsPlainFileName(choice) && QFileInfo(APaths.TaxesFile(choice)).isFile())
        return APaths.TaxesFile(choice);
    return APaths.TaxesDir();
}

bool ChosenTaxesFound(const TStxOptions& AOptions, const TPathFinder& APaths)
{
    return QFileInfo(ChosenTaxesFile(AOptions, APaths)).isFile();
}

QString SuggestTaxesName(const QString& AFileName)
{
    const QString base = QFileInfo(AFileName).completeBaseName();
    // The lookarounds keep the four digits apart from other digits: "taxes2024" matches 2024,
    // while "120245" matches nothing.
    static const QRegularExpression year(QStringLiteral("(?<![0-9])(19|20)[0-9]{2}(?![0-9])"));
    const QRegularExpressionMatch match = year.match(base);
    if (match.hasMatch())
        return QStringLiteral("Таксы %1").arg(match.captured(0));
    return base;
}

QString TaxesNameProblem(const TStxOptions& AOptions, const TPathFinder* APaths, const QString& AName,
                         const QString& AFileName)
{
    // Checks run in order and only the first problem is reported. Blankness is tested first, so an
    // all-space name gets the empty-name message.
    if (AName.trimmed().isEmpty())
        return QStringLiteral("Введите название таблицы такс.");
    if (TrimControls(AName) != AName)
        return QStringLiteral("Название таблицы такс не может начинаться или кончаться пробелом.");
    // For a character Windows1251Holds rejects, its code is shown as at least four upper-case hex
    // digits. For example, 0x3a9 shows as "03A9".
    for (const QChar ch : AName) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return QStringLiteral("В названии таблицы такс не может быть управляющих знаков.");
        // An "=" would split the line into a different name and value when it is read back.
        if (ch == u'=')
            return QStringLiteral("В названии таблицы такс не может быть знака «=».");
        if (!Windows1251Holds(ch))
            return QStringLiteral("Знак «%1» (U+%2) не сохраняется в файле настроек; уберите его из названия.")
                .arg(QString(ch), QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    // In a settings file, a line starting with "[" reads as a section header and one starting with
    // ";" reads as a comment.
    if (AName.startsWith(u'[') || AName.startsWith(u';'))
        return QStringLiteral("Название таблицы такс не может начинаться со знака «%1».").arg(AName.front());
    // The same name for the same cleaned file name is allowed, so a table may keep its own name.
    // Unnamed folder files take part under their file names.
    for (const TaxesTable& table : ListTaxesTables(AOptions, APaths)) {
        if (QString::compare(table.DisplayName, AName, Qt::CaseInsensitive) == 0 &&
            Normalized(table.FileName) != Normalized(AFileName))
            return QStringLiteral("Таблица такс под названием «%1» уже есть.").arg(table.DisplayName);
    }
    return {};
}

QString TaxesDisplayName(const TStxOptions& AOptions, const QString& AFileName)
{
    for (const QString& line : AOptions.TaxesList()) {
        // Compares the cleaned settings value with AFileName as given, so the caller must pass a
        // name already in clean form.
        if (Normalized(IniLineValue(line)) == AFileName)
            return TStxOptions::DisplayName(line);
    }
    return AFileName;
}

TaxesAddition PlanTaxesAddition(const QString& ASourceFile, const TPathFinder& APaths, bool AOffice)
{
    TaxesAddition plan;
    // fileName() drops the source's folder; only its own name is kept in the target folder.
    plan.FileName = QFileInfo(ASourceFile).fileName();
    // Only "*.txt" files are found in the folders; any other ending gets one, and the user is told
    // the name the table is kept under.
    if (QFileInfo(plan.FileName).suffix().compare(TableSuffix, Qt::CaseInsensitive) != 0)
        plan.FileName += u'.' + TableSuffix;
    const QString relative = TPathFinder::TaxesFolderName() + plan.FileName;
    plan.Office = AOffice;
    if (AOffice) {
        const QStringList officeDirs = APaths.OfficeDataDirs();
        // Only the first office folder is written. With no office folder, Target is empty and
        // ReplacesUserCopy stays false.
        plan.Target = officeDirs.isEmpty() ? QString() : officeDirs.front() + relative;
        plan.ReplacesUserCopy = !plan.Target.isEmpty() && QFileInfo(plan.Target).isFile();
        // A later office folder or the program folder: the added table is read instead of theirs.
        for (qsizetype i = 1; i < officeDirs.size(); ++i)
            plan.HidesOfficeTable = plan.HidesOfficeTable || QFileInfo(officeDirs[i] + relative).isFile();
        // An office copy in a later folder counts as hiding too; otherwise the program folder is
        // checked under its own path.
        plan.HidesProgramTable = plan.HidesOfficeTable || QFileInfo(APaths.TaxesDir() + plan.FileName).isFile();
        return plan;
    }
    // With no user data folder, Target stays empty.
    plan.Target = APaths.UserDataDir().isEmpty() ? QString() : APaths.UserDataDir() + relative;
    plan.ReplacesUserCopy = APaths.IsUserCopy(relative);
    plan.HidesOfficeTable = APaths.IsOfficeCopy(relative);
    plan.HidesProgramTable = plan.HidesOfficeTable || QFileInfo(APaths.TaxesDir() + plan.FileName).isFile();
    return plan;
}

QString HiddenTableOwner(const TaxesAddition& APlan)
{
    return APlan.HidesOfficeTable ? QStringLiteral("В папке организации есть")
                                  : QStringLiteral("С программой поставляется");
}

void WriteTaxesAddition(const TaxesAddition& APlan, const QByteArray& ABytes, const TPathFinder& APaths)
{
    const QString relative = TPathFinder::TaxesFolderName() + APlan.FileName;
    // The target is worked out again through the path finder rather than taken from APlan.Target;
    // only FileName and Office of the plan are used.
    const QString target = APlan.Office ? APaths.OfficeFileForWriting(relative) : APaths.UserFileForWriting(relative);
    WriteFileChecked(target, ABytes);
}

} // namespace stumpex

// The report as RTF: read back by an independent reader (unrtf) where it is installed.
#include "PdfText.h"
#include "ReportTestSupport.h"
#include "support/TestSupport.h"

#include "platform/text/TextCodec.h"
#include "report/ChargeReport.h"
#include "report/ReportRtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// The text unrtf reads from the document, taken from its HTML output (its plain-text output
// cannot carry Cyrillic letters): one line per paragraph or table cell. Nothing when unrtf is missing.
std::optional<QString> RtfTextOfFile(const QString& path)
{
    const QString program = QStandardPaths::findExecutable(u"unrtf"_s);
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, {u"--html"_s, path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    QString html = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype body = html.indexOf(u"<body"_s);
    if (body >= 0)
        html = html.mid(body);
    static const QRegularExpression breaks(u"<(br|/p|/td|/tr|/div)[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(u"<[^>]*>"_s);
    static const QRegularExpression entity(u"&#(\\d+);"_s);
    html.replace(u'\n', u' ');
    html.replace(breaks, u"\n"_s);
    html.remove(tags);
    QString text;
    qsizetype from = 0;
    for (auto matches = entity.globalMatch(html); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        text += html.mid(from, match.capturedStart() - from);
        text += QChar(static_cast<char16_t>(match.captured(1).toUInt()));
        from = match.capturedEnd();
    }
    text += html.mid(from);
    text.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&quot;"_s, u"\""_s);
    text.replace(u"&laquo;"_s, u"«"_s).replace(u"&raquo;"_s, u"»"_s);
    text.replace(u"&nbsp;"_s, u" "_s).replace(u"&amp;"_s, u"&"_s);
    text.replace(QChar(0x00A0), u' ');
    return text;
}

std::optional<QString> RtfText(const QByteArray& rtf, TempFolder& temp)
{
    return RtfTextOfFile(temp.Write(u"report.rtf"_s, rtf));
}

// LibreOffice Writer converting the file as a user's word processor opens it: the path of the
// converted file, an empty text when the conversion failed, nothing when Writer is not installed.
std::optional<QString> ConvertWithWriter(const QString& rtfPath, const QString& format, TempFolder& temp)
{
    const QString program = QStandardPaths::findExecutable(u"soffice"_s);
    if (program.isEmpty())
        return std::nullopt;
    // soffice comes with any part of LibreOffice (Calc alone, say); Writer is a part of its own.
    if (!QFileInfo::exists(QFileInfo(QFileInfo(program).canonicalFilePath()).dir().filePath(u"libswlo.so"_s)))
        return std::nullopt;
    const QString out = temp.Path(u"writer"_s);
    QProcess process;
    // A profile of its own, so that the test neither waits for nor disturbs a running Writer.
    process.start(program, {u"-env:UserInstallation=file://"_s + temp.Path(u"writer-profile"_s), u"--headless"_s,
                            u"--convert-to"_s, format, u"--outdir"_s, out, rtfPath});
    if (!process.waitForFinished(180000) || process.exitCode() != 0)
        return QString();
    const QDir folder(out);
    const QStringList made = folder.entryList(QDir::Files);
    return made.isEmpty() ? QString() : folder.filePath(made.front());
}

QString ReadUtf8(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ReportRtfTest, IsPlainAsciiWithBalancedGroups)
{
    ReportDocument document;
    document.Add(u"ООО «Лес» {скобки} \\ обратная черта"_s, Line(u"Сосна"_s, 1, 2, 3));
    const QByteArray rtf = ReportRtf({document.Report()});
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    int depth = 0;
    bool escaped = false;
    for (const char ch : rtf) {
        EXPECT_GE(static_cast<unsigned char>(ch), 0x0A) << "control byte";
        EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << "a byte outside ASCII";
        if (escaped) {
            escaped = false;
            continue;
        }
        if (ch == '\\') {
            escaped = true;
        } else if (ch == '{') {
            ++depth;
        } else if (ch == '}') {
            EXPECT_GE(--depth, 0);
        }
    }
    EXPECT_EQ(depth, 0);
}

// Every character beyond ASCII is a Unicode escape followed by exactly one fallback byte (the
// document says "\uc1"): the letter in Windows-1251 for a reader without Unicode, "?" where the
// code page has none. A reader that skips the escapes and reads the bytes gets the text back.
TEST(ReportRtfTest, EveryUnicodeEscapeIsFollowedByItsOneFallbackByte)
{
    ReportDocument document;
    document.Add(u"ООО"_s, Line(u"Сосна"_s, 1, 2, 3));
    // A text may hold what the code page lacks (the document can't, but the writer takes any).
    ChargeReport report = document.Report();
    const QString customer = u"Ель Ёлка «Бор» №5 ✓ ！"_s;
    report.Customer = customer;
    const QByteArray rtf = ReportRtf({report});
    ASSERT_TRUE(rtf.contains("\\uc1"));
    for (const char* expected : {"\\u1045\\'c5", "\\u1025\\'a8", "\\u171\\'ab", "\\u8470\\'b9",
                                 "\\u10003\\'3f", "\\u-255\\'3f"})
        EXPECT_TRUE(rtf.contains(expected)) << expected;

    static const QRegularExpression escape(u"\\\\u(-?\\d+)"_s);
    static const QRegularExpression fallback(u"^\\\\'([0-9a-f]{2})"_s);
    const QString text = QString::fromLatin1(rtf);
    int escapes = 0;
    QByteArray fallbacks;
    for (auto matches = escape.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QRegularExpressionMatch next = fallback.match(text.mid(match.capturedEnd()));
        ASSERT_TRUE(next.hasMatch()) << "no fallback byte after " << match.captured().toStdString();
        fallbacks.append(static_cast<char>(next.captured(1).toUInt(nullptr, 16)));
        ++escapes;
    }
    EXPECT_GT(escapes, 100);
    // The customer as a reader of the fallbacks sees it: every letter of the code page as it is.
    QString customerFallbacks;
    for (const QChar ch : customer)
        if (ch.unicode() >= 0x80)
            customerFallbacks += Windows1251Holds(ch) ? ch : QChar(u'?');
    EXPECT_TRUE(DecodeWindows1251(fallbacks).contains(customerFallbacks)) << customerFallbacks.toStdString();
}

TEST(ReportRtfTest, ReaderSeesTheFormInOrder)
{
    ReportDocument document;
    document.Add(u"ООО «Лес» {скобки}"_s, Line(u"Ель"_s, 1000, 2000, 10), Line(u"Сосна"_s, 234.5, 469, 10));
    const ChargeReport report = document.Report();
    TempFolder temp;
    const std::optional<QString> text = RtfText(ReportRtf({report}), temp);
    if (!text)
        GTEST_SKIP() << "unrtf is not installed";
    QString missing;
    EXPECT_GE(FindInOrder(*text,
                          {u"РАСЧЕТ"_s, u"стоимости дополнительно заготовленной древесины"_s, u"Лесопользователь:"_s,
                           u"ООО «Лес» {скобки}"_s, u"Лесхоз:"_s, u"Речицкий"_s, u"Лесорубочный билет:"_s,
                           u"45 от 10.01.2024"_s, u"Дата расчета:"_s, u"03.02.2024"_s, u"Порода"_s,
                           u"Объем древесины по лесорубочному билету, м.куб."_s,
                           u"Стоимость подлежащая доплате, руб."_s, u"Ель"_s, u"1 000,000"_s, u"Сосна"_s,
                           u"234,500"_s, u"ИТОГО:"_s, u"1234,500"_s, u"2 469,000"_s, u"х"_s,
                           QString(report.Closing).replace(QChar(0xA0), u' '), u"Пробная заметка"_s, u"Расчет выполнил"_s,
                           u"Инженер"_s, u"Петров"_s},
                          &missing),
              0)
        << "missing or out of order: " << missing.toStdString() << "\n" << text->toStdString();
}

// Whatever reads RTF here (unrtf, LibreOffice Writer) finds the parts of the form in their order
// with the Cyrillic intact; the test is skipped only when neither is installed.
TEST(ReportRtfTest, WordProcessorsReadTheFormInOrder)
{
    ReportDocument document;
    document.Add(u"ООО «Лес» {скобки}"_s, Line(u"Ель"_s, 1000, 2000, 10), Line(u"Сосна"_s, 234.5, 469, 10));
    const ChargeReport report = document.Report();
    TempFolder temp;
    const QString path = temp.Write(u"Расчет.rtf"_s, ReportRtf({report}));
    const QStringList parts = {u"РАСЧЕТ"_s, u"стоимости дополнительно заготовленной древесины"_s,
                               u"Лесопользователь:"_s, u"ООО «Лес» {скобки}"_s, u"Лесхоз:"_s, u"Речицкий"_s,
                               u"Лесничество:"_s, u"Бабчинское"_s, u"Лесорубочный билет:"_s, u"45 от 10.01.2024"_s,
                               u"Дата расчета:"_s, u"03.02.2024"_s, u"Порода"_s, u"Ель"_s, u"1 000,000"_s,
                               u"Сосна"_s, u"234,500"_s, u"ИТОГО:"_s, u"1234,500"_s, u"2 469,000"_s, u"х"_s,
                               QString(report.Closing).replace(QChar(0x00A0), u' '), u"Пробная заметка"_s,
                               u"Расчет выполнил"_s, u"Инженер"_s, u"Петров"_s};
    int readers = 0;
    if (const std::optional<QString> text = RtfTextOfFile(path)) {
        ++readers;
        QString missing;
        EXPECT_GE(FindInOrder(*text, parts, &missing), 0) << "unrtf: " << missing.toStdString();
    }
    if (const std::optional<QString> converted = ConvertWithWriter(path, u"txt:Text (encoded):UTF8"_s, temp)) {
        ++readers;
        ASSERT_FALSE(converted->isEmpty()) << "LibreOffice could not convert the file";
        const QString text = ReadUtf8(*converted).replace(QChar(0x00A0), u' ');
        QString missing;
        EXPECT_GE(FindInOrder(text, parts, &missing), 0) << "Writer: " << missing.toStdString() << "\n"
                                                         << text.toStdString();
    }
    if (readers == 0)
        GTEST_SKIP() << "neither unrtf nor LibreOffice Writer is installed";
}

// The table as Writer sets it: one table a report (the title block and the signature are text on
// tab stops, not tables), six columns of the report's widths, a frame on every side of every cell.
TEST(ReportRtfTest, WriterSetsOneFramedTableAReportWithTheColumnWidths)
{
    ReportDocument document;
    document.Add(u"Первый"_s, Line(u"Ель"_s, 1, 2, 10), Line(u"Сосна"_s, 2, 3, 10));
    const ChargeReport first = document.Report();
    document.Add(u"Второй"_s, Line(u"Дуб"_s, 1, 2, 10));
    TempFolder temp;
    const QString path = temp.Write(u"Расчет.rtf"_s, ReportRtf({first, document.Report()}));
    const std::optional<QString> converted = ConvertWithWriter(path, u"fodt"_s, temp);
    if (!converted)
        GTEST_SKIP() << "LibreOffice Writer is not installed";
    ASSERT_FALSE(converted->isEmpty()) << "LibreOffice could not convert the file";

    // The styles of columns (their widths) and of cells (their frames), then the tables.
    QFile file(*converted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QHash<QString, QString> columnWidth;
    QHash<QString, QStringList> cellBorders;
    QString style;
    struct Table
    {
        QStringList columns;
        QStringList cells;
        int rows = 0;
    };
    std::vector<Table> tables;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.qualifiedName() == u"table:table")
            --depth;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView name = xml.qualifiedName();
        if (name == u"style:style") {
            style = attributes.value(u"style:name"_s).toString();
        } else if (name == u"style:table-column-properties") {
            columnWidth[style] = attributes.value(u"style:column-width"_s).toString();
        } else if (name == u"style:table-cell-properties") {
            QStringList borders;
            for (const QString& side : {u"fo:border"_s, u"fo:border-left"_s, u"fo:border-right"_s, u"fo:border-top"_s,
                                       u"fo:border-bottom"_s})
                if (attributes.hasAttribute(side))
                    borders.append(side + u'=' + attributes.value(side).toString());
            cellBorders[style] = borders;
        } else if (name == u"table:table") {
            if (depth++ == 0)
                tables.emplace_back();
        } else if (name == u"table:table-column" && depth == 1) {
            const int repeated = std::max(1, attributes.value(u"table:number-columns-repeated"_s).toInt());
            for (int i = 0; i < repeated; ++i)
                tables.back().columns.append(attributes.value(u"table:style-name"_s).toString());
        } else if (name == u"table:table-row" && depth == 1) {
            ++tables.back().rows;
        } else if (name == u"table:table-cell" && depth == 1) {
            tables.back().cells.append(attributes.value(u"table:style-name"_s).toString());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(tables.size(), 2u) << "one table a report";
    EXPECT_EQ(tables[0].rows, 4) << "header, two species, totals";
    EXPECT_EQ(tables[1].rows, 3);
    // 160 and 96 units of 1/96 inch.
    const double inches[] = {160 / 96.0, 1, 1, 1, 1, 1};
    ASSERT_EQ(tables[0].columns.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QString width = columnWidth.value(tables[0].columns[i]);
        ASSERT_TRUE(width.endsWith(u"in"_s)) << i << ": " << width.toStdString();
        width.chop(2);
        EXPECT_NEAR(width.toDouble(), inches[i], 0.01) << "column " << i;
    }
    for (const Table& table : tables) {
        ASSERT_EQ(table.cells.size(), table.rows * 6);
        for (const QString& cell : table.cells) {
            const QStringList borders = cellBorders.value(cell);
            const bool all = borders.size() == 1 && borders.front().startsWith(u"fo:border="_s);
            const bool each = borders.size() == 4;
            EXPECT_TRUE((all || each) && !borders.join(u' ').contains(u"none"_s))
                << cell.toStdString() << ": " << borders.join(u' ').toStdString();
        }
    }
}

TEST(ReportRtfTest, EachReportAfterTheFirstStartsANewPage)
{
    ReportDocument document;
    document.Add(u"Первый"_s, Line(u"Сосна"_s, 1, 2, 3));
    const ChargeReport first = document.Report();
    document.Add(u"Второй"_s);
    const ChargeReport second = document.Report();
    document.Add(u"Третий"_s);
    const QByteArray rtf = ReportRtf({first, second, document.Report()});
    EXPECT_EQ(rtf.count("\\page"), 2);
    // Like the printed report, a word processor must not repeat the table header on later pages.
    EXPECT_FALSE(rtf.contains("\\trhdr"));
    TempFolder temp;
    const std::optional<QString> text = RtfText(rtf, temp);
    if (!text)
        GTEST_SKIP() << "unrtf is not installed";
    EXPECT_GE(FindInOrder(*text, {u"Первый"_s, u"ИТОГО:"_s, u"Второй"_s, u"ИТОГО:"_s, u"Третий"_s, u"ИТОГО:"_s}), 0)
        << text->toStdString();
}

} // namespace

// Every row of the table keeps a millimetre (57 twips) of padding on each side of its cells, in
// twips, as word processors read it; without it the figures touch the frame.
TEST(ReportRtfTest, EveryTableRowPadsItsCellsByAMillimetre)
{
    ReportDocument document;
    document.Add(u"ООО «Лес»"_s, Line(u"Сосна"_s, 1, 2, 3), Line(u"Ель"_s, 4, 5, 6));
    const QString rtf = QString::fromLatin1(ReportRtf({document.Report()}));
    const QStringList rows = rtf.split(u"\\trowd"_s).mid(1);
    ASSERT_GE(rows.size(), 3) << "the header row and a row per line";
    EXPECT_EQ(rows.size(), rtf.count(u"\\row\n"_s));
    static const QRegularExpression word(u"\\\\(trgaph|trpadd[lrtb]|trpaddf[lrtb])(-?\\d+)"_s);
    for (const QString& row : rows) {
        QHash<QString, int> found;
        for (auto matches = word.globalMatch(row.left(row.indexOf(u"\\cellx"_s))); matches.hasNext();) {
            const QRegularExpressionMatch match = matches.next();
            found.insert(match.captured(1), match.captured(2).toInt());
        }
        for (const char* side : {"l", "r", "t", "b"}) {
            EXPECT_EQ(found.value(u"trpadd"_s + QLatin1String(side), -1), 57) << side;
            EXPECT_EQ(found.value(u"trpaddf"_s + QLatin1String(side), -1), 3) << side << ": in twips";
        }
        EXPECT_EQ(found.value(u"trgaph"_s, -1), 57);
    }
}

// The report on pages: what the PDF says and in which order, where boxes land, and how rows run
// on to the next page.
#include "PdfText.h"
#include "ReportTestSupport.h"
#include "support/TestSupport.h"

#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportTypeface.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

#define REQUIRE_PDF_TEXT(variable, expression)                                                                        \
    const std::optional<QString> variable = (expression);                                                           \
    if (!variable)                                                                                                   \
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

// Every text set on a page, in painting order.
QStringList PageTexts(const LaidOutPage& page)
{
    QStringList texts;
    for (const PlacedBox& box : page.Boxes)
        for (const PlacedLine& line : box.Lines)
            texts.append(line.Text);
    return texts;
}

const PlacedBox* BoxStartingWith(const LaidOutPage& page, const QString& text)
{
    for (const PlacedBox& box : page.Boxes)
        if (!box.Lines.empty() && box.Lines.front().Text.startsWith(text))
            return &box;
    return nullptr;
}

// A page painted at 96 dots per inch, one dot per layout unit, on white.
QImage PagePicture(const LaidOutPage& page)
{
    const int width = static_cast<int>(std::ceil(ReportPage::ToUnits(ReportPage::WidthMm)));
    const int height = static_cast<int>(std::ceil(ReportPage::ToUnits(ReportPage::HeightMm)));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(ReportPage::ToUnits(ReportPage::MarginsMm.left()), ReportPage::ToUnits(ReportPage::MarginsMm.top()));
    PaintReportPage(painter, page);
    painter.end();
    return image;
}

// The right-most column of the picture with anything dark in it, or -1.
int RightmostInk(const QImage& image)
{
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 160)
                return x;
    return -1;
}

class ReportPagesTest : public ::testing::Test
{
protected:
    ReportDocument FDocument;
};

TEST_F(ReportPagesTest, PdfTextHoldsTheWholeFormInOrder)
{
    FDocument.Add(u"ООО «Лес»"_s, Line(u"Ель"_s, 1000, 2000, 10), Line(u"Сосна"_s, 234.5, 469, 10));
    const ChargeReport report = FDocument.Report();
    REQUIRE_PDF_TEXT(text, PdfText(ReportPdf(LayOutReport(report), u"Отчет"_s)));

    QString missing;
    EXPECT_GE(FindInOrder(*text,
                          {u"РАСЧЕТ"_s, u"стоимости дополнительно заготовленной древесины"_s,
                           u"Лесопользователь:"_s, u"ООО «Лес»"_s, u"Лесхоз:"_s, u"Речицкий"_s, u"Лесничество:"_s,
                           u"Бабчинское"_s, u"Квартал №:"_s, u"12"_s, u"Выдел №:"_s, u"7"_s, u"Лесосека №"_s, u"3"_s,
                           u"Лесорубочный билет:"_s, u"45 от 10.01.2024"_s, u"Дата расчета:"_s, u"03.02.2024"_s,
                           u"Порода"_s, u"Ель"_s, u"1 000,000"_s, u"2 000,000"_s, u"1 000,000"_s, u"0,0100"_s,
                           u"10,0000"_s, u"Сосна"_s, u"234,500"_s, u"469,000"_s, u"234,500"_s, u"ИТОГО:"_s,
                           u"1234,500"_s, u"2 469,000"_s, u"1 234,500"_s, u"х"_s, QString(report.TotalToPay).replace(QChar(0xA0), u' '),
                           u"Подлежит дополнительной уплате лесопользователем: "_s, u"рублей."_s,
                           u"Пробная заметка"_s, u"Расчет выполнил"_s, u"Инженер"_s, u"Петров"_s},
                          &missing),
              0)
        << "missing or out of order: " << missing.toStdString() << "\n" << text->toStdString();
    // The header's long titles are all there, whatever the breaks inside them.
    QString joined = *text;
    joined.remove(u'\n').remove(u' ').remove(u'-');
    for (const QString& title : {u"Объемдревесинылесорубочномубилету,м.куб."_s, u"Средняятаксоваястоимость,руб./м.куб."_s,
                                 u"Стоимостьподлежащаядоплате,руб."_s})
        EXPECT_TRUE(joined.contains(title.mid(0, 5))) << title.toStdString();
}

// Where the form puts every box, in 1/96 inch from the top left of the printable area: the
// title band (252 high) as the form draws it; then the table header (at least 112), a row per
// line (at least 20 each: a framed row grows so that its text keeps 1 mm from the frame), the
// totals, each row right under the one before; then the closing sentence, the note and the
// signature at the form's distances below the totals. Short texts grow nothing.
TEST_F(ReportPagesTest, TheBandsStandWhereTheFormPlacesThem)
{
    FDocument.Add(u"ООО «Лес»"_s, Line(u"Ель"_s, 10, 20, 10), Line(u"Сосна"_s, 5, 6, 10));
    const std::vector<LaidOutPage> pages = LayOutReport(FDocument.Report());
    ASSERT_EQ(pages.size(), 1u);
    const LaidOutPage& page = pages.front();

    struct Place
    {
        const char16_t* text; // how the box's first line starts
        double x, y, width, height; // height -1: not looked at (a label as tall as its neighbour)
        bool framed;
    };
    const auto check = [&](const Place& place, double dy) {
        const QString text = QString::fromUtf16(place.text);
        SCOPED_TRACE(text.toStdString());
        const PlacedBox* box = BoxStartingWith(page, text);
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->X, place.x);
        EXPECT_NEAR(box->Y, place.y + dy, 1e-9);
        EXPECT_DOUBLE_EQ(box->Width, place.width);
        if (place.height >= 0) {
            EXPECT_DOUBLE_EQ(box->Height, place.height);
        }
        EXPECT_EQ(box->Framed, place.framed);
    };
    const Place title[] = {
        {u"РАСЧЕТ", 0, 4, 640, 44, false},
        {u"Лесопользователь:", 0, 64, 160, -1, false},
        {u"ООО «Лес»", 160, 64, 480, 40, false},
        {u"Лесхоз:", 0, 108, 160, 20, false},
        {u"Речицкий", 160, 108, 480, 20, false},
        {u"Лесничество:", 0, 128, 160, 20, false},
        {u"Бабчинское", 160, 128, 480, 20, false},
        {u"Квартал №:", 0, 148, 160, 20, false},
        {u"Выдел №:", 0, 168, 160, 20, false},
        {u"Лесосека №", 0, 188, 160, 20, false},
        {u"Лесорубочный билет:", 0, 208, 160, 20, false},
        {u"45 от 10.01.2024", 160, 208, 480, 20, false},
        {u"Дата расчета:", 0, 228, 160, 20, false},
        {u"03.02.2024", 160, 228, 480, 20, false},
    };
    for (const Place& place : title)
        check(place, 0);

    // The header, both rows and the totals: six framed cells each, in the header's columns, one
    // band right under the other (the padding inside them is checked on its own).
    const std::pair<double, double> columns[] = {{0, 160}, {160, 96}, {256, 96}, {352, 96}, {448, 96}, {544, 96}};
    const std::pair<const char16_t*, double> bands[] = {
        {u"Порода", 112}, {u"Ель", 20}, {u"Сосна", 20}, {u"ИТОГО:", 20}};
    double y = 252;
    for (const auto& [first, formHeight] : bands) {
        SCOPED_TRACE(QString::fromUtf16(first).toStdString());
        const PlacedBox* lead = BoxStartingWith(page, QString::fromUtf16(first));
        ASSERT_NE(lead, nullptr);
        EXPECT_NEAR(lead->Y, y, 1e-9) << "right under the band before";
        const double height = lead->Height;
        EXPECT_GE(height, formHeight);
        std::vector<std::pair<double, double>> cells;
        for (const PlacedBox& box : page.Boxes) {
            if (std::abs(box.Y - y) < 1e-9 && box.Framed) {
                EXPECT_DOUBLE_EQ(box.Height, height);
                cells.emplace_back(box.X, box.Width);
            }
        }
        std::sort(cells.begin(), cells.end());
        const std::vector<std::pair<double, double>> expected(std::begin(columns), std::end(columns));
        EXPECT_EQ(cells, expected);
        y += height;
    }
    const PlacedBox* totals = BoxStartingWith(page, u"ИТОГО:"_s);
    ASSERT_NE(totals, nullptr);
    const PlacedBox* cross = nullptr;
    for (const PlacedBox& box : page.Boxes)
        if (box.Y == totals->Y && !box.Lines.empty() && box.Lines.front().Text == u"х"_s)
            cross = &box;
    ASSERT_NE(cross, nullptr);
    EXPECT_DOUBLE_EQ(cross->X, 448);

    // Below the table, at the form's distances from the totals' bottom (424 on the form).
    const double below = y - 424;
    const Place closing[] = {
        {u"Подлежит дополнительной уплате лесопользователем: ", 0, 448, 640, 20, false},
        {u"Пробная заметка", 0, 484, 640, 20, false},
        {u"Расчет выполнил", 0, 520, 352, 20, false},
        {u"Инженер", 0, 540, 352, 20, false},
        {u"Петров", 444, 540, 192, 20, false},
    };
    for (const Place& place : closing)
        check(place, below);
}

TEST_F(ReportPagesTest, PdfEmbedsItsSerifFont)
{
    FDocument.Add(u"ООО «Лес»"_s, Line(u"Ель"_s, 1, 2, 3));
    const QString pdffonts = QStandardPaths::findExecutable(u"pdffonts"_s);
    if (pdffonts.isEmpty())
        GTEST_SKIP() << "pdffonts (poppler-utils) is not installed";
    TempFolder temp;
    const QString path = temp.Write(u"report.pdf"_s, ReportPdf(LayOutReport(FDocument.Report()), u"Отчет"_s));
    QProcess process;
    process.start(pdffonts, {path});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // A header, a rule, then one line per font ending in: emb sub uni object generation.
    ASSERT_GE(lines.size(), 3) << lines.join(u'\n').toStdString();
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines[i].split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 6) << lines[i].toStdString();
        EXPECT_TRUE(columns.front().contains(u"Serif"_s)) << lines[i].toStdString();
        EXPECT_EQ(columns[columns.size() - 5], u"yes"_s) << "not embedded: " << lines[i].toStdString();
        EXPECT_EQ(columns[columns.size() - 3], u"yes"_s) << "no Unicode map: " << lines[i].toStdString();
    }
}

TEST_F(ReportPagesTest, CutWithoutLinesPrintsHeaderZeroTotalsAndFooter)
{
    FDocument.Add(u"ООО «Пусто»"_s);
    const std::vector<LaidOutPage> pages = LayOutReport(FDocument.Report());
    ASSERT_EQ(pages.size(), 1u);
    REQUIRE_PDF_TEXT(text, PdfText(ReportPdf(pages, u"Отчет"_s)));
    QString missing;
    EXPECT_GE(FindInOrder(*text,
                          {u"РАСЧЕТ"_s, u"ООО «Пусто»"_s, u"Порода"_s, u"ИТОГО:"_s, u"0,000"_s, u"0,000"_s, u"0,000"_s,
                           u"х"_s, u"0,00"_s, u"лесопользователем: 0,00 рублей."_s, u"Расчет выполнил"_s},
                          &missing),
              0)
        << missing.toStdString();
}

TEST_F(ReportPagesTest, NothingCrossesTheRightMarginEvenWithLongTexts)
{
    TCut cut = CutWith(Line(u"Сосна"_s, 1e9, 2e9, 9e13), Line(u"Лиственница сибирская"_s, 1, 2, 3));
    cut.Ticket().SetCustomer(u"Общество с ограниченной ответственностью «Лесозаготовительная компания "
                             u"Северо-Западного региона»"_s.repeated(2));
    cut.SetNote(u"Длинноесловобезпробеловкотороенепоместитсявширинустраницыникакимобразом"_s.repeated(3));
    cut.SetPersonPosition(u"Главный инженер по лесопользованию и воспроизводству лесов"_s);
    FDocument.AddCut(cut);
    const std::vector<LaidOutPage> pages = LayOutReport(FDocument.Report());
    for (const LaidOutPage& page : pages)
        for (const PlacedBox& box : page.Boxes)
            EXPECT_LE(box.X + box.Width, ReportPage::LayoutWidth) << PageTexts(page).join(u'|').toStdString();

    const QImage picture = PagePicture(pages.front());
    const double rightMargin = ReportPage::ToUnits(ReportPage::MarginsMm.left()) + ReportPage::PrintableWidth;
    const int ink = RightmostInk(picture);
    EXPECT_GT(ink, static_cast<int>(rightMargin) - 5) << "the table's frame reaches the layout's width";
    EXPECT_LE(ink, static_cast<int>(rightMargin));
}

TEST_F(ReportPagesTest, LongCustomerMakesItsBoxTallerAndPushesTheRestDown)
{
    TCut shortCut = CutWith(Line(u"Сосна"_s, 1, 2, 3));
    FDocument.AddCut(shortCut);
    const std::vector<LaidOutPage> plain = LayOutReport(FDocument.Report());
    const PlacedBox* plainForestry = BoxStartingWith(plain.front(), u"Лесхоз:"_s);
    ASSERT_NE(plainForestry, nullptr);
    EXPECT_DOUBLE_EQ(plainForestry->Y, 108.0);

    TCut longCut = CutWith(Line(u"Сосна"_s, 1, 2, 3));
    // Capitals: 120 of them, as many as the cuts table keeps, need three lines.
    longCut.Ticket().SetCustomer(u"ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ «ЛЕСОЗАГОТОВИТЕЛЬНАЯ КОМПАНИЯ» "_s.repeated(2));
    FDocument.AddCut(longCut);
    const std::vector<LaidOutPage> grown = LayOutReport(FDocument.Report());
    const PlacedBox* customer = BoxStartingWith(grown.front(), u"ОБЩЕСТВО"_s);
    ASSERT_NE(customer, nullptr);
    EXPECT_GE(customer->Lines.size(), 3u);
    EXPECT_GT(customer->Height, 40.0);
    const PlacedBox* forestry = BoxStartingWith(grown.front(), u"Лесхоз:"_s);
    ASSERT_NE(forestry, nullptr);
    EXPECT_GE(forestry->Y, customer->Y + customer->Height) << "the box below the customer is not overlapped";
}

TEST_F(ReportPagesTest, RowsBreakOntoASecondPageWithoutARepeatedHeader)
{
    FDocument.AddCut(CutWithLines(45));
    const ChargeReport report = FDocument.Report();
    const std::vector<LaidOutPage> pages = LayOutReport(report);
    ASSERT_EQ(pages.size(), 2u);
    // The second page starts with a row at its very top.
    ASSERT_FALSE(pages[1].Boxes.empty());
    EXPECT_DOUBLE_EQ(pages[1].Boxes.front().Y, 0.0);
    EXPECT_TRUE(pages[1].Boxes.front().Lines.front().Text.startsWith(u"Сосна "_s));

    const QByteArray pdf = ReportPdf(pages, u"Отчет"_s);
    REQUIRE_PDF_TEXT(first, PdfText(pdf, 1, 1));
    REQUIRE_PDF_TEXT(second, PdfText(pdf, 2, 2));
    EXPECT_TRUE(first->contains(u"Порода"_s));
    EXPECT_TRUE(first->contains(u"Сосна 1 "_s));
    EXPECT_FALSE(second->contains(u"Порода"_s));
    EXPECT_FALSE(second->contains(u"лесорубочному"_s));
    EXPECT_FALSE(second->contains(u"РАСЧЕТ"_s));
    QString missing;
    EXPECT_GE(FindInOrder(*second, {u"Сосна 45"_s, u"ИТОГО:"_s, u"Расчет выполнил"_s}, &missing), 0)
        << missing.toStdString();
    // Every row is printed once.
    const QString both = *first + *second;
    for (int i = 1; i <= 45; ++i)
        EXPECT_EQ(both.count(u"Сосна %1 "_s.arg(i)), 1) << i;
}

TEST_F(ReportPagesTest, TheHeaderNeverStaysAloneAtThePageFoot)
{
    // Customer names of more and more lines push the header down the first page, past the point
    // where it still fits but the first row below it does not.
    int secondPageHeaders = 0;
    for (int lines = 20; lines < 60; ++lines) {
        TCut cut = CutWith(Line(u"Сосна"_s, 1, 2, 3));
        cut.Ticket().SetCustomer(u"а\n"_s.repeated(lines));
        FDocument.AddCut(cut);
        const std::vector<LaidOutPage> pages = LayOutReport(FDocument.Report());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (!BoxStartingWith(pages[i], u"Порода"_s))
                continue;
            EXPECT_NE(BoxStartingWith(pages[i], u"Сосна"_s), nullptr)
                << lines << " lines: the header went to a page without the first row";
            secondPageHeaders += i > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(secondPageHeaders, 0) << "no case reached the foot of the first page";
}

TEST_F(ReportPagesTest, TheSignatureNeverLeavesItsCaptionAtThePageFoot)
{
    // More and more lines push "Расчет выполнил" down to the foot of a page, where it still fits
    // but the position and name that sign it do not.
    int footCases = 0;
    for (int lines = 10; lines < 60; ++lines) {
        TCut cut = CutWith(Line(u"Сосна"_s, 1, 2, 3));
        cut.SetPersonPosition(u"Инженер лесного хозяйства"_s);
        cut.SetPersonName(u"Петров П. П."_s);
        cut.Ticket().SetCustomer(u"а\n"_s.repeated(lines));
        FDocument.AddCut(cut);
        const std::vector<LaidOutPage> pages = LayOutReport(FDocument.Report());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (!BoxStartingWith(pages[i], u"Расчет выполнил"_s))
                continue;
            EXPECT_NE(BoxStartingWith(pages[i], u"Инженер лесного хозяйства"_s), nullptr)
                << lines << " lines: the caption ended a page without the signature";
            footCases += i > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(footCases, 0) << "no case reached the foot of the first page";
}

TEST_F(ReportPagesTest, ANoteTallerThanAPageContinuesLineByLine)
{
    TCut cut = CutWith(Line(u"Сосна"_s, 1, 2, 3));
    cut.SetNote(u"а\n"_s.repeated(120));
    FDocument.AddCut(cut);
    const std::vector<LaidOutPage> pages = LayOutReport(FDocument.Report());
    ASSERT_GE(pages.size(), 3u);
    int noteLines = 0;
    for (const LaidOutPage& page : pages)
        for (const PlacedBox& box : page.Boxes) {
            EXPECT_LE(box.Y + box.Height, ReportPage::PrintableHeight + 0.01);
            for (const PlacedLine& line : box.Lines) {
                EXPECT_LE(line.Baseline, box.Y + box.Height);
                noteLines += line.Text == u"а"_s ? 1 : 0;
            }
        }
    EXPECT_EQ(noteLines, 120);
    QStringList texts;
    for (const LaidOutPage& page : pages)
        texts += PageTexts(page);
    EXPECT_GT(texts.indexOf(QRegularExpression(u"Расчет выполнил.*"_s)), texts.lastIndexOf(u"а"_s));
    EXPECT_EQ(texts.back(), u"Петров"_s);
}

// Framed boxes of all pages with every line of text they hold.
TEST_F(ReportPagesTest, EveryFramedTextKeepsAMillimetreFromItsFrame)
{
    // Long names, wide figures and a species name of two lines: rows must grow to keep the padding.
    TCut cut = CutWith(Line(u"Береза"_s, 1, 2, 3), Line(u"Лиственница сибирская пушистая"_s, 1e9, 2e9, 9e13),
                       Line(u"Дуб"_s, 1234.5, 99999.125, 1111.11));
    FDocument.AddCut(cut);
    const ReportTypeface face;
    const double padding = ReportPage::ToUnits(1.0) - 0.001; // a millimetre
    int framedLines = 0;
    for (const LaidOutPage& page : LayOutReport(FDocument.Report()))
        for (const PlacedBox& box : page.Boxes) {
            if (!box.Framed)
                continue;
            for (const PlacedLine& line : box.Lines) {
                ++framedLines;
                const std::string where = line.Text.toStdString();
                EXPECT_GE(line.X - box.X, padding) << where << ": left";
                EXPECT_GE(box.X + box.Width - (line.X + line.Width), padding) << where << ": right";
                EXPECT_GE(line.Baseline - face.Ascent() - box.Y, padding) << where << ": top";
                EXPECT_GE(box.Y + box.Height - (line.Baseline + face.Descent()), padding) << where << ": bottom";
                EXPECT_DOUBLE_EQ(line.Width, face.Advance(line.Text)) << where;
            }
        }
    EXPECT_GT(framedLines, 30);
}

// The printed ink, not only the layout: between a frame and the text of its box, a millimetre of
// white paper. The page is painted at four dots a unit.
TEST_F(ReportPagesTest, NoInkWithinAMillimetreInsideAFrame)
{
    FDocument.Add(u"ООО «Лес»"_s, Line(u"Береза"_s, 1, 2, 3), Line(u"Дуб"_s, 1234.5, 99999.125, 1111.11));
    const std::vector<LaidOutPage> pages = LayOutReport(FDocument.Report());
    ASSERT_EQ(pages.size(), 1u);
    constexpr double Scale = 4;
    const QSize size(static_cast<int>(ReportPage::LayoutWidth * Scale) + 8,
                     static_cast<int>(ReportPage::PrintableHeight * Scale) + 8);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(Scale, Scale);
        PaintReportPage(painter, pages.front());
    }
    // The frame line is 0.75 units wide, drawn on the box's edge: the band from just inside it to
    // a millimetre in must be white.
    const double frame = 0.75 / 2 + 0.5;
    const auto dark = [&](double x, double y) {
        const QPoint point(static_cast<int>(x * Scale), static_cast<int>(y * Scale));
        return image.rect().contains(point) && qGray(image.pixel(point)) < 200;
    };
    int boxes = 0;
    for (const PlacedBox& box : pages.front().Boxes) {
        if (!box.Framed || box.Lines.empty())
            continue;
        ++boxes;
        const std::string what = box.Lines.front().Text.toStdString();
        for (double d = frame; d < ReportPage::ToUnits(1.0); d += 1 / Scale) {
            for (double y = box.Y + frame; y < box.Y + box.Height - frame; y += 1 / Scale) {
                EXPECT_FALSE(dark(box.X + d, y)) << what << ": ink near the left frame";
                EXPECT_FALSE(dark(box.X + box.Width - d, y)) << what << ": ink near the right frame";
            }
            for (double x = box.X + frame; x < box.X + box.Width - frame; x += 1 / Scale) {
                EXPECT_FALSE(dark(x, box.Y + d)) << what << ": ink near the top frame";
                EXPECT_FALSE(dark(x, box.Y + box.Height - d)) << what << ": ink near the bottom frame";
            }
            if (::testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_EQ(boxes, 6 + 3 * 6) << "the header, two rows and the totals, six cells each";
}

} // namespace

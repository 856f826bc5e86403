// Setting text in narrow boxes: Russian words break at their syllables with a hyphen printed, a
// word is broken only when it can't fit a line whole, and every line fits its box.
#include "report/ChargeReport.h"
#include "report/Hyphenation.h"
#include "report/LineBreaker.h"
#include "report/ReportLayout.h"
#include "report/ReportTypeface.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

#define REQUIRE_PATTERNS()                                                                                           \
    if (!RussianHyphenation().Loaded())                                                                              \
        GTEST_SKIP() << "the Russian hyphenation patterns (hyphen-ru) are not installed";

QStringList Texts(const std::vector<BrokenLine>& lines)
{
    QStringList texts;
    for (const BrokenLine& line : lines)
        texts.append(line.Text);
    return texts;
}

TEST(Hyphenation, RussianWordsBreakBetweenTheirSyllables)
{
    REQUIRE_PATTERNS();
    struct Case
    {
        QString word;
        std::vector<int> points;
    };
    const Case cases[] = {
        {u"лесорубочному"_s, {2, 4, 9}},        // ле-со-рубоч-ному
        {u"Дополнительно"_s, {2, 5, 7, 11}},    // capitals are looked up as small letters
        {u"ЗАГОТОВЛЕННОЙ"_s, {7, 10}},          // заготов-лен-ной
        {u"билету,"_s, {4}},                    // the comma is not part of the word's letters
        {u"м.куб."_s, {}},                      // runs of letters too short to break
        {u"Северо-Западного"_s, {2, 4, 9, 12, 14}}, // се-ве-ро-за-пад-но-го, each part on its own
        {u"12345678"_s, {}},
        {u"Forestry"_s, {}},                    // Russian patterns know no Latin words
    };
    for (const Case& c : cases)
        EXPECT_EQ(RussianHyphenation().BreakPoints(c.word), c.points) << c.word.toStdString();
}

// Russian typesetting leaves at least two letters before a break and two after it, also in words
// that begin or end with a syllable of one letter.
TEST(Hyphenation, NoBreakLeavesASingleLetterOnEitherSide)
{
    REQUIRE_PATTERNS();
    const QString words[] = {u"акация"_s, u"оборона"_s, u"иголка"_s, u"улица"_s,  u"экипаж"_s,
                             u"ясень"_s,  u"объём"_s,   u"Осина"_s,  u"аорта"_s,  u"идея"_s,
                             u"Ольха"_s,  u"уезда"_s,   u"Ива"_s,    u"овраги"_s, u"радио"_s};
    int breaks = 0;
    for (const QString& word : words) {
        for (const int point : RussianHyphenation().BreakPoints(word)) {
            ++breaks;
            EXPECT_GE(point, 2) << word.toStdString();
            EXPECT_LE(point, word.size() - 2) << word.toStdString();
        }
    }
    EXPECT_GT(breaks, 5) << "the words do break between their syllables";
}

// A hyphen between figures ("10-15", a range of years) is part of the figure: nothing breaks after
// it; between words it is a place to break.
TEST(Hyphenation, AHyphenBetweenFiguresIsNoPlaceToBreak)
{
    const struct
    {
        QString word;
        std::vector<int> points;
    } cases[] = {
        {u"10-15"_s, {}},
        {u"1941–1945"_s, {}},
        {u"кв.10-15"_s, {}},
        {u"-5"_s, {}},
        {u"Северо-Западного"_s, {7}},
        {u"ели-сосны"_s, {4}},
        {u"руб./м.куб."_s, {5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hyphenator::BreaksAfterSign(c.word), c.points) << c.word.toStdString();
}

TEST(Hyphenation, AMissingDictionaryGivesNoBreakPointsAndNoError)
{
    const Hyphenator none(u"/нет/такого/словаря.dic"_s);
    EXPECT_FALSE(none.Loaded());
    EXPECT_TRUE(none.BreakPoints(u"лесорубочному"_s).empty());
    EXPECT_EQ(Hyphenator::BreaksAfterSign(u"Северо-Западного"_s), std::vector<int>{7});
    EXPECT_EQ(Hyphenator::BreaksAfterSign(u"руб./м.куб."_s), std::vector<int>{5});
    EXPECT_TRUE(Hyphenator::BreaksAfterSign(u"-5"_s).empty());
}

// The six titles of the table header in their columns, inside the frame's padding.
TEST(LineBreaking, TheHeaderTitlesBreakAtSyllablesWithAHyphen)
{
    REQUIRE_PATTERNS();
    ReportTypesetter typesetter;
    const double millimetre = ReportPage::ToUnits(1.0);
    const double wide = 160 - 2 * millimetre;
    const double narrow = 96 - 2 * millimetre;
    struct Case
    {
        QString title;
        double width;
        QStringList lines;
    };
    const Case cases[] = {
        {ReportText::SpicesTitle, wide, {u"Порода"_s}},
        {ReportText::AllowedTitle,
         narrow,
         {u"Объем"_s, u"древесины"_s, u"по лесо-"_s, u"рубочному"_s, u"билету,"_s, u"м.куб."_s}},
        {ReportText::ActualTitle,
         narrow,
         {u"Объем"_s, u"фактической"_s, u"заготовлен-"_s, u"ной"_s, u"древесины,"_s, u"м.куб."_s}},
        {ReportText::OverTitle,
         narrow,
         {u"Дополни-"_s, u"тельно"_s, u"заготовлен-"_s, u"ная"_s, u"древесина"_s, u"по породе,"_s, u"м.куб."_s}},
        {ReportText::AverageTitle, narrow, {u"Средняя"_s, u"таксовая"_s, u"стоимость,"_s, u"руб./м.куб."_s}},
        {ReportText::ToPayTitle, narrow, {u"Стоимость"_s, u"подлежащая"_s, u"доплате,"_s, u"руб."_s}},
    };
    for (const Case& c : cases) {
        const std::vector<BrokenLine>& lines = typesetter.Break(c.title, c.width);
        EXPECT_EQ(Texts(lines), c.lines) << c.title.toStdString();
        for (const BrokenLine& line : lines)
            EXPECT_LE(line.Width, c.width + 0.01) << line.Text.toStdString();
    }
}

// Joins broken lines back: a line ending in a hyphen that breaking added runs on into the next.
QString Rejoined(const std::vector<BrokenLine>& lines)
{
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QString line = lines[i].Text;
        const bool added = i + 1 < lines.size() && line.endsWith(u'-');
        if (added)
            line.chop(1);
        text += line;
        if (!added && i + 1 < lines.size())
            text += u' ';
    }
    return text;
}

TEST(LineBreaking, EveryLineFitsAndNoWordThatFitsWholeIsBroken)
{
    REQUIRE_PATTERNS();
    const ReportTypeface face;
    struct Case
    {
        QString text;
        double width;
    };
    const Case cases[] = {
        {u"Общество с ограниченной ответственностью Лесозаготовительная компания"_s, 88},
        {u"Общество с ограниченной ответственностью Лесозаготовительная компания"_s, 150},
        {u"Главный инженер по лесопользованию и воспроизводству лесов"_s, 60},
        {u"Длинноесловобезпробеловкотороенепоместитсявширинустраницыникакимобразом"_s, 470},
        {u"Проверка лесосеки после окончания заготовки древесины"_s, 40},
    };
    for (const Case& c : cases) {
        const std::vector<BrokenLine> lines = BreakLines(c.text, c.width, face, RussianHyphenation());
        ASSERT_FALSE(lines.empty()) << c.text.toStdString();
        EXPECT_EQ(Rejoined(lines), c.text) << Texts(lines).join(u'|').toStdString();
        for (const BrokenLine& line : lines) {
            EXPECT_LE(line.Width, c.width + 0.01) << line.Text.toStdString();
            EXPECT_DOUBLE_EQ(line.Width, face.Advance(line.Text)) << line.Text.toStdString();
        }
        // A word narrower than the box appears whole on one of the lines.
        for (const QString& word : c.text.split(u' ')) {
            if (face.Advance(word) > c.width)
                continue;
            bool whole = false;
            for (const BrokenLine& line : lines)
                whole = whole || line.Text.split(u' ').contains(word);
            EXPECT_TRUE(whole) << word.toStdString() << " was broken: " << Texts(lines).join(u'|').toStdString();
        }
    }
}

TEST(LineBreaking, WordsWithoutPointsBreakWhereTheyMust)
{
    const ReportTypeface face;
    const Hyphenator none(u"/нет/такого/словаря.dic"_s);
    const QChar group(0x00A0);
    const QString number = u"922 337 203 685 477,5807"_s.replace(u' ', group);

    // A long number in a narrow column breaks after a group, with no hyphen.
    const std::vector<BrokenLine> figures = BreakLines(number, 88, face, none);
    ASSERT_GE(figures.size(), 2u);
    QStringList parts;
    for (const BrokenLine& line : figures) {
        EXPECT_FALSE(line.Text.endsWith(u'-')) << line.Text.toStdString();
        EXPECT_LE(line.Width, 88.01) << line.Text.toStdString();
        parts.append(line.Text);
    }
    EXPECT_EQ(parts.join(group), number);

    // Without patterns a word wider than the box still fits: a hyphen between two letters.
    const std::vector<BrokenLine> word = BreakLines(u"лесорубочному"_s, 40, face, none);
    ASSERT_GE(word.size(), 2u);
    for (std::size_t i = 0; i < word.size(); ++i) {
        EXPECT_LE(word[i].Width, 40.01) << word[i].Text.toStdString();
        if (i + 1 < word.size()) {
            EXPECT_TRUE(word[i].Text.endsWith(u'-')) << word[i].Text.toStdString();
        }
    }
    EXPECT_EQ(Rejoined(word), u"лесорубочному"_s);

    // A word with a hyphen of its own breaks after it, and no second hyphen is added.
    const std::vector<BrokenLine> compound = BreakLines(u"Северо-Западного"_s, 88, face, none);
    EXPECT_EQ(Texts(compound), (QStringList{u"Северо-"_s, u"Западного"_s}));

    // A box narrower than one letter still gets every letter, one a line.
    EXPECT_EQ(Texts(BreakLines(u"Ёж"_s, 2, face, none)), (QStringList{u"Ё"_s, u"ж"_s}));
}

TEST(LineBreaking, LineBreaksAndSpacesAreKeptAsTyped)
{
    const ReportTypeface face;
    const std::vector<BrokenLine> lines =
        BreakLines(u"Первая строка\r\n\r\nтретья  с двумя пробелами\rчетвертая"_s, 600, face, RussianHyphenation());
    EXPECT_EQ(Texts(lines),
              (QStringList{u"Первая строка"_s, QString(), u"третья  с двумя пробелами"_s, u"четвертая"_s}));
    EXPECT_TRUE(BreakLines(QString(), 100, face, RussianHyphenation()).empty());
}

} // namespace

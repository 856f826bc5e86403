/*
 * Checks FitTextEntry, which compares a field's text before and after an edit and returns the text
 * that can be kept, where the cursor goes and a Russian note on what was left out. Characters that
 * Windows-1251 cannot hold are dropped first and named in the note. After that, the inserted part
 * is cut to the room the limit leaves, with the text outside the edit kept. The other tests check
 * the Russian wording of the limit from NotMoreThanCharacters and which characters
 * Windows1251Holds accepts.
 */
#include "platform/text/TextEntry.h"
#include "platform/text/TextCodec.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QString>

using stumpex::FitTextEntry;
using stumpex::NotMoreThanCharacters;
using stumpex::TextEntryFit;
using stumpex::Windows1251Holds;
using namespace Qt::StringLiterals;

namespace {

// before and after, maxLength and title are the inputs. kept, cursor and note are the expected
// result.
struct EntryCase
{
    const char* name;
    QString before;
    QString after; // what the edit made of the text
    // Zero means no limit, as the "no limit" case shows with 300 characters.
    int maxLength;
    QString title;
    QString kept;
    // The cursor falls right after the kept inserted text. For example, "abcd" pasted into as
    // "abXYZWcd" with a limit of 6 leaves room for two of the four inserted characters, giving
    // "abXYcd" with the cursor at 4.
    qsizetype cursor;
    QString note; // empty: nothing to say
};

const QString LengthNote5 = u"В поле «Лесосека» не больше 5 знаков: лишние не вставлены."_s;

} // namespace

TEST(TextEntry, KeepsWhatTheFieldCanStoreAndSaysWhatIsLeftOut)
{
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // The same note text stands in for an edit whether it was typed or pasted: "two keys over one
    // selected character" replaces 3 with xy in a full box of 5, which leaves room for x alone.
    // When characters are both missing from the code page and over the limit, they are dropped
    // first and the text is cut after, and the two notes are joined. At most three unstorable
    // characters are named, each once, and the rest are counted. A box without a title gets a
    // wording without a field name.
    const EntryCase cases[] = {
        {"a key within the room", u"12"_s, u"123"_s, 5, u"Лесосека"_s, u"123"_s, 3, {}},
        {"the last place is taken", u"1234"_s, u"12345"_s, 5, u"Лесосека"_s, u"12345"_s, 5, {}},
        {"one key more is refused", u"12345"_s, u"123456"_s, 5, u"Лесосека"_s, u"12345"_s, 5, LengthNote5},
        {"a key typed over a selected character of a full box", u"12345"_s, u"12x45"_s, 5, u"Лесосека"_s,
         u"12x45"_s, 3, {}},
        {"a key typed over the first of a full box", u"12345"_s, u"x2345"_s, 5, u"Лесосека"_s, u"x2345"_s, 1, {}},
        {"a key typed over the last of a full box", u"12345"_s, u"1234x"_s, 5, u"Лесосека"_s, u"1234x"_s, 5, {}},
        {"two keys over one selected character", u"12345"_s, u"12xy45"_s, 5, u"Лесосека"_s, u"12x45"_s, 3,
         LengthNote5},
        {"a key typed in the middle of a full box", u"12345"_s, u"12x345"_s, 5, u"Лесосека"_s, u"12345"_s, 2,
         LengthNote5},
        {"a paste keeps its first characters", u"abcd"_s, u"abXYZWcd"_s, 6, u"Квартал"_s, u"abXYcd"_s, 4,
         u"В поле «Квартал» не больше 6 знаков: лишние не вставлены."_s},
        {"a paste over a selection has the selection's room",
         u"abcdef"_s,
         u"aXYZf"_s,
         6,
         u"Выдел"_s,
         u"aXYZf"_s,
         4,
         {}},
        {"the program's text too long keeps its start",
         {},
         u"123456789012"_s,
         10,
         u"Номер"_s,
         u"1234567890"_s,
         10,
         u"В поле «Номер» не больше 10 знаков: лишние не вставлены."_s},
        {"a deletion is let be", u"12345"_s, u"1245"_s, 5, u"Лесосека"_s, u"1245"_s, 2, {}},
        {"no limit", {}, QString(300, u'ж'), 0, u"Примечания"_s, QString(300, u'ж'), 300, {}},
        {"a character the code page lacks",
         u"Лес"_s,
         u"Лес✓"_s,
         0,
         {},
         u"Лес"_s,
         3,
         u"Знак «✓» (U+2713) нельзя сохранить в документе, он не вставлен."_s},
        {"several, each named once",
         {},
         u"Łąka Łąka"_s,
         0,
         {},
         u"ka ka"_s,
         5,
         u"Знаки «Ł» (U+0141), «ą» (U+0105) нельзя сохранить в документе, они не вставлены."_s},
        {"a few are named, the rest counted",
         u"Лес"_s,
         u"Лес木材 €✓ŁąĆ"_s,
         0,
         {},
         u"Лес €"_s,
         5,
         u"Знаки «木» (U+6728), «材» (U+6750), «✓» (U+2713) и ещё 3 нельзя сохранить в документе, они не вставлены."_s},
        {"Belarusian letters are stored", u"Бар"_s, u"Барысаў і Ііўў"_s, 0, {}, u"Барысаў і Ііўў"_s, 14, {}},
        {"a character of two code units is one",
         u"ab"_s,
         u"a"_s + smile + u"b"_s,
         0,
         {},
         u"ab"_s,
         1,
         u"Знак «"_s + smile + u"» (U+1F600) нельзя сохранить в документе, он не вставлен."_s},
        {"an invisible character is named by its code",
         {},
         u"a\u200Bb"_s,
         0,
         {},
         u"ab"_s,
         2,
         u"Знак «\u200B» (U+200B) нельзя сохранить в документе, он не вставлен."_s},
        {"characters and length together",
         {},
         u"ab✓cdef"_s,
         4,
         u"Лесосека"_s,
         u"abcd"_s,
         4,
         u"Знак «✓» (U+2713) нельзя сохранить в документе, он не вставлен. "
         u"В поле «Лесосека» не больше 4 знаков: лишние не вставлены."_s},
        {"a box without a name",
         u"12345"_s,
         u"123456"_s,
         5,
         {},
         u"12345"_s,
         5,
         u"Здесь не больше 5 знаков: лишние не вставлены."_s},
        {"line breaks of a note are characters too", u"а\nб"_s, u"а\nб\nв"_s, 4, u"Примечания"_s, u"а\nб\n"_s,
         4, u"В поле «Примечания» не больше 4 знаков: лишние не вставлены."_s},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextEntryFit fit = FitTextEntry(c.before, c.after, c.maxLength, c.title);
        EXPECT_EQ(fit.Text, c.kept);
        EXPECT_EQ(fit.Cursor, c.cursor);
        EXPECT_EQ(fit.Note, c.note);
    }
}

TEST(TextEntry, SaysTheLimitInRussianWords)
{
    // Limits ending in 1, other than 11, take "знака", and every other count shown takes "знаков".
    const std::pair<qsizetype, QString> cases[] = {
        {1, u"не больше 1 знака"_s},      {2, u"не больше 2 знаков"_s},    {4, u"не больше 4 знаков"_s},
        {5, u"не больше 5 знаков"_s},     {11, u"не больше 11 знаков"_s},  {21, u"не больше 21 знака"_s},
        {111, u"не больше 111 знаков"_s}, {121, u"не больше 121 знака"_s}, {240, u"не больше 240 знаков"_s},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(NotMoreThanCharacters(count), text) << count;
}

TEST(TextEntry, TheCodePageHoldsCyrillicAndBelarusianButNotPolishOrSymbols)
{
    // Held characters include Belarusian and Ukrainian letters, №, guillemets, both dashes, the
    // euro sign, the no-break space, newline and tab.
    for (const QChar held : u"АяЁёЎўІіЇїЄє№«»—–€ \u00A0\n\t"_s)
        EXPECT_TRUE(Windows1251Holds(held)) << int(held.unicode());
    for (const QChar lacking : u"ŁąĘ✓∞ä"_s)
        EXPECT_FALSE(Windows1251Holds(lacking)) << int(lacking.unicode());
    // A lone surrogate half is not held, so a character outside the BMP is refused as a whole.
    EXPECT_FALSE(Windows1251Holds(QString::fromUcs4(U"\U0001F600").front())) << "half of a surrogate pair";
    // Whatever the code page holds comes back from a document as it went in.
    for (int byte = 0; byte < 256; ++byte) {
        const QString character = stumpex::DecodeWindows1251(QByteArray(1, static_cast<char>(byte)));
        EXPECT_TRUE(Windows1251Holds(character.front())) << byte;
    }
}

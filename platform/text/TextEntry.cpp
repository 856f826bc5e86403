#include "platform/text/TextEntry.h"

#include "platform/text/TextCodec.h"

#include <QStringList>

#include <algorithm>

namespace stumpex {

namespace {

// A character named so that the user can find it, also one that shows as nothing or has no glyph
// in the box's face (an emoji): by its code point beside it.
QString Named(const QString& character)
{
    const char32_t code = character.toUcs4().value(0);
    return QStringLiteral("«%1» (U+%2)")
        .arg(character, QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, u'0'));
}

// The refused characters named one by one, up to a few; the rest are counted.
constexpr qsizetype NamedCharacters = 3;

QString CharactersNote(const QStringList& refused)
{
    QStringList names;
    for (qsizetype i = 0; i < std::min(refused.size(), NamedCharacters); ++i)
        names << Named(refused[i]);
    QString list = names.join(QStringLiteral(", "));
    if (refused.size() > NamedCharacters)
        list += QStringLiteral(" и ещё %1").arg(refused.size() - NamedCharacters);
    if (refused.size() == 1)
        return QStringLiteral("Знак %1 нельзя сохранить в документе, он не вставлен.").arg(list);
    return QStringLiteral("Знаки %1 нельзя сохранить в документе, они не вставлены.").arg(list);
}

QString LengthNote(int maxLength, const QString& title)
{
    const QString where =
        title.isEmpty() ? QStringLiteral("Здесь") : QStringLiteral("В поле «%1»").arg(title);
    return QStringLiteral("%1 %2: лишние не вставлены.").arg(where, NotMoreThanCharacters(maxLength));
}

} // namespace

QString NotMoreThanCharacters(qsizetype count)
{
    // After "не больше" the word takes the genitive: одного знака, двух … двадцати знаков,
    // двадцати одного знака.
    const bool one = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral("не больше %1 %2")
        .arg(count)
        .arg(one ? QStringLiteral("знака") : QStringLiteral("знаков"));
}

TextEntryFit FitTextEntry(const QString& before, const QString& after, int maxLength, const QString& title,
                          qsizetype caret)
{
    // The edit replaced what lies between the common start and the common end of the two texts,
    // and ended where the caret stands.
    const qsizetype shorter = std::min(before.size(), after.size());
    const qsizetype end = caret < 0 || caret > after.size() ? after.size() : caret;
    const qsizetype tailRoom = caret < 0 ? shorter : after.size() - end;
    qsizetype prefix = 0;
    while (prefix < shorter && prefix < end && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && suffix < tailRoom &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);

    QString kept;
    kept.reserve(inserted.size());
    QStringList refused;
    for (qsizetype i = 0; i < inserted.size(); ++i) {
        QString character(inserted[i]);
        if (inserted[i].isHighSurrogate() && i + 1 < inserted.size() && inserted[i + 1].isLowSurrogate())
            character += inserted[++i];
        if (character.size() == 1 && Windows1251Holds(character.front())) {
            kept += character;
        } else if (!refused.contains(character)) {
            refused << character;
        }
    }

    QStringList notes;
    if (!refused.isEmpty())
        notes << CharactersNote(refused);
    const QString head = after.left(prefix);
    const QString tail = after.right(suffix);
    if (maxLength > 0 && head.size() + kept.size() + tail.size() > maxLength) {
        const qsizetype room = std::max<qsizetype>(0, maxLength - head.size() - tail.size());
        kept.truncate(room);
        notes << LengthNote(maxLength, title);
    }

    TextEntryFit fit;
    fit.Text = head + kept + tail;
    fit.Cursor = head.size() + kept.size();
    // Text that was too long before the edit (it never is once a box is guarded) is cut at the end.
    if (maxLength > 0 && fit.Text.size() > maxLength) {
        fit.Text.truncate(maxLength);
        fit.Cursor = std::min<qsizetype>(fit.Cursor, maxLength);
    }
    fit.Note = notes.join(QLatin1Char(' '));
    return fit;
}

} // namespace stumpex

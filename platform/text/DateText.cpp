#include "platform/text/DateText.h"

#include "platform/text/IniFile.h"

namespace stumpex {

namespace {

// Rewrites every run of one date letter outside quoted text; `replace` gets the letter and
// the length of the run and returns what stands for it.
template <typename Replace> QString RewriteRuns(const QString& format, Replace replace)
{
    QString result;
    result.reserve(format.size() + 4);
    bool quoted = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        if (quoted) {
            result += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < format.size() && format.at(end) == c)
            ++end;
        result += replace(c, end - i, format.mid(i, end - i));
        i = end;
    }
    return result;
}

} // namespace

QString ShortDateFormat(const QLocale& locale)
{
    return RewriteRuns(locale.dateFormat(QLocale::ShortFormat),
                       [](QChar c, qsizetype length, const QString& run) {
                           if (c == u'y' && length < 4)
                               return QStringLiteral("yyyy");
                           return run;
                       });
}

QString FormatShortDate(const QDate& date, const QLocale& locale)
{
    if (!date.isValid())
        return {};
    return locale.toString(date, ShortDateFormat(locale));
}

QDate ParseShortDate(QStringView text, const QLocale& locale)
{
    const QString trimmed = TrimControls(text);
    if (trimmed.isEmpty())
        return {};
    const QString format = ShortDateFormat(locale);
    QDate date = locale.toDate(trimmed, format);
    if (date.isValid())
        return date;
    // "dd" and "MM" insist on two digits; their one-letter forms take one or two.
    const QString lenient = RewriteRuns(format, [](QChar c, qsizetype length, const QString& run) {
        if ((c == u'd' || c == u'M') && length == 2)
            return QString(c);
        return run;
    });
    if (lenient != format)
        date = locale.toDate(trimmed, lenient);
    return date;
}

} // namespace stumpex

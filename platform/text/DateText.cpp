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

bool IsPlainDayMonthYear(const QLocale& locale, const QString& format)
{
    return format == u"dd.MM.yyyy" && locale.zeroDigit() == u"0";
}

// "dd.MM.yyyy" of a date of a four-digit year.
QString DayMonthYear(const QDate& date)
{
    const auto digit = [](int value) { return QChar(u'0' + value); };
    const int day = date.day();
    const int month = date.month();
    const int year = date.year();
    const QChar text[10] = {digit(day / 10),           digit(day % 10),          u'.',
                            digit(month / 10),         digit(month % 10),        u'.',
                            digit(year / 1000),        digit(year / 100 % 10),   digit(year / 10 % 10),
                            digit(year % 10)};
    return QString(text, 10);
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
    // A list of many dates formats them one after another in the same locale: its pattern is
    // worked out once, and the common "dd.MM.yyyy" with Latin digits is written directly.
    thread_local QLocale lastLocale;
    thread_local QString lastFormat = ShortDateFormat(lastLocale);
    thread_local bool lastPlain = IsPlainDayMonthYear(lastLocale, lastFormat);
    if (locale != lastLocale) {
        lastFormat = ShortDateFormat(locale);
        lastPlain = IsPlainDayMonthYear(locale, lastFormat);
        lastLocale = locale;
    }
    if (lastPlain && date.year() >= 1000 && date.year() <= 9999)
        return DayMonthYear(date);
    return locale.toString(date, lastFormat);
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

#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QTextDocument>

namespace stumpex::test {

// What a tool tip shows of its text: the text itself unless Qt takes it for markup, and then the
// markup's text (its tags gone, its entities read).
inline QString ShownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    QString shown = document.toPlainText();
    shown.replace(QChar::LineSeparator, u'\n');
    shown.replace(QChar::Nbsp, u' ');
    return shown;
}

// Texts from outside the program (a name in a lock line, a customer, a file name) that Qt would
// show as markup if it were given the chance, and a few that only look like it. The images named
// are files that do not exist: a test that fails must not read a device without end.
inline QStringList OutsideTexts()
{
    return {
        QStringLiteral("<b>Петров</b>"),
        QStringLiteral("<img src=\"/nonexistent/stumpex-test.png\">Иванов"),
        QStringLiteral("<a href=\"http://example.com/\">ООО «Бор»</a>"),
        QStringLiteral("<p style=\"color:red\">Лесхоз</p> & Ко"),
        QStringLiteral("&amp; &lt;b&gt; —"),
        QStringLiteral("<!DOCTYPE html><html><body>Акт</body></html>"),
        QStringLiteral("ООО «Бор» <i>филиал</i>"),
        QStringLiteral("Первая строка\n<b>вторая</b>"),
        QStringLiteral("a < b > c"),
        QStringLiteral("Акт [*] 1"),
    };
}

} // namespace stumpex::test

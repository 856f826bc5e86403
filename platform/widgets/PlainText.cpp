#include "platform/widgets/PlainText.h"

#include <QTextDocument>

namespace stumpex {

QString PlainToolTip(const QString& text)
{
    // The same guess the tool tip makes: what it would not take for markup needs nothing.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString PlainWindowTitle(const QString& text)
{
    QString title = text;
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // A title is one line: a line break or a tab in a name (a customer typed so) is a blank there,
    // not a box the window manager draws for it.
    for (QChar& ch : title) {
        if (ch == u'\n' || ch == u'\r' || ch == u'\t')
            ch = u' ';
    }
    return title;
}

} // namespace stumpex

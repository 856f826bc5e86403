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
    return title;
}

} // namespace stumpex

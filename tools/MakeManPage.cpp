// Writes a manual page of stumpex-cli: the page's text with its commands part made from the same
// table the usage (--help) prints, so that the page and the program can't tell different stories.
//
//   stumpex-make-manpage ru|en PAGE.in PAGE
//
// The line ".\" COMMANDS" of PAGE.in is replaced by one tagged paragraph per command.
#include "cli/CommandList.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>

using namespace stumpex::cli;

namespace {

// Text set in roff: backslashes and hyphens escaped, no line starting with a control character.
QString Roff(QString text)
{
    text.replace(u'\\', QStringLiteral("\\e"));
    text.replace(u'-', QStringLiteral("\\-"));
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

// The description as a sentence: a capital letter first, a full stop last.
QString Sentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

QString CommandsPart(bool english)
{
    QString text;
    for (const Command& command : CommandList({})) {
        const QString arguments = QString::fromUtf16(english ? command.EnglishArguments : command.Arguments);
        text += QStringLiteral(".TP\n.B %1").arg(Roff(QString::fromUtf16(command.Name)));
        if (!arguments.isEmpty())
            text += QStringLiteral(" \\fI%1\\fR").arg(Roff(arguments));
        text += u'\n';
        text += Roff(Sentence(QString::fromUtf16(english ? command.EnglishDescription : command.Description))) + u'\n';
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "ru") != 0 && std::strcmp(argv[1], "en") != 0)) {
        std::fprintf(stderr, "usage: stumpex-make-manpage ru|en PAGE.in PAGE\n");
        return 2;
    }
    const bool english = std::strcmp(argv[1], "en") == 0;
    QFile source(QString::fromLocal8Bit(argv[2]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "stumpex-make-manpage: can't read %s\n", argv[2]);
        return 1;
    }
    QString page = QString::fromUtf8(source.readAll());
    const QString marker = QStringLiteral(".\\\" COMMANDS\n");
    if (page.count(marker) != 1) {
        std::fprintf(stderr, "stumpex-make-manpage: %s needs one line '.\\\" COMMANDS'\n", argv[2]);
        return 1;
    }
    page.replace(marker, CommandsPart(english));
    QSaveFile target(QString::fromLocal8Bit(argv[3]));
    if (!target.open(QIODevice::WriteOnly) || target.write(page.toUtf8()) < 0 || !target.commit()) {
        std::fprintf(stderr, "stumpex-make-manpage: can't write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

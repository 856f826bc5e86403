#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace stumpex::test {

// The text of a PDF as an independent reader (pdftotext of poppler-utils) extracts it, no-break
// spaces as plain spaces, each printed line kept as one line (-layout) and pages separated by form
// feeds; nothing when the reader is missing.
inline std::optional<QString> PdfTextOfFile(const QString& path, int firstPage = 0, int lastPage = 0)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty())
        return std::nullopt;
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (firstPage > 0)
        arguments << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0)
        arguments << QStringLiteral("-l") << QString::number(lastPage);
    arguments << path << QStringLiteral("-");
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

inline std::optional<QString> PdfText(const QByteArray& pdf, int firstPage = 0, int lastPage = 0)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return QString();
    file.close();
    return PdfTextOfFile(path, firstPage, lastPage);
}

// The position after each text in turn, or -1 from the first text that is missing or out of order.
inline qsizetype FindInOrder(const QString& text, const QStringList& parts, QString* missing = nullptr)
{
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0) {
            if (missing)
                *missing = part;
            return -1;
        }
        from = at + part.size();
    }
    return from;
}

} // namespace stumpex::test

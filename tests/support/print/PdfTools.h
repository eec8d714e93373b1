#pragma once
// The PDF tools the printing tests read exported files with (qpdf and
// poppler's pdfinfo, pdftotext, pdffonts, pdftoppm).

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The tool's standard output; `exitCode` -1 when it did not end normally.
inline QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool HaveTools(const QStringList& tools = {QStringLiteral("qpdf"), QStringLiteral("pdfinfo"),
                                                   QStringLiteral("pdftotext")})
{
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

// A value of pdfinfo's report ("Pages", "Author", "Encrypted", ...).
inline QString Info(const QString& pdf, const QString& key, const QStringList& extra = {})
{
    const QString out = RunTool(QStringLiteral("pdfinfo"), extra + QStringList{pdf});
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
    return re.match(out).captured(1).trimmed();
}

// One page's text as laid out.
inline QString PageText(const QString& pdf, int page, const QStringList& extra = {})
{
    return RunTool(QStringLiteral("pdftotext"),
                   extra + QStringList{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                       QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

// Where the first word `word` stands on a page, in points from the top left
// (pdftotext's boxes); null when it is not there.
inline QRectF WordBox(const QString& pdf, int page, const QString& word, const QStringList& extra = {})
{
    const QString out = RunTool(QStringLiteral("pdftotext"),
                                extra + QStringList{QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                    QStringLiteral("-l"), QString::number(page), pdf,
                                                    QStringLiteral("-")});
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                               "yMax=\"([0-9.]+)\">%1</word>")
                                    .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = re.match(out);
    if (!m.hasMatch())
        return QRectF();
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

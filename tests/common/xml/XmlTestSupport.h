#pragma once
// Helpers shared by the XML tests: the test documents, the external checker
// (xmllint) and a node dump in the checker's format.

#include "common/xml/XmlTextReader.h"

#include <QByteArray>
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString TestDataPath(const QString& name)
{
    return QStringLiteral(HX_TEST_DATA_DIR "/data/") + name;
}

inline QByteArray ReadTestFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolResult RunTool(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted()) return r;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The nodes as `xmllint --stream --debug` prints them: depth, type, name
// ("--" when there is none), empty-element flag, has-value flag, and the value
// after a blank when there is one.
inline QByteArray DumpNodes(QIODevice* stream)
{
    TXmlTextReader reader(stream);
    QByteArray out;
    int depth = 0;
    while (reader.Read()) {
        const TXmlReaderNodeType type = reader.GetNodeType();
        const QString name = reader.GetName();
        const bool empty = type == xntElement && reader.GetIsEmptyElement();
        if (type == xntEndElement) --depth;
        const bool hasValue = type == xntText || type == xntCDATA || type == xntProcessingInstruction ||
                              type == xntComment || type == xntWhitespace || type == xntSignificantWhitespace;
        out += QByteArray::number(depth) + ' ' + QByteArray::number(int(type)) + ' ' +
               (name.isEmpty() ? QByteArray("--") : name.toUtf8()) + ' ' + (empty ? '1' : '0') + ' ' +
               (hasValue ? '1' : '0');
        if (hasValue) out += ' ' + reader.GetValue().toUtf8();
        out += '\n';
        if (type == xntElement && !empty) ++depth;
    }
    return out;
}

#pragma once
// Runs the `openssl` command-line tool, the independent reference the cipher
// and encoding tests check against.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct OpenSslResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool Ok() const { return exitCode == 0; }
};

inline OpenSslResult RunOpenSsl(const QStringList& args, const QByteArray& input = {},
                                const QString& workDir = {})
{
    QProcess process;
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(QStringLiteral("openssl"), args);
    OpenSslResult result;
    if (!process.waitForStarted(-1))
        return result;
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Stops the test with the tool's own message when it fails.
#define ASSERT_OPENSSL_OK(r) ASSERT_TRUE((r).Ok()) << (r).err.constData()

inline QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

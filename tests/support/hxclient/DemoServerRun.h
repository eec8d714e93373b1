#pragma once
// The local demo server started the way "./setup.sh run" starts it: the same
// script, the same demo data, a free port. The script takes the programs from
// a build folder and writes its log there; a folder of this run's own keeps
// the log to this run. The server stops when the script's input closes.
//
// The test target defines HX_SOURCE_DIR and HX_BINARY_DIR.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class TDemoServerRun {
public:
    ~TDemoServerRun() { Stop(); }

    // Empty when the server is ready; otherwise why it is not. `environment`
    // is the script's when given (where it writes the demo profile).
    QString Start(const QProcessEnvironment* environment = nullptr)
    {
        if (!m_build.isValid())
            return QStringLiteral("no temporary build folder");
        if (!QFile::link(QStringLiteral(HX_BINARY_DIR "/tools"), m_build.filePath(QStringLiteral("tools"))))
            return QStringLiteral("cannot link the programs");
        if (environment)
            m_script.setProcessEnvironment(*environment);
        m_script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_script.start(QStringLiteral("bash"), {QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/demo-server.sh"),
                                                QStringLiteral("serve"), m_build.path(), QStringLiteral("0")});
        if (!m_script.waitForStarted(10000))
            return QStringLiteral("the script did not start");
        while (!m_ready.endsWith('\n') && m_script.waitForReadyRead(30000))
            m_ready += m_script.readLine();
        if (!m_ready.startsWith("READY "))
            return QStringLiteral("the script said: ") + QString::fromUtf8(m_ready);
        return {};
    }

    // The demo profile's file the script wrote: everything after the port on
    // the ready line (the name may hold spaces).
    QString ProfileFile() const
    {
        const QByteArray line = m_ready.trimmed();
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3)
            return {};
        return QString::fromUtf8(line.mid(words[0].size() + words[1].size() + 2));
    }

    // What the server refused, with the reason, one line each.
    QString RefusalLog() const
    {
        QFile log(m_build.filePath(QStringLiteral("demo-server.log")));
        if (!log.open(QIODevice::ReadOnly))
            return QStringLiteral("(no server log)");
        return QString::fromUtf8(log.readAll());
    }

    void Stop()
    {
        if (m_script.state() != QProcess::NotRunning) {
            m_script.closeWriteChannel();
            m_script.waitForFinished(10000);
        }
    }

private:
    QTemporaryDir m_build;
    QProcess m_script;
    QByteArray m_ready;
};

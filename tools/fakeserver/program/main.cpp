// The fake HXServer as a program of its own, for manual runs and scripts:
//   fakehxserver [--port N] [--cert FILE --key FILE [--client-ca FILE] [--tls10]]
//                [--demo DIR] [--default "REPLY"] [--reply CODE="REPLY"]...
//                [--request-log FILE]
// Listens on 127.0.0.1 only, prints "PORT <n>" and serves until its standard
// input closes. In replies, "\t" stands for a TAB.
// --demo serves the stateful mode: the objects of the demo data in DIR,
// changed by the requests; refused requests are logged on stderr.
// --request-log appends each request to FILE as it is handled, one line each:
// its TAB-separated fields with TAB, CR and LF inside them written as \t, \r
// and \n; the end-to-end tests wait on it and read what each flow sent.

#include "fakeserver/FakeHxCore.h"
#include "fakeserver/FakeHxOracle.h"
#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeTcpServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

QString Unescape(QString text)
{
    return text.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
}

int Usage()
{
    std::fputs("usage: fakehxserver [--port N] [--cert FILE --key FILE [--client-ca FILE] [--tls10]]\n"
               "                    [--demo DIR] [--default REPLY] [--reply CODE=REPLY]...\n"
               "                    [--request-log FILE]\n",
               stderr);
    return 2;
}

QByteArray LogLine(const TFakeRequest& request)
{
    QStringList fields;
    for (QString field : request.Fields)
        fields << field.replace(u'\\', QStringLiteral("\\\\"))
                      .replace(u'\t', QStringLiteral("\\t"))
                      .replace(u'\r', QStringLiteral("\\r"))
                      .replace(u'\n', QStringLiteral("\\n"));
    return fields.join(u'\t').toUtf8() + '\n';
}

// Writes the requests the core logged since the last pass, flushed so that
// a reader sees each one soon after it came.
class TRequestLogWriter {
public:
    explicit TRequestLogWriter(const TFakeHxCore& core, const QString& file)
        : m_core(core), m_out(file.toStdString(), std::ios::app | std::ios::binary)
    {
        if (!m_out)
            throw std::runtime_error("cannot write the request log " + file.toStdString());
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                WriteNew();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            WriteNew();
        });
    }
    ~TRequestLogWriter()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void WriteNew()
    {
        const std::vector<TFakeRequest> requests = m_core.Requests();
        for (; m_written < requests.size(); ++m_written) {
            const QByteArray line = LogLine(requests[m_written]);
            m_out.write(line.constData(), line.size());
        }
        m_out.flush();
    }

    const TFakeHxCore& m_core;
    std::ofstream m_out;
    size_t m_written = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    TFakeHxCore core;
    core.SetLogging(false);
    TFakeTlsConfig tls;
    quint16 port = 0;
    QString demo;
    QString requestLog;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--tls10")) {
            tls.Tls10Only = true;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage();
        ++i;
        if (a == QLatin1String("--port"))
            port = static_cast<quint16>(value.toUShort());
        else if (a == QLatin1String("--cert"))
            tls.CertificateFile = value;
        else if (a == QLatin1String("--key"))
            tls.KeyFile = value;
        else if (a == QLatin1String("--client-ca"))
            tls.ClientCAFile = value;
        else if (a == QLatin1String("--demo"))
            demo = value;
        else if (a == QLatin1String("--request-log"))
            requestLog = value;
        else if (a == QLatin1String("--default"))
            core.SetDefaultReply(Unescape(value));
        else if (a == QLatin1String("--reply") && value.contains(u'='))
            core.SetReply(value.section(u'=', 0, 0).toInt(), Unescape(value.section(u'=', 1)));
        else
            return Usage();
    }
    // Without --demo the replies are the scripted ones alone.
    std::unique_ptr<TFakeHxSystem> system;
    std::unique_ptr<TFakeHxOracle> oracle;
    if (!demo.isEmpty()) {
        system = std::make_unique<TFakeHxSystem>(core);
        oracle = std::make_unique<TFakeHxOracle>(core, *system);
        oracle->SetLogToStderr(true);
        QString why;
        if (!oracle->LoadDemo(demo, why)) {
            std::fprintf(stderr, "fakehxserver: %s\n", qPrintable(why));
            return 1;
        }
    }
    TFakeTcpServer server(core);
    try {
        server.Start(tls.CertificateFile.isEmpty() ? nullptr : &tls, port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fakehxserver: %s\n", e.what());
        return 1;
    }
    std::unique_ptr<TRequestLogWriter> log;
    if (!requestLog.isEmpty()) {
        core.SetLogging(true);
        try {
            log = std::make_unique<TRequestLogWriter>(core, requestLog);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fakehxserver: %s\n", e.what());
            server.Stop();
            return 1;
        }
    }
    std::printf("PORT %u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    server.Stop();
    log.reset();
    return 0;
}

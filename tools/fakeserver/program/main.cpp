// The fake HXServer as a program of its own, for manual runs and scripts:
//   fakehxserver [--port N] [--cert FILE --key FILE [--client-ca FILE] [--tls10]]
//                [--demo DIR] [--default "REPLY"] [--reply CODE="REPLY"]...
// Listens on 127.0.0.1 only, prints "PORT <n>" and serves until its standard
// input closes. In replies, "\t" stands for a TAB.
// --demo serves the stateful mode: the objects of the demo data in DIR,
// changed by the requests; refused requests are logged on stderr.

#include "fakeserver/FakeHxCore.h"
#include "fakeserver/FakeHxOracle.h"
#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeTcpServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

QString Unescape(QString text)
{
    return text.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
}

int Usage()
{
    std::fputs("usage: fakehxserver [--port N] [--cert FILE --key FILE [--client-ca FILE] [--tls10]]\n"
               "                    [--demo DIR] [--default REPLY] [--reply CODE=REPLY]...\n",
               stderr);
    return 2;
}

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
    std::printf("PORT %u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    server.Stop();
    return 0;
}

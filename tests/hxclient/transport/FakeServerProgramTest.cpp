/*
 * Starts the fake server as a program of its own and talks to it through the real TCP transport.
 * The program prints the port it chose, answers by its command line, and ends when its input is
 * closed.
 */
#include "hxclient/transport/HxTcpTransport.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

class TSilentHost : public IHxExchangeHost {
public:
    void OnStatusInfo(const QString&) override {}
    void OnGetPassword(QString&) override {}
    QString TlsLogText() const override { return QString(); }
};

TEST(FakeServerProgram, ServesScriptedRepliesOnAFreeLocalPort)
{
    QProcess server;
    // The arguments carry a backslash and a t, which the program turns into a tab: the reply
    // expected below has a real one.
    server.start(QStringLiteral(FAKEHXSERVER_PATH), {"--reply", "13=OK\\tfrom the program", "--default", "NPR\\tno"});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const QByteArray line = server.readLine().trimmed();
    ASSERT_TRUE(line.startsWith("PORT ")) << line.toStdString();

    THxInstanceParams params;
    params.Server = QStringLiteral("127.0.0.1");
    // Skips the five characters of "PORT ".
    params.Port = line.mid(5).toInt();
    TSilentHost host;
    const THxTransportOptions options;
    const THxTcpExchangeResult known
        = THxTcpTransport::ExchangeBytes({params, "127.0.0.1", 0, "13\tt", {}}, options, host);
    ASSERT_TRUE(known.Ok) << known.ErrorText.toStdString();
    EXPECT_EQ(known.Reply, "OK\tfrom the program");
    // Code 14 has no scripted reply, so the default answers.
    EXPECT_EQ(THxTcpTransport::ExchangeBytes({params, "127.0.0.1", 0, "14\tt", {}}, options, host).Reply, "NPR\tno");

    server.closeWriteChannel(); // the program ends with its input
    EXPECT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitCode(), 0);
}

} // namespace

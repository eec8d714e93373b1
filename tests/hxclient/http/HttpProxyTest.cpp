#include "hxclient/http/HttpProxy.h"
#include "hxclient/transport/HxCancelToken.h"

#include "PacServer.h"
#include "ProxyEnvironmentScope.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdlib>
#include <map>
#include <string>

namespace {

TProxySources Detecting(int result, const QString& proxyUrl)
{
    TProxySources s;
    s.Mode = 1;
    s.Detect = [result, proxyUrl](const QString&, TProxyInfo& info) {
        info.ProxyURL = proxyUrl;
        return result;
    };
    return s;
}

TEST(HttpProxyTest, ChoiceFollowsModeAndSources)
{
    const QString url = QStringLiteral("http://hx.example/hx/index.php?alias=a&c=0");
    struct TCase {
        const char* Name;
        TProxySources Sources;
        bool Use;
        const char* Host;
        int Port;
    };
    TProxySources manual;
    manual.Mode = 2;
    manual.ManualServer = QStringLiteral("proxy.lan:3128");
    manual.ManualPort = QStringLiteral("8080");
    TProxySources manualPort = manual;
    manualPort.ManualServer = QStringLiteral("proxy.lan");
    TProxySources manualBadPort = manualPort;
    manualBadPort.ManualPort = QStringLiteral("x");
    TProxySources none = manual;
    none.Mode = 0;
    TProxySources registry = Detecting(kProxyNotDetected, QString());
    registry.RegistryProxyEnabled = true;
    registry.RegistryProxyServer = QStringLiteral("regproxy");
    TProxySources registryOff = registry;
    registryOff.RegistryProxyEnabled = false;
    TProxySources perProtocol = registry;
    perProtocol.RegistryProxyServer = QStringLiteral("http=a:1;https=b:2");
    const TCase cases[] = {
        {"manual server with port wins over ProxyPort", manual, true, "proxy.lan", 3128},
        {"manual server and port", manualPort, true, "proxy.lan", 8080},
        {"manual port not a number", manualBadPort, false, "", 0},
        {"mode 0", none, false, "", 0},
        {"detected", Detecting(0, QStringLiteral("detected:8888")), true, "detected", 8888},
        {"detected without port", Detecting(0, QStringLiteral("detected")), false, "", 0},
        {"detected and bypassed", Detecting(0, QString()), false, "", 0},
        {"registry without port uses 80", registry, true, "regproxy", 80},
        {"registry disabled", registryOff, false, "", 0},
        {"per-protocol registry value", perProtocol, false, "", 0},
    };
    for (const TCase& c : cases) {
        const TProxyChoice choice = ChooseProxy(url, c.Sources);
        EXPECT_EQ(choice.Use, c.Use) << c.Name;
        EXPECT_EQ(choice.Host, QString::fromLatin1(c.Host)) << c.Name;
        EXPECT_EQ(choice.Port, c.Port) << c.Name;
    }
}

// The system's configuration through libproxy; here its environment variables,
// including those libproxy leaves unread (a bare "host:port", all_proxy),
// which still apply when it answers direct.
TEST(HttpProxyTest, DetectionAsksTheSystemConfiguration)
{
    struct TCase {
        const char* Name;
        const char* Url;
        std::map<std::string, std::string> Env;
        const char* Proxy;
    };
    const TCase cases[] = {
        {"nothing set answers direct", "http://h/", {}, ""},
        {"http_proxy with credentials and path", "http://h/", {{"http_proxy", "http://user:secret@proxy:3128/"}},
            "proxy:3128"},
        {"https uses https_proxy", "https://h/", {{"http_proxy", "a:1"}, {"https_proxy", "b:2"}}, "b:2"},
        {"socks is not an http proxy", "http://h/", {{"http_proxy", "socks5://s:1080"}}, ""},
        {"first of a list", "http://h/", {{"http_proxy", "p1:81;p2:82"}}, "p1:81"},
        {"bypassed host", "http://srv.corp.lan/", {{"http_proxy", "p:1"}, {"no_proxy", "localhost,.corp.lan"}}, ""},
        {"other host not bypassed", "http://other/", {{"http_proxy", "p:1"}, {"no_proxy", "corp.lan"}}, "p:1"},
        {"bare host and port", "http://h/", {{"http_proxy", "127.0.0.1:3128"}}, "127.0.0.1:3128"},
        {"with its scheme", "http://h/", {{"http_proxy", "http://127.0.0.1:3128"}}, "127.0.0.1:3128"},
        {"all_proxy only", "http://h/", {{"all_proxy", "127.0.0.1:3128"}}, "127.0.0.1:3128"},
        {"ALL_PROXY only", "http://h/", {{"ALL_PROXY", "http://127.0.0.1:3128/"}}, "127.0.0.1:3128"},
        {"https through all_proxy", "https://h/", {{"all_proxy", "127.0.0.1:3128"}}, "127.0.0.1:3128"},
        {"no_proxy covering the host", "http://srv.corp.lan/",
            {{"http_proxy", "127.0.0.1:3128"}, {"no_proxy", "localhost,.corp.lan"}}, ""},
        {"no_proxy covering the host, all_proxy", "http://srv.corp.lan/",
            {{"all_proxy", "127.0.0.1:3128"}, {"no_proxy", "corp.lan"}}, ""},
        {"no_proxy of another host, all_proxy", "http://h/",
            {{"all_proxy", "127.0.0.1:3128"}, {"no_proxy", "corp.lan"}}, "127.0.0.1:3128"},
    };
    TProxySources system;
    system.Detect = [](const QString& address, TProxyInfo& detected) { return DetectIEProxy(address, detected); };
    for (const TCase& c : cases) {
        const TProxyEnvironmentScope scope;
        for (const auto& [name, value] : c.Env)
            ::setenv(name.c_str(), value.c_str(), 1);
        TProxyInfo info;
        EXPECT_EQ(DetectIEProxy(QString::fromLatin1(c.Url), info), 0) << c.Name;
        EXPECT_EQ(info.ProxyURL, QString::fromLatin1(c.Proxy)) << c.Name;
        EXPECT_TRUE(info.AutoDetected) << c.Name;
        EXPECT_FALSE(info.ProxyURL.contains(QStringLiteral("secret"))) << c.Name;
        const TProxyChoice choice = ChooseProxy(QString::fromLatin1(c.Url), system);
        EXPECT_EQ(choice.Use, *c.Proxy != 0) << c.Name;
        if (choice.Use)
            EXPECT_EQ(choice.Host + u':' + QString::number(choice.Port), QString::fromLatin1(c.Proxy)) << c.Name;
    }
}

TEST(HttpProxyTest, AConfigurationScriptChoosesTheProxyOfEachAddress)
{
    TPacServer script;
    ASSERT_TRUE(script.Start("function FindProxyForURL(url, host) {\n"
                             "  if (shExpMatch(url, \"*alias=via*\")) return \"PROXY 127.0.0.1:3999; DIRECT\";\n"
                             "  return \"DIRECT\";\n"
                             "}\n"));
    const TProxyEnvironmentScope scope;
    ::setenv("http_proxy", script.ProxyVariable().constData(), 1);
    TProxyInfo info;
    EXPECT_EQ(DetectIEProxy(QStringLiteral("http://127.0.0.1:1/index.php?alias=via&c=0"), info), 0);
    EXPECT_EQ(info.ProxyURL, QStringLiteral("127.0.0.1:3999"));
    EXPECT_EQ(DetectIEProxy(QStringLiteral("http://127.0.0.1:1/index.php?alias=prod&c=0"), info), 0);
    EXPECT_EQ(info.ProxyURL, QString());
    EXPECT_GE(script.Requests(), 1);
}

// A script that never comes (a server that accepts and stays silent) ends the
// wait at its bound, or at once when the request is cancelled; the choice
// then falls back to the user's "Internet Settings".
TEST(HttpProxyTest, AScriptThatNeverComesEndsTheWaitAtItsBoundOrACancel)
{
    TPacServer silent;
    ASSERT_TRUE(silent.Start("function FindProxyForURL(url, host) { return \"DIRECT\"; }", false));
    const TProxyEnvironmentScope scope;
    ::setenv("http_proxy", silent.ProxyVariable().constData(), 1);
    const QString url = QStringLiteral("http://127.0.0.1:1/index.php?alias=prod&c=0");

    QElapsedTimer clock;
    clock.start();
    TProxyInfo info;
    EXPECT_EQ(DetectIEProxy(url, info, 300), kProxyDetectionTimedOut);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(info.ProxyURL.isEmpty());

    // While that question still holds the system's configuration, later ones
    // give up at once rather than queue behind it for their whole bound.
    clock.restart();
    EXPECT_EQ(DetectIEProxy(url, info, 60000), kProxyDetectionTimedOut);
    EXPECT_LT(clock.elapsed(), 1000);

    TProxySources sources;
    sources.Detect = [](const QString& address, TProxyInfo& detected) { return DetectIEProxy(address, detected, 300); };
    sources.RegistryProxyEnabled = true;
    sources.RegistryProxyServer = QStringLiteral("regproxy:8080");
    const TProxyChoice choice = ChooseProxy(url, sources);
    EXPECT_TRUE(choice.Use);
    EXPECT_EQ(choice.Host, QStringLiteral("regproxy"));
    EXPECT_EQ(choice.Port, 8080);
    EXPECT_EQ(silent.Requests(), 1);
    // The question waiting on the script ends with it; then the system is asked again.
    silent.Stop();
    EXPECT_TRUE(WaitUntilTheSystemAnswers());
}

TEST(HttpProxyTest, ACancelEndsTheWaitAtOnce)
{
    TPacServer silent;
    ASSERT_TRUE(silent.Start(QByteArray(), false));
    const TProxyEnvironmentScope scope;
    ::setenv("http_proxy", silent.ProxyVariable().constData(), 1);
    THxCancelToken cancel;
    cancel.Cancel();
    QElapsedTimer clock;
    clock.start();
    TProxyInfo info;
    EXPECT_EQ(DetectIEProxy(QStringLiteral("http://127.0.0.1:1/"), info, 60000, &cancel), kProxyDetectionCancelled);
    EXPECT_LT(clock.elapsed(), 5000);
    silent.Stop();
    EXPECT_TRUE(WaitUntilTheSystemAnswers());
}

} // namespace

#include "hxclient/http/HttpProxy.h"

#include <gtest/gtest.h>

#include <map>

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

TEST(HttpProxyTest, DetectionReadsTheEnvironment)
{
    struct TCase {
        const char* Name;
        const char* Url;
        std::map<std::string, QString> Env;
        int Result;
        const char* Proxy;
    };
    const TCase cases[] = {
        {"nothing set", "http://h/", {}, kProxyNotDetected, ""},
        {"http_proxy with credentials and path", "http://h/",
            {{"http_proxy", QStringLiteral("http://user:secret@proxy:3128/")}}, 0, "proxy:3128"},
        {"upper-case HTTP_PROXY is not trusted", "http://h/", {{"HTTP_PROXY", QStringLiteral("proxy:1")}},
            kProxyNotDetected, ""},
        {"https uses https_proxy", "https://h/",
            {{"http_proxy", QStringLiteral("a:1")}, {"https_proxy", QStringLiteral("b:2")}}, 0, "b:2"},
        {"all_proxy", "http://h/", {{"ALL_PROXY", QStringLiteral("c:3")}}, 0, "c:3"},
        {"socks is not an http proxy", "http://h/", {{"all_proxy", QStringLiteral("socks5://s:1080")}}, 0, ""},
        {"first of a list", "http://h/", {{"http_proxy", QStringLiteral("p1:81;p2:82")}}, 0, "p1:81"},
        {"bypassed host", "http://srv.corp.lan/",
            {{"http_proxy", QStringLiteral("p:1")}, {"no_proxy", QStringLiteral("localhost,.corp.lan")}}, 0, ""},
        {"bypass star", "http://h/", {{"http_proxy", QStringLiteral("p:1")}, {"NO_PROXY", QStringLiteral("*")}}, 0, ""},
        {"other host not bypassed", "http://other/",
            {{"http_proxy", QStringLiteral("p:1")}, {"no_proxy", QStringLiteral("corp.lan")}}, 0, "p:1"},
    };
    for (const TCase& c : cases) {
        const auto env = c.Env;
        TProxyInfo info;
        const int result = DetectIEProxy(QString::fromLatin1(c.Url), info, [&env](const char* name) {
            const auto it = env.find(name);
            return it == env.end() ? QString() : it->second;
        });
        EXPECT_EQ(result, c.Result) << c.Name;
        EXPECT_EQ(info.ProxyURL, QString::fromLatin1(c.Proxy)) << c.Name;
        EXPECT_FALSE(info.ProxyURL.contains(QStringLiteral("secret"))) << c.Name;
    }
}

} // namespace

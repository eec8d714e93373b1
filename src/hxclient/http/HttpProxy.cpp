#include "hxclient/http/HttpProxy.h"

#include "common/base/HxFormat.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QUrl>

#include <curl/curl.h>

namespace {

constexpr unsigned char kProxyLogInfo = 0;
constexpr unsigned char kLogDebug = 4;

const char* const kInternetSettingsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

QString ReadEnvironment(const char* name)
{
    return qEnvironmentVariable(name);
}

QString FirstVariable(const TEnvironmentReader& environment, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QString value = environment(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// "http://user:secret@proxy:3128/" → "proxy:3128"; other schemes (socks) are
// not HTTP proxies and give the empty text.
QString ProxyHostAndPort(QString value)
{
    const qsizetype scheme = value.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const QString name = value.left(scheme).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https"))
            return QString();
        value = value.mid(scheme + 3);
    }
    const qsizetype slash = value.indexOf(u'/');
    if (slash >= 0)
        value.truncate(slash);
    const qsizetype at = value.lastIndexOf(u'@');
    if (at >= 0)
        value = value.mid(at + 1);
    return value;
}

bool Bypassed(const QString& host, const QString& bypass)
{
    for (QString entry : bypass.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (!entry.isEmpty() && (host == entry || host.endsWith(u'.' + entry)))
            return true;
    }
    return false;
}

QString FirstProxyOfList(const QString& list)
{
    qsizetype cut = list.indexOf(u';');
    if (cut < 0)
        cut = list.indexOf(u',');
    return cut < 0 ? list : list.left(cut);
}

void LogDetection(bool automatic, int result, const TProxyInfo& info)
{
    const auto boolText = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    ProgramLog(kLogDebug, QStringLiteral("IE proxy detection results"));
    ProgramLog(kLogDebug, QStringLiteral("->  AutoDetectProxy: ") + boolText(automatic));
    ProgramLog(kLogDebug, QStringLiteral("->  Result: ") + QString::number(result, 16).toUpper());
    ProgramLog(kLogDebug, QStringLiteral("->  ProxyURL: ") + info.ProxyURL);
    ProgramLog(kLogDebug, QStringLiteral("->  ProxyBypass: ") + info.ProxyBypass);
    ProgramLog(kLogDebug, QStringLiteral("->  ProxyAutoDetected: ") + boolText(info.AutoDetected));
}

} // namespace

int DetectIEProxy(const QString& url, TProxyInfo& info, const TEnvironmentReader& environment)
{
    info = TProxyInfo();
    const TEnvironmentReader read = environment ? environment : TEnvironmentReader(ReadEnvironment);
    const bool https = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    // Only the lower-case http_proxy is read: a web server's CGI sets HTTP_PROXY
    // from a request header.
    const QString proxy = https ? FirstVariable(read, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                                : FirstVariable(read, {"http_proxy", "all_proxy", "ALL_PROXY"});
    info.ProxyBypass = FirstVariable(read, {"no_proxy", "NO_PROXY"});
    int result = kProxyNotDetected;
    if (!proxy.isEmpty()) {
        result = 0;
        info.AutoDetected = true;
        const QString host = QUrl(url).host().toLower();
        if (!Bypassed(host, info.ProxyBypass))
            info.ProxyURL = ProxyHostAndPort(FirstProxyOfList(proxy));
    }
    LogDetection(true, result, info);
    if (result == 0)
        info.ProxyURL = FirstProxyOfList(info.ProxyURL);
    return result;
}

TProxyChoice ChooseProxy(const QString& url, const TProxySources& sources)
{
    QString proxy;
    QString port;
    if (sources.Mode == 1) {
        TProxyInfo info;
        if (!url.isEmpty() && sources.Detect && sources.Detect(url, info) == 0) {
            proxy = info.ProxyURL;
        } else if (sources.RegistryProxyEnabled && !sources.RegistryProxyServer.isEmpty()) {
            proxy = sources.RegistryProxyServer;
            port = QStringLiteral("80");
        }
    } else if (sources.Mode == 2) {
        port = sources.ManualPort;
        proxy = sources.ManualServer;
    } else {
        return {};
    }
    if (const qsizetype colon = proxy.indexOf(u':'); colon >= 0) {
        port = proxy.mid(colon + 1);
        proxy.truncate(colon);
    }
    bool ok = false;
    const int portNumber = port.toInt(&ok);
    if (proxy.isEmpty() || !ok || portNumber < 1 || portNumber > 65535)
        return {};
    return {true, proxy, portNumber};
}

TProxySources SystemProxySources()
{
    TProxySources sources;
    sources.Detect = [](const QString& url, TProxyInfo& info) { return DetectIEProxy(url, info); };
    TOmbModuleHXClient* module = ProgramModule();
    if (!module)
        return sources;
    sources.Mode = module->GetKeyValue(QStringLiteral("ProxyMode")).toInt();
    sources.ManualServer = module->GetKeyValue(QStringLiteral("ProxyServer")).toString();
    sources.ManualPort = module->GetKeyValue(QStringLiteral("ProxyPort")).toString();
    const QString key = QString::fromLatin1(kInternetSettingsKey);
    const std::optional<qint32> enabled
        = module->Store().ReadInteger(TSettingsHive::User, key, QStringLiteral("ProxyEnable"));
    const std::optional<QString> server
        = module->Store().ReadString(TSettingsHive::User, key, QStringLiteral("ProxyServer"));
    sources.RegistryProxyEnabled = enabled && *enabled != 0;
    sources.RegistryProxyServer = server.value_or(QString());
    return sources;
}

TProxyChoice ConfigureHTTP(CURL* client, const QString& url, int connectTimeout, int readTimeout)
{
    curl_easy_setopt(client, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout));
    // No byte for the whole read time-out ends the request.
    curl_easy_setopt(client, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(client, CURLOPT_LOW_SPEED_TIME, static_cast<long>((readTimeout + 999) / 1000));
    // An empty proxy also keeps libcurl from reading the environment itself.
    curl_easy_setopt(client, CURLOPT_PROXY, "");
    // The bypass list was applied by the detection: libcurl must not apply the
    // environment's on its own.
    curl_easy_setopt(client, CURLOPT_NOPROXY, "");
    const TProxyChoice choice = ChooseProxy(url, SystemProxySources());
    if (!choice.Use)
        return choice;
    curl_easy_setopt(client, CURLOPT_PROXY, choice.Host.toUtf8().constData());
    curl_easy_setopt(client, CURLOPT_PROXYPORT, static_cast<long>(choice.Port));
    curl_easy_setopt(client, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    ProgramLog(kProxyLogInfo, Format(QStringLiteral("Proxy: %s:%d"), choice.Host, choice.Port));
    return choice;
}

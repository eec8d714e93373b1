#include "hxclient/http/HttpProxy.h"

#include "common/base/HxFormat.h"
#include "hxclient/http/LibproxyOnDemand.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "hxclient/transport/HxCancelToken.h"

#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

constexpr unsigned char kProxyLogInfo = 0;
constexpr unsigned char kLogDebug = 4;

const char* const kInternetSettingsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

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

QString FirstProxyOfList(const QString& list)
{
    qsizetype cut = list.indexOf(u';');
    if (cut < 0)
        cut = list.indexOf(u',');
    return cut < 0 ? list : list.left(cut);
}

QString FirstVariable(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return QString();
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

// The proxy variables libproxy 0.4 leaves unread: a bare "host:port" without
// a scheme, and all_proxy. A configuration script or automatic discovery
// named there ("pac+...", "wpad:") is libproxy's own, and its direct answer
// stands. False when the environment names no plain proxy.
bool EnvironmentProxy(const QString& url, TProxyInfo& info)
{
    const bool https = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    // Only the lower-case http_proxy is read: a web server's CGI sets HTTP_PROXY
    // from a request header.
    const QString proxy = https ? FirstVariable({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                                : FirstVariable({"http_proxy", "all_proxy", "ALL_PROXY"});
    if (proxy.isEmpty() || proxy.startsWith(QLatin1String("pac+"), Qt::CaseInsensitive)
        || proxy.startsWith(QLatin1String("wpad:"), Qt::CaseInsensitive))
        return false;
    info.AutoDetected = true;
    info.ProxyBypass = FirstVariable({"no_proxy", "NO_PROXY"});
    if (!Bypassed(QUrl(url).host().toLower(), info.ProxyBypass))
        info.ProxyURL = ProxyHostAndPort(FirstProxyOfList(proxy));
    return true;
}

// What one question to libproxy brought back, shared with the thread that
// asks it: a wait that gives up leaves the thread to finish on its own.
struct TProxyQuestion {
    std::mutex Lock;
    std::condition_variable Answered;
    bool Done = false;
    std::optional<QStringList> Proxies;
};

// The first proxy libproxy answers for `url`, or the failure code. A
// configuration script's download or the automatic discovery may take long
// or never end, on whatever thread runs the request (the GUI thread among
// them): the question runs on a thread of its own and the wait ends at
// `timeoutMs` or at a cancel.
int AskSystemProxy(const QString& url, int timeoutMs, const THxCancelToken* cancel, QString& first)
{
    // A question that never came back still holds the library: asking again
    // would only add a thread waiting behind it for the whole bound.
    if (SystemProxyQuestionStuck())
        return kProxyDetectionTimedOut;
    auto question = std::make_shared<TProxyQuestion>();
    try {
        std::thread([question, address = url.toUtf8()] {
            std::optional<QStringList> proxies;
            try {
                proxies = SystemProxiesOf(address);
            } catch (...) {
                // A missing library answers as a failed detection; nothing
                // may leave a thread.
            }
            const std::lock_guard<std::mutex> lock(question->Lock);
            question->Proxies = std::move(proxies);
            question->Done = true;
            question->Answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return kProxyNotDetected;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    std::unique_lock<std::mutex> lock(question->Lock);
    while (!question->Done) {
        if (cancel && cancel->IsCancelled())
            return kProxyDetectionCancelled;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            MarkSystemProxyQuestionStuck();
            return kProxyDetectionTimedOut;
        }
        question->Answered.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                                              deadline - now, std::chrono::milliseconds(50)));
    }
    if (!question->Proxies)
        return kProxyNotDetected;
    first = question->Proxies->value(0);
    return 0;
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

int DetectIEProxy(const QString& url, TProxyInfo& info, int timeoutMs, const THxCancelToken* cancel)
{
    info = TProxyInfo();
    QString first;
    int result = AskSystemProxy(url, timeoutMs, cancel, first);
    if (result == 0) {
        info.AutoDetected = true;
        // "direct://" and proxies that are not HTTP proxies (socks) give none;
        // credentials inside the address are dropped here, before any log.
        info.ProxyURL = ProxyHostAndPort(FirstProxyOfList(first));
    }
    const bool direct = result == 0 && (first.isEmpty() || first.startsWith(QLatin1String("direct://"), Qt::CaseInsensitive));
    if ((direct || (result != 0 && result != kProxyDetectionCancelled)) && EnvironmentProxy(url, info))
        result = 0;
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

TProxySources SystemProxySources(int detectTimeoutMs, const THxCancelToken* cancel)
{
    TProxySources sources;
    sources.Detect = [detectTimeoutMs, cancel](const QString& url, TProxyInfo& info) {
        return DetectIEProxy(url, info, detectTimeoutMs, cancel);
    };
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

TProxyChoice ConfigureHTTP(CURL* client, const QString& url, int connectTimeout, int readTimeout,
                           const THxCancelToken* cancel)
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
    // The detection may take as long as a connection may.
    const TProxyChoice choice = ChooseProxy(url, SystemProxySources(connectTimeout, cancel));
    if (!choice.Use)
        return choice;
    curl_easy_setopt(client, CURLOPT_PROXY, choice.Host.toUtf8().constData());
    curl_easy_setopt(client, CURLOPT_PROXYPORT, static_cast<long>(choice.Port));
    curl_easy_setopt(client, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    ProgramLog(kProxyLogInfo, Format(QStringLiteral("Proxy: %s:%d"), choice.Host, choice.Port));
    return choice;
}

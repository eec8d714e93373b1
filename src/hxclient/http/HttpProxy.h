#pragma once
// The proxy of HTTP requests, chosen by the "ProxyMode" setting: 1 the
// system's proxy configuration (libproxy: the desktop's settings, the proxy
// environment variables, a configuration script, automatic discovery; when
// that fails, the "Internet Settings" values of the user's settings store),
// 2 the manual "ProxyServer" and "ProxyPort" settings, anything else no
// proxy. Credentials written inside a proxy address are never logged.

#include <QString>

#include <functional>

typedef void CURL;
class THxCancelToken;

// Failure codes of the detection: the system gave no proxy configuration for
// the address; it did not answer in time; the request was cancelled meanwhile.
constexpr int kProxyNotDetected = 12180;
constexpr int kProxyDetectionTimedOut = 12002;
constexpr int kProxyDetectionCancelled = 12017;

struct TProxyInfo {
    QString ProxyURL; // host and port, without scheme, credentials or path
    QString ProxyBypass;
    bool AutoDetected = false;
};

// 0 when the system's proxy configuration answers for `url`: ProxyURL its
// first proxy, empty when that is "direct://" (the bypass list included) or
// no HTTP proxy. When it answers "direct://" or fails, a plain proxy address
// in http_proxy (https_proxy) or all_proxy, which libproxy 0.4 leaves unread
// when written without a scheme, still applies, no_proxy respected. Else a failure code: libproxy missing or failing, no answer
// within `timeoutMs`, or `cancel` raised while waiting.
int DetectIEProxy(const QString& url, TProxyInfo& info, int timeoutMs = 10000, const THxCancelToken* cancel = nullptr);

// Everything the choice depends on, so that it can be made without the system.
struct TProxySources {
    int Mode = 1;
    // Mode 1: the detection and the user's "Internet Settings" fallback.
    std::function<int(const QString& url, TProxyInfo& info)> Detect;
    bool RegistryProxyEnabled = false;
    QString RegistryProxyServer; // empty when absent
    // Mode 2.
    QString ManualServer;
    QString ManualPort;
};

struct TProxyChoice {
    bool Use = false;
    QString Host;
    int Port = 0;
};

TProxyChoice ChooseProxy(const QString& url, const TProxySources& sources);

// The sources of the running program (settings module, system configuration).
TProxySources SystemProxySources(int detectTimeoutMs, const THxCancelToken* cancel);

// Applies the time-outs (milliseconds) and the proxy of the settings to
// `client`; returns the proxy chosen. The detection waits no longer than the
// connect time-out, and not past a cancel.
TProxyChoice ConfigureHTTP(CURL* client, const QString& url, int connectTimeout, int readTimeout,
                           const THxCancelToken* cancel = nullptr);

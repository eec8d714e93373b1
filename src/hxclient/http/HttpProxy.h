#pragma once
// The proxy of HTTP requests, chosen by the "ProxyMode" setting: 1 the
// system's proxy configuration (here the proxy environment variables, then
// the "Internet Settings" values of the user's settings store), 2 the manual
// "ProxyServer" and "ProxyPort" settings, anything else no proxy.
// Credentials written inside a proxy address are never logged.

#include <QString>

#include <functional>

typedef void CURL;

// The system gave no proxy configuration for the address.
constexpr int kProxyNotDetected = 12180;

struct TProxyInfo {
    QString ProxyURL; // host and port, without scheme, credentials or path
    QString ProxyBypass;
    bool AutoDetected = false;
};

// Reads one environment variable; tests replace it.
using TEnvironmentReader = std::function<QString(const char* name)>;

// 0 when the environment names a proxy for `url` (an address listed in the
// bypass list gives 0 and no proxy), else kProxyNotDetected.
int DetectIEProxy(const QString& url, TProxyInfo& info, const TEnvironmentReader& environment = {});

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

// The sources of the running program (settings module, environment).
TProxySources SystemProxySources();

// Applies the time-outs (milliseconds) and the proxy of the settings to
// `client`; returns the proxy chosen.
TProxyChoice ConfigureHTTP(CURL* client, const QString& url, int connectTimeout, int readTimeout);

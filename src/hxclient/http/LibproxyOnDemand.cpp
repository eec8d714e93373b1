// The entry points of libproxy (the system's proxy configuration: desktop
// settings, environment, configuration scripts, automatic discovery), loaded
// at the first HTTP request that asks for the automatic proxy: the library
// and the script engine it loads are large, and most sessions never need them.

#include "hxclient/http/LibproxyOnDemand.h"

#include "common/system/OnDemandLibrary.h"

#include <proxy.h>

#define HX_LIBPROXY_ENTRIES(X, R)       \
    X(px_proxy_factory_new, 0)          \
    X(px_proxy_factory_get_proxies, 2)  \
    R(px_proxy_factory_free_proxies, 1) \
    R(px_proxy_factory_free, 1)

HX_OD_BINDING(Libproxy, "libproxy.so.1", HX_LIBPROXY_ENTRIES, nullptr)

std::optional<QStringList> SystemProxiesOf(const QByteArray& url)
{
    // One factory for the process, made at the first question and never
    // freed, as the library itself: it keeps the configuration script it
    // downloaded and the script engine that runs it, and a factory freed and
    // made again can crash inside that engine. Its questions may come from
    // several threads at once; the library serialises them.
    static pxProxyFactory* const factory = px_proxy_factory_new();
    if (!factory)
        return std::nullopt;
    char** proxies = px_proxy_factory_get_proxies(factory, url.constData());
    if (!proxies)
        return std::nullopt;
    QStringList answer;
    for (char** proxy = proxies; *proxy; ++proxy)
        answer << QString::fromUtf8(*proxy);
    px_proxy_factory_free_proxies(proxies);
    return answer;
}

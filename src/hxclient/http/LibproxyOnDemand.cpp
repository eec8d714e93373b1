// The entry points of libproxy (the system's proxy configuration: desktop
// settings, environment, configuration scripts, automatic discovery), loaded
// at the first HTTP request that asks for the automatic proxy: the library
// and the script engine it loads are large, and most sessions never need them.

#include "hxclient/http/LibproxyOnDemand.h"

#include "common/system/OnDemandLibrary.h"

#include <proxy.h>

#include <atomic>

#define HX_LIBPROXY_ENTRIES(X, R)       \
    X(px_proxy_factory_new, 0)          \
    X(px_proxy_factory_get_proxies, 2)  \
    R(px_proxy_factory_free_proxies, 1) \
    R(px_proxy_factory_free, 1)

HX_OD_BINDING(Libproxy, "libproxy.so.1", HX_LIBPROXY_ENTRIES, nullptr)

namespace {

// Library state, as the factory below: one process, one library.
std::atomic<int> gQuestionsInside{0};
std::atomic<bool> gStuck{false};

} // namespace

bool SystemProxyQuestionStuck()
{
    return gStuck.load();
}

void MarkSystemProxyQuestionStuck()
{
    // Only while a question is still inside: one that has just come back
    // leaves the library free.
    if (gQuestionsInside.load() > 0)
        gStuck = true;
}

std::optional<QStringList> SystemProxiesOf(const QByteArray& url)
{
    struct TInside {
        TInside() { ++gQuestionsInside; }
        ~TInside()
        {
            if (--gQuestionsInside == 0)
                gStuck = false;
        }
    } inside;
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

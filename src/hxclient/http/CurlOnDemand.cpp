// The few libcurl entry points the HTTP transport calls, resolved from
// libcurl.so.4 at the first call instead of by the program's loader: libcurl
// brings some twenty libraries of its own (TLS, Kerberos, LDAP, SSH...) that
// every start would otherwise load and relocate, while most sessions never
// speak HTTP. When the library cannot be loaded the calls fail the way libcurl
// reports a failure, and the transport turns that into its error reply.

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "common/system/OnDemandLibrary.h"

#include <cstdarg>

// Only the table and the loading: the calls below are written by hand, as a
// missing library gives libcurl's own failure codes rather than an exception.
#define HX_CURL_ENTRIES(X)    \
    X(curl_global_init)       \
    X(curl_easy_init)         \
    X(curl_easy_setopt)       \
    X(curl_easy_perform)      \
    X(curl_easy_getinfo)      \
    X(curl_easy_cleanup)      \
    X(curl_easy_strerror)     \
    X(curl_slist_append)      \
    X(curl_slist_free_all)

namespace {

#define HX_CURL_MEMBER(name) HX_OD_MEMBER(name, )
#define HX_CURL_RESOLVE(name) HX_OD_RESOLVE(name, )

struct TCurlEntries {
    HX_CURL_ENTRIES(HX_CURL_MEMBER)
};

TCurlEntries gCurl;

const char* ResolveCurl(void* handle)
{
    TCurlEntries& entries = gCurl;
    HX_CURL_ENTRIES(HX_CURL_RESOLVE)
    return nullptr;
}

const TCurlEntries* Curl()
{
    // Never destroyed: calls may still come from other objects' destructors at exit.
    static TOnDemandLibrary* library = new TOnDemandLibrary("libcurl.so.4", ResolveCurl);
    return library->Load() ? &gCurl : nullptr;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    const TCurlEntries* c = Curl();
    return c ? c->curl_global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void)
{
    const TCurlEntries* c = Curl();
    return c ? c->curl_easy_init() : nullptr;
}

// The option's number range tells the type of its one argument, as libcurl
// itself reads it; on this ABI each of them travels in one integer register.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    const TCurlEntries* c = Curl();
    if (!c)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = c->curl_easy_setopt(handle, option, va_arg(args, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        rc = c->curl_easy_setopt(handle, option, va_arg(args, curl_off_t));
    else
        rc = c->curl_easy_setopt(handle, option, va_arg(args, void*));
    va_end(args);
    return rc;
}

CURLcode curl_easy_perform(CURL* handle)
{
    const TCurlEntries* c = Curl();
    return c ? c->curl_easy_perform(handle) : CURLE_FAILED_INIT;
}

// Every information item is read through one pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    const TCurlEntries* c = Curl();
    if (!c)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* target = va_arg(args, void*);
    va_end(args);
    return c->curl_easy_getinfo(handle, info, target);
}

void curl_easy_cleanup(CURL* handle)
{
    if (const TCurlEntries* c = Curl())
        c->curl_easy_cleanup(handle);
}

const char* curl_easy_strerror(CURLcode code)
{
    const TCurlEntries* c = Curl();
    return c ? c->curl_easy_strerror(code) : "The HTTP library (libcurl.so.4) could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    const TCurlEntries* c = Curl();
    return c ? c->curl_slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (const TCurlEntries* c = Curl())
        c->curl_slist_free_all(list);
}

} // extern "C"

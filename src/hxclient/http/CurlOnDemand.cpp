// The few libcurl entry points the HTTP transport calls, resolved from
// libcurl.so.4 at the first call instead of by the program's loader: libcurl
// brings some twenty libraries of its own (TLS, Kerberos, LDAP, SSH...) that
// every start would otherwise load and relocate, while most sessions never
// speak HTTP. When the library cannot be loaded the calls fail the way libcurl
// reports a failure, and the transport turns that into its error reply.

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>
#include <dlfcn.h>
#include <mutex>

namespace {

struct TCurlEntries {
    decltype(&::curl_global_init) GlobalInit = nullptr;
    decltype(&::curl_easy_init) EasyInit = nullptr;
    decltype(&::curl_easy_setopt) EasySetopt = nullptr;
    decltype(&::curl_easy_perform) EasyPerform = nullptr;
    decltype(&::curl_easy_getinfo) EasyGetinfo = nullptr;
    decltype(&::curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&::curl_easy_strerror) EasyStrerror = nullptr;
    decltype(&::curl_slist_append) SlistAppend = nullptr;
    decltype(&::curl_slist_free_all) SlistFreeAll = nullptr;
};

template <typename F>
bool Resolve(void* library, const char* name, F& entry)
{
    entry = reinterpret_cast<F>(dlsym(library, name));
    return entry != nullptr;
}

// All or nothing: a library missing one entry counts as missing. The library
// stays loaded until the process ends, as a linked one would.
const TCurlEntries* Curl()
{
    static TCurlEntries entries;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        TCurlEntries e;
        if (Resolve(library, "curl_global_init", e.GlobalInit) && Resolve(library, "curl_easy_init", e.EasyInit)
            && Resolve(library, "curl_easy_setopt", e.EasySetopt)
            && Resolve(library, "curl_easy_perform", e.EasyPerform)
            && Resolve(library, "curl_easy_getinfo", e.EasyGetinfo)
            && Resolve(library, "curl_easy_cleanup", e.EasyCleanup)
            && Resolve(library, "curl_easy_strerror", e.EasyStrerror)
            && Resolve(library, "curl_slist_append", e.SlistAppend)
            && Resolve(library, "curl_slist_free_all", e.SlistFreeAll)) {
            entries = e;
            loaded = true;
        }
    });
    return loaded ? &entries : nullptr;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    const TCurlEntries* c = Curl();
    return c ? c->GlobalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void)
{
    const TCurlEntries* c = Curl();
    return c ? c->EasyInit() : nullptr;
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
        rc = c->EasySetopt(handle, option, va_arg(args, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        rc = c->EasySetopt(handle, option, va_arg(args, curl_off_t));
    else
        rc = c->EasySetopt(handle, option, va_arg(args, void*));
    va_end(args);
    return rc;
}

CURLcode curl_easy_perform(CURL* handle)
{
    const TCurlEntries* c = Curl();
    return c ? c->EasyPerform(handle) : CURLE_FAILED_INIT;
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
    return c->EasyGetinfo(handle, info, target);
}

void curl_easy_cleanup(CURL* handle)
{
    if (const TCurlEntries* c = Curl())
        c->EasyCleanup(handle);
}

const char* curl_easy_strerror(CURLcode code)
{
    const TCurlEntries* c = Curl();
    return c ? c->EasyStrerror(code) : "The HTTP library (libcurl.so.4) could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    const TCurlEntries* c = Curl();
    return c ? c->SlistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (const TCurlEntries* c = Curl())
        c->SlistFreeAll(list);
}

} // extern "C"

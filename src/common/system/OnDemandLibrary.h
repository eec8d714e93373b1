#pragma once
// A shared library the program calls through a table of its entry points,
// loaded at the first call instead of by the program's loader: each library
// linked the usual way costs every start its loading and relocation, while
// most sessions never reach the code that needs it.
//
// A library's binding lists its entry points once (an X-macro of name and
// number of parameters) and gets from HX_OD_BINDING the typed table, its
// resolution and one forwarding definition per entry point, under the
// library's own name. The forwarders take the place of the library's symbols
// at link time; the source that calls them is unchanged.

#include "common/base/HxException.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <tuple>

// The library could not be loaded, or lacks one of the entry points the
// program calls. Raised by the first call that needs it, and by every later one.
class EOnDemandLibrary : public Exception {
public:
    using Exception::Exception;
};

class TOnDemandLibrary {
public:
    // Fills the table from the loaded library (dlsym on the handle); returns
    // the name of the first entry point it could not find, or nullptr.
    using TResolver = const char* (*)(void* handle);
    // Runs once, after every entry point resolved, before any forwarder
    // passes a call on: sets the library up, and may resolve more (as the
    // resolver does).
    using TSetUp = const char* (*)(void* handle);

    TOnDemandLibrary(const char* fileName, TResolver resolver, TSetUp setUp = nullptr);

    // Loads the library at the first call (any thread); true when it is
    // loaded and every entry point resolved. Never throws. Once loaded, a
    // call costs one atomic read: every forwarded call makes it.
    bool Load() noexcept { return m_loaded.load(std::memory_order_acquire) || LoadFirst(); }
    // Load(), or EOnDemandLibrary naming the library and what went wrong.
    void Require()
    {
        if (!Load())
            RaiseMissing();
    }

    const char* FileName() const { return m_fileName; }
    // Why the library is missing; empty while it is loaded or not tried yet.
    const QString& ErrorText() const { return m_error; }

private:
    bool LoadFirst() noexcept;
    [[noreturn]] void RaiseMissing() const;
    void LoadOnce() noexcept;

    const char* m_fileName;
    TResolver m_resolver;
    TSetUp m_setUp;
    std::once_flag m_once;
    std::atomic<bool> m_loaded{false};
    QString m_error;
};

// Looks `name` up in the loaded library into the table's entry of the same type.
const char* ResolveOnDemandEntry(void* handle, const char* name, void*& entry);

template <typename F>
const char* ResolveOnDemandEntry(void* handle, const char* name, F& entry)
{
    void* found = nullptr;
    if (const char* missing = ResolveOnDemandEntry(handle, name, found))
        return missing;
    entry = reinterpret_cast<F>(found);
    return nullptr;
}

// The return and parameter types of a declared function, so that each
// forwarder is spelled from the library's own header and cannot drift from it.
template <typename F>
struct TOnDemandSignature;

template <typename R, typename... A>
struct TOnDemandSignature<R (*)(A...)> {
    using Result = R;
    template <std::size_t I>
    using Arg = std::tuple_element_t<I, std::tuple<A...>>;
    static constexpr std::size_t Arity = sizeof...(A);
};

#define HX_OD_SIG(name) TOnDemandSignature<decltype(&::name)>

#define HX_OD_PARAMS0(name)
#define HX_OD_PARAMS1(name) HX_OD_SIG(name)::Arg<0> a0
#define HX_OD_PARAMS2(name) HX_OD_PARAMS1(name), HX_OD_SIG(name)::Arg<1> a1
#define HX_OD_PARAMS3(name) HX_OD_PARAMS2(name), HX_OD_SIG(name)::Arg<2> a2
#define HX_OD_PARAMS4(name) HX_OD_PARAMS3(name), HX_OD_SIG(name)::Arg<3> a3
#define HX_OD_PARAMS5(name) HX_OD_PARAMS4(name), HX_OD_SIG(name)::Arg<4> a4
#define HX_OD_PARAMS6(name) HX_OD_PARAMS5(name), HX_OD_SIG(name)::Arg<5> a5
#define HX_OD_PARAMS7(name) HX_OD_PARAMS6(name), HX_OD_SIG(name)::Arg<6> a6
#define HX_OD_PARAMS8(name) HX_OD_PARAMS7(name), HX_OD_SIG(name)::Arg<7> a7
#define HX_OD_PARAMS9(name) HX_OD_PARAMS8(name), HX_OD_SIG(name)::Arg<8> a8
#define HX_OD_PARAMS10(name) HX_OD_PARAMS9(name), HX_OD_SIG(name)::Arg<9> a9
#define HX_OD_PARAMS11(name) HX_OD_PARAMS10(name), HX_OD_SIG(name)::Arg<10> a10
#define HX_OD_ARGS0
#define HX_OD_ARGS1 a0
#define HX_OD_ARGS2 HX_OD_ARGS1, a1
#define HX_OD_ARGS3 HX_OD_ARGS2, a2
#define HX_OD_ARGS4 HX_OD_ARGS3, a3
#define HX_OD_ARGS5 HX_OD_ARGS4, a4
#define HX_OD_ARGS6 HX_OD_ARGS5, a5
#define HX_OD_ARGS7 HX_OD_ARGS6, a6
#define HX_OD_ARGS8 HX_OD_ARGS7, a7
#define HX_OD_ARGS9 HX_OD_ARGS8, a8
#define HX_OD_ARGS10 HX_OD_ARGS9, a9
#define HX_OD_ARGS11 HX_OD_ARGS10, a10

// Forwarders stay inside the executable: exported, they would stand in for
// the library's own symbols wherever the library is also linked the usual way
// (tests, tools), even in the library's calls to itself.
#define HX_OD_HIDDEN __attribute__((visibility("hidden")))

// One member of the typed table.
#define HX_OD_MEMBER(name, n) decltype(&::name) name = nullptr;
// One line of the resolver: the first missing entry point ends it.
#define HX_OD_RESOLVE(name, n)                                                   \
    if (const char* missing = ResolveOnDemandEntry(handle, #name, entries.name)) \
        return missing;

// The forwarder of an entry point: loads the library (or raises
// EOnDemandLibrary), then passes the call on to the binding's table.
#define HX_OD_FORWARD(name, n)                                                            \
    extern "C" HX_OD_HIDDEN HX_OD_SIG(name)::Result name(HX_OD_PARAMS##n(name))           \
    {                                                                                     \
        static_assert(HX_OD_SIG(name)::Arity == n, "wrong number of parameters: " #name); \
        ThisOnDemandLibrary().Require();                                                  \
        return gOnDemandEntries.name(HX_OD_ARGS##n);                                      \
    }

// The forwarder of an entry point that releases what the library made: with
// the library missing there is nothing it can have made, so it does nothing
// rather than raise (it may run while an earlier failure unwinds).
#define HX_OD_RELEASE(name, n)                                                            \
    extern "C" HX_OD_HIDDEN void name(HX_OD_PARAMS##n(name))                              \
    {                                                                                     \
        static_assert(HX_OD_SIG(name)::Arity == n, "wrong number of parameters: " #name); \
        if (ThisOnDemandLibrary().Load())                                                 \
            gOnDemandEntries.name(HX_OD_ARGS##n);                                         \
    }

// The binding of the library `fileName` (one source file each): its table
// gOnDemandEntries of the entry points listed by `ENTRIES`, the accessor
// `Accessor()` that loads it at the first call, and the forwarders.
// `setUp` is a TOnDemandLibrary::TSetUp, or nullptr.
#define HX_OD_BINDING(Accessor, fileName, ENTRIES, setUp)                                     \
    namespace {                                                                               \
    struct TOnDemandEntries {                                                                 \
        ENTRIES(HX_OD_MEMBER, HX_OD_MEMBER)                                                   \
    };                                                                                        \
    TOnDemandEntries gOnDemandEntries;                                                        \
    const char* ResolveOnDemandEntries(void* handle)                                          \
    {                                                                                         \
        TOnDemandEntries& entries = gOnDemandEntries;                                         \
        ENTRIES(HX_OD_RESOLVE, HX_OD_RESOLVE)                                                 \
        return nullptr;                                                                       \
    }                                                                                         \
    TOnDemandLibrary& ThisOnDemandLibrary()                                                   \
    {                                                                                         \
        /* Never destroyed: calls may still come from other objects' destructors at exit. */ \
        static TOnDemandLibrary* library = new TOnDemandLibrary(fileName, ResolveOnDemandEntries, setUp); \
        return *library;                                                                      \
    }                                                                                         \
    }                                                                                         \
    TOnDemandLibrary& Accessor() { return ThisOnDemandLibrary(); }                            \
    ENTRIES(HX_OD_FORWARD, HX_OD_RELEASE)

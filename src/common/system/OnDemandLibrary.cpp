/*
 * Makes a single attempt to load a library and keeps its outcome: either the flag that opens the
 * fast path in Load(), or an error text that each failing Require() throws.
 */
#include "common/system/OnDemandLibrary.h"

#include <dlfcn.h>

TOnDemandLibrary::TOnDemandLibrary(const char* fileName, TResolver resolver, TSetUp setUp)
    : m_fileName(fileName), m_resolver(resolver), m_setUp(setUp)
{
}

bool TOnDemandLibrary::LoadFirst() noexcept
{
    // Threads arriving during the attempt wait here for its end. A failed attempt is not repeated:
    // later calls just read the flag, still false.
    std::call_once(m_once, [this] { LoadOnce(); });
    return m_loaded.load(std::memory_order_acquire);
}

void TOnDemandLibrary::RaiseMissing() const
{
    throw EOnDemandLibrary(m_error);
}

// All or nothing: a library missing one entry point counts as missing. The
// library stays loaded until the process ends, as a linked one would.
void TOnDemandLibrary::LoadOnce() noexcept
{
    const QString library = QString::fromLatin1(m_fileName);
    void* handle = dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        m_error = QStringLiteral("The library %1 could not be loaded: %2")
                      .arg(library, reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown reason"));
        return;
    }
    const char* missing = m_resolver(handle);
    if (!missing && m_setUp)
        missing = m_setUp(handle);
    if (missing) {
        m_error = QStringLiteral("The library %1 has no entry point %2").arg(library, QString::fromLatin1(missing));
        return;
    }
    // Set last, with release order: a thread that reads true in Load() also sees the table the
    // resolver filled.
    m_loaded.store(true, std::memory_order_release);
}

const char* ResolveOnDemandEntry(void* handle, const char* name, void*& entry)
{
    entry = dlsym(handle, name);
    return entry ? nullptr : name;
}

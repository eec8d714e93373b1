#pragma once
// The one place a process-wide service lives: the GUI, a test or the program
// installs it while other threads may be using the one in force. Readers get
// their own shared copy, so a replacement never pulls the object out from
// under a caller that is still using it.

#include <memory>
#include <mutex>
#include <utility>

template <class I>
class TServiceSlot {
public:
    // Constant-initialized at namespace scope (constinit): ready before any
    // static constructor of another file installs or reads the service.
    constexpr TServiceSlot() = default;
    // `fallback` answers while nothing is installed (and after null is set).
    explicit TServiceSlot(std::shared_ptr<I> fallback) : m_fallback(std::move(fallback)) {}

    TServiceSlot(const TServiceSlot&) = delete;
    TServiceSlot& operator=(const TServiceSlot&) = delete;

    void Set(std::shared_ptr<I> service)
    {
        std::shared_ptr<I> replaced;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            replaced = std::exchange(m_service, std::move(service));
        }
        // Released outside the lock: the last owner's destructor may well
        // look at this slot again.
    }

    std::shared_ptr<I> Get() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_service ? m_service : m_fallback;
    }

private:
    mutable std::mutex m_lock;
    std::shared_ptr<I> m_service;
    const std::shared_ptr<I> m_fallback;
};

// A slot for a std::function hook: setting an empty one uninstalls it, and
// Get copies the one in force (empty when none) for calling outside the lock.
template <class F>
class TFunctionSlot {
public:
    void Set(F function)
    {
        m_slot.Set(function ? std::make_shared<const F>(std::move(function)) : nullptr);
    }

    F Get() const
    {
        const std::shared_ptr<const F> function = m_slot.Get();
        return function ? *function : F();
    }

private:
    TServiceSlot<const F> m_slot;
};

#pragma once
// Objects a thread keeps between the calls of a hot path rather than making
// them again: what one grew (a list its capacity, a cache its entries, a
// block its memory) serves the next call on the same thread, without a lock.
// A call made within another finds the kept object lent and gets a new one of
// its own. What a thread keeps is freed when the thread ends.
//
// `Kept` bounds how many a thread keeps (kKeepAll: as many as it ever gave
// back at once); `TTag` gives one type several independent shelves.
//
// Every per-thread cache of the program lives here: lent objects through
// TThreadSpares, and the rare object a thread keeps for itself whose
// reference outlives the call that asked for it through ThreadOwn.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

inline constexpr std::size_t kKeepAll = SIZE_MAX;

template <typename T, std::size_t Kept = 1, typename TTag = void>
class TThreadSpares {
public:
    // A kept object, or null when the thread has none at hand.
    static T* TakeKept() noexcept
    {
        TShelf& shelf = Shelf();
        if (shelf.count == 0)
            return nullptr;
        return shelf.At(--shelf.count);
    }
    // A kept object, else a new one.
    static T* Take()
    {
        if (T* object = TakeKept())
            return object;
        return new T();
    }
    // Keeps `object` as it is (the caller leaves it as the next user should
    // find it); false, the caller still owning it, when the thread keeps
    // enough already or is ending.
    static bool Keep(T* object) noexcept
    {
        TShelf& shelf = Shelf();
        if (!shelf.open || shelf.count >= Kept)
            return false;
        return shelf.Put(object);
    }
    // Keeps `object`, or frees it when it cannot be kept.
    static void Give(T* object) noexcept
    {
        if (!Keep(object))
            delete object;
    }

    // An object lent for a scope and given back at its end.
    class TLoan {
    public:
        TLoan() : m_object(Take()) {}
        ~TLoan() { Give(m_object); }
        TLoan(const TLoan&) = delete;
        TLoan& operator=(const TLoan&) = delete;
        T& operator*() const { return *m_object; }
        T* operator->() const { return m_object; }

    private:
        T* m_object;
    };

private:
    static constexpr bool kBounded = Kept != kKeepAll;

    // A bounded shelf is a fixed array, so that keeping allocates nothing.
    struct TFixedSlots {
        T* objects[kBounded ? Kept : 1] = {};
    };
    struct TGrowingSlots {
        std::vector<T*> objects;
    };

    struct TShelf : std::conditional_t<kBounded, TFixedSlots, TGrowingSlots> {
        std::size_t count = 0;
        // False once the thread's objects are being destroyed: what is given
        // back later (by another object's destructor) is freed at once.
        bool open = true;

        T* At(std::size_t i) const noexcept { return this->objects[i]; }
        bool Put(T* object) noexcept
        {
            if constexpr (kBounded) {
                this->objects[count++] = object;
            } else {
                try {
                    if (count == this->objects.size())
                        this->objects.push_back(object);
                    else
                        this->objects[count] = object;
                    ++count;
                } catch (...) {
                    return false;
                }
            }
            return true;
        }
        TShelf() = default;
        TShelf(const TShelf&) = delete;
        TShelf& operator=(const TShelf&) = delete;
        ~TShelf()
        {
            open = false;
            while (count > 0)
                delete At(--count);
        }
    };

    static TShelf& Shelf() noexcept
    {
        thread_local TShelf shelf;
        return shelf;
    }
};

// The one object of type T this thread keeps for itself, made at its first
// use and freed when the thread ends. Unlike a spare it is not lent: the
// reference stays valid on this thread, and a call made within another gets
// the same object, so it suits a snapshot read many times, not a scratch
// object filled by each call.
template <typename T, typename TTag = void>
T& ThreadOwn()
{
    thread_local T object;
    return object;
}

#pragma once
// Equality comparers: how the hash containers decide that two keys are the same
// key and where a key lives. Values that are Equals must have equal hashes.

#include "common/containers/Hashing.h"

#include <QChar>
#include <QString>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <typename T>
class IEqualityComparer {
public:
    virtual ~IEqualityComparer() = default;
    virtual bool Equals(const T& left, const T& right) const = 0;
    virtual uint32_t GetHashCode(const T& value) const = 0;
};

// Comparers are shared: a container holds one reference for its whole life.
template <typename T>
using IEqualityComparerPtr = std::shared_ptr<const IEqualityComparer<T>>;

// A comparer put together from an equality function and a hash function.
template <typename T>
class TDelegatedEqualityComparer final : public IEqualityComparer<T> {
public:
    using EqualsFunc = std::function<bool(const T&, const T&)>;
    using HashFunc = std::function<uint32_t(const T&)>;

    TDelegatedEqualityComparer(EqualsFunc equals, HashFunc hash)
        : m_equals(std::move(equals)), m_hash(std::move(hash))
    {
    }
    bool Equals(const T& left, const T& right) const override { return m_equals(left, right); }
    uint32_t GetHashCode(const T& value) const override { return m_hash(value); }

private:
    EqualsFunc m_equals;
    HashFunc m_hash;
};

template <typename T>
IEqualityComparerPtr<T> MakeEqualityComparer(typename TDelegatedEqualityComparer<T>::EqualsFunc equals,
                                             typename TDelegatedEqualityComparer<T>::HashFunc hash)
{
    return std::make_shared<const TDelegatedEqualityComparer<T>>(std::move(equals), std::move(hash));
}

// The hash of a value compared as a whole. Integers, characters and enumerations
// are multiplied by a 64-bit odd constant; addresses are hashed as the shared
// pointer comparer hashes them; texts use MurmurHash3 of their code units; other
// types use their std::hash, mixed down to 32 bits.
template <typename T>
uint32_t DefaultHashOf(const T& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return MurmurHash3Utf16(reinterpret_cast<const char16_t*>(value.constData()), value.size());
    } else if constexpr (std::is_same_v<T, QChar>) {
        return DefaultHashOf(value.unicode());
    } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
        return HashInt32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value) >> 3));
    } else if constexpr (std::is_enum_v<T>) {
        return DefaultHashOf(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        // One multiplication (Fibonacci hashing): it costs next to nothing on each
        // look-up, and runs of ids or multiples of a power of two still spread.
        return static_cast<uint32_t>((static_cast<uint64_t>(value) * 0x9E3779B97F4A7C15ull) >> 32);
    } else if constexpr (std::is_floating_point_v<T>) {
        // +0.0 and -0.0 compare equal, so they must hash alike.
        const double d = value == 0 ? 0.0 : double(value);
        return HashInt64(std::bit_cast<uint64_t>(d));
    } else {
        const auto h = static_cast<uint64_t>(std::hash<T>{}(value));
        return HashInt64(h);
    }
}

// The platform's default comparer of a type: values compared with ==.
template <typename T>
class TDefaultEqualityComparer final : public IEqualityComparer<T> {
public:
    static bool EqualsValue(const T& left, const T& right) { return left == right; }
    static uint32_t HashValue(const T& value) { return DefaultHashOf(value); }

    bool Equals(const T& left, const T& right) const override { return EqualsValue(left, right); }
    uint32_t GetHashCode(const T& value) const override { return HashValue(value); }
};

// One default comparer per type, alive until the end of the process.
template <typename T>
const IEqualityComparerPtr<T>& DefaultEqualityComparer()
{
    static const IEqualityComparerPtr<T> comparer = std::make_shared<const TDefaultEqualityComparer<T>>();
    return comparer;
}

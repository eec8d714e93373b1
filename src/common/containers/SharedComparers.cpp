#include "common/containers/SharedComparers.h"

#include <atomic>
#include <cstring>

namespace {

inline char16_t FoldAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

const char16_t* UnitsOf(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.constData());
}

// Builds the comparer on the first request. Two first requests at the same
// moment may each build one: the last one published stays, and both callers
// get a working comparer.
template <typename T, typename TComparer>
IEqualityComparerPtr<T> GetShared(std::atomic<IEqualityComparerPtr<T>>& slot)
{
    IEqualityComparerPtr<T> current = slot.load();
    if (current)
        return current;
    IEqualityComparerPtr<T> created = std::make_shared<const TComparer>();
    slot.exchange(created);
    return slot.load();
}

// Released when the process ends, after every static container that took its
// own reference has let it go or been destroyed in turn.
constinit std::atomic<IEqualityComparerPtr<QString>> g_caseSensitive;
constinit std::atomic<IEqualityComparerPtr<QString>> g_caseInsensitive;
constinit std::atomic<IEqualityComparerPtr<void*>> g_pointer;

} // namespace

bool TCaseSensitiveStringComparer::SameUnits(const char16_t* left, qsizetype leftLength,
                                             const char16_t* right, qsizetype rightLength)
{
    if (leftLength != rightLength)
        return false;
    return leftLength == 0 || std::memcmp(left, right, size_t(leftLength) * sizeof(char16_t)) == 0;
}

uint32_t TCaseSensitiveStringComparer::HashUnits(const char16_t* units, qsizetype length)
{
    return MurmurHash3Utf16(units, length);
}

bool TCaseSensitiveStringComparer::Equals(const QString& left, const QString& right) const
{
    return SameUnits(UnitsOf(left), left.size(), UnitsOf(right), right.size());
}

uint32_t TCaseSensitiveStringComparer::GetHashCode(const QString& value) const
{
    return HashUnits(UnitsOf(value), value.size());
}

bool TCaseInsensitiveStringComparer::SameUnits(const char16_t* left, qsizetype leftLength,
                                               const char16_t* right, qsizetype rightLength)
{
    if (leftLength != rightLength)
        return false;
    for (qsizetype i = 0; i < leftLength; ++i) {
        if (left[i] != right[i] && FoldAsciiLetter(left[i]) != FoldAsciiLetter(right[i]))
            return false;
    }
    return true;
}

uint32_t TCaseInsensitiveStringComparer::HashUnits(const char16_t* units, qsizetype length)
{
    // Plain ASCII texts (nearly all keys) are upper-cased on the stack; for them
    // the result is the same as the full Unicode upper-casing below.
    constexpr qsizetype StackLength = 128;
    if (length <= StackLength) {
        char16_t upper[StackLength];
        bool ascii = true;
        for (qsizetype i = 0; i < length && ascii; ++i) {
            ascii = units[i] < 0x80;
            upper[i] = FoldAsciiLetter(units[i]);
        }
        if (ascii)
            return MurmurHash3Utf16(upper, length);
    }
    const QString copy = QString(reinterpret_cast<const QChar*>(units), length).toUpper();
    return MurmurHash3Utf16(UnitsOf(copy), copy.size());
}

bool TCaseInsensitiveStringComparer::Equals(const QString& left, const QString& right) const
{
    return SameUnits(UnitsOf(left), left.size(), UnitsOf(right), right.size());
}

uint32_t TCaseInsensitiveStringComparer::GetHashCode(const QString& value) const
{
    return HashUnits(UnitsOf(value), value.size());
}

bool TPointerComparer::Equals(void* const& left, void* const& right) const
{
    return left == right;
}

uint32_t TPointerComparer::GetHashCode(void* const& value) const
{
    return HashInt32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value) >> 3));
}

IEqualityComparerPtr<QString> CaseSensitiveStringEqualityComparer()
{
    return GetShared<QString, TCaseSensitiveStringComparer>(g_caseSensitive);
}

IEqualityComparerPtr<QString> CaseInsensitiveStringEqualityComparer()
{
    return GetShared<QString, TCaseInsensitiveStringComparer>(g_caseInsensitive);
}

IEqualityComparerPtr<void*> PointerEqualityComparer()
{
    return GetShared<void*, TPointerComparer>(g_pointer);
}

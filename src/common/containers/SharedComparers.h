#pragma once
// The three equality comparers the whole program shares, and the string
// comparisons they are built on (kept visible so that the string containers can
// apply them to their stored keys directly).

#include "common/containers/EqualityComparer.h"

#include <QString>

// Exact comparison of UTF-16 code units; the hash is MurmurHash3 of the UTF-16LE text.
class TCaseSensitiveStringComparer final : public IEqualityComparer<QString> {
public:
    static bool SameUnits(const char16_t* left, qsizetype leftLength, const char16_t* right,
                          qsizetype rightLength);
    static uint32_t HashUnits(const char16_t* units, qsizetype length);

    bool Equals(const QString& left, const QString& right) const override;
    uint32_t GetHashCode(const QString& value) const override;
};

// Comparison that folds only a..z onto A..Z; the hash upper-cases a copy of the
// text with the full Unicode mapping, so texts found equal always hash alike.
class TCaseInsensitiveStringComparer final : public IEqualityComparer<QString> {
public:
    static bool SameUnits(const char16_t* left, qsizetype leftLength, const char16_t* right,
                          qsizetype rightLength);
    static uint32_t HashUnits(const char16_t* units, qsizetype length);

    bool Equals(const QString& left, const QString& right) const override;
    uint32_t GetHashCode(const QString& value) const override;
};

// Object identity; the hash is HashInt32 of the address shifted right by 3.
class TPointerComparer final : public IEqualityComparer<void*> {
public:
    bool Equals(void* const& left, void* const& right) const override;
    uint32_t GetHashCode(void* const& value) const override;
};

// Each getter builds its comparer on the first request and then returns the
// same object; the slots are emptied when the process ends.
IEqualityComparerPtr<QString> CaseSensitiveStringEqualityComparer();
IEqualityComparerPtr<QString> CaseInsensitiveStringEqualityComparer();
IEqualityComparerPtr<void*> PointerEqualityComparer();

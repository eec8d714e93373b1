#pragma once
// How a string container applies its comparer to stored keys. The two shared
// string comparers (and the default one) are applied to the stored code units
// directly, with the same results as calling them; any other comparer is called
// with a string made from the stored key.

#include "common/containers/SharedComparers.h"

enum class TStringKeyMode { Exact, AsciiFold, Custom };

inline TStringKeyMode StringKeyModeOf(const IEqualityComparer<QString>* comparer)
{
    if (dynamic_cast<const TCaseSensitiveStringComparer*>(comparer)
        || dynamic_cast<const TDefaultEqualityComparer<QString>*>(comparer))
        return TStringKeyMode::Exact;
    if (dynamic_cast<const TCaseInsensitiveStringComparer*>(comparer))
        return TStringKeyMode::AsciiFold;
    return TStringKeyMode::Custom;
}

inline const char16_t* StringUnits(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.constData());
}

inline uint32_t HashStringKey(TStringKeyMode mode, const IEqualityComparer<QString>& comparer,
                              const QString& key)
{
    switch (mode) {
    case TStringKeyMode::Exact:
        return TCaseSensitiveStringComparer::HashUnits(StringUnits(key), key.size());
    case TStringKeyMode::AsciiFold:
        return TCaseInsensitiveStringComparer::HashUnits(StringUnits(key), key.size());
    case TStringKeyMode::Custom:
        break;
    }
    return comparer.GetHashCode(key);
}

// Equals (searched key, stored key) where the stored key is a run of code units.
inline bool SameStringKey(TStringKeyMode mode, const IEqualityComparer<QString>& comparer,
                          const QString& key, const char16_t* stored, qsizetype storedLength)
{
    switch (mode) {
    case TStringKeyMode::Exact:
        return TCaseSensitiveStringComparer::SameUnits(StringUnits(key), key.size(), stored, storedLength);
    case TStringKeyMode::AsciiFold:
        return TCaseInsensitiveStringComparer::SameUnits(StringUnits(key), key.size(), stored,
                                                         storedLength);
    case TStringKeyMode::Custom:
        break;
    }
    return comparer.Equals(key, QString(reinterpret_cast<const QChar*>(stored), storedLength));
}

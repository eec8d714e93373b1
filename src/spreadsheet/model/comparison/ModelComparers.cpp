/*
 * Builds the shared comparers as function-local statics, whose first construction C++ makes safe
 * across threads.
 */
#include "spreadsheet/model/comparison/ModelComparers.h"

#include "spreadsheet/model/comparison/TextComparison.h"

#include <QLocale>

IEqualityComparerPtr<TssPoint> ssPointEqualityComparer()
{
    static const IEqualityComparerPtr<TssPoint> comparer = MakeEqualityComparer<TssPoint>(
        [](const TssPoint& a, const TssPoint& b) { return a.Value == b.Value; },
        [](const TssPoint& p) { return HashInt32(p.Value); });
    return comparer;
}

IEqualityComparerPtr<QString> HXStringEqualityComparer()
{
    static const IEqualityComparerPtr<QString> comparer = MakeEqualityComparer<QString>(
        [](const QString& a, const QString& b) { return CompareTextByMode(a, b) == 0; },
        [](const QString& text) {
            // Upper-casing gives "abc" and "ABC" one hash, as the modes that ignore case need. In
            // ordinal mode the two merely collide, and the equality test tells them apart.
            const QString upper = QLocale::system().toUpper(text);
            return MurmurHash3Utf16(reinterpret_cast<const char16_t*>(upper.utf16()), upper.size());
        });
    return comparer;
}

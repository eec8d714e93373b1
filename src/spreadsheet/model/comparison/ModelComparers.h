#pragma once
// The process-wide equality comparers of the spreadsheet engine. Each is
// created on the first request; later requests return the same instance.

#include "common/containers/EqualityComparer.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <QString>

// Equality of the packed words; hash HashInt32 of the packed word.
IEqualityComparerPtr<TssPoint> ssPointEqualityComparer();
// Equal when CompareTextByMode gives 0; hash MurmurHash3 of the text after
// locale-aware upper-casing.
IEqualityComparerPtr<QString> HXStringEqualityComparer();

#pragma once
// The chart fill-pattern maps, made when the chart utilities start and freed
// when they end: DrawingML preset pattern names to hatch style numbers, and
// hatch style numbers back to names. Several names may share a style ("lgGrid"
// and "cross"); the reverse map keeps the one name a writer emits for it.

#include "common/containers/CustomDictionary.h"
#include "common/containers/StringDictionary.h"

#include <QString>

class TChartPatternVocabulary {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();

    // Raise the assertion exception outside Initialize..Finalize.
    static const TStringDictionary<int>& HatchStyles();
    static const TCustomDictionary<int, QString>& HatchNames();

    static bool TryGetHatchStyle(const QString& name, int& style);
    static bool TryGetHatchName(int style, QString& name);
};

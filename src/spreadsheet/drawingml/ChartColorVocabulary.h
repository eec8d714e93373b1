#pragma once
// The chart colour reader's name maps, made when the spreadsheet colour module
// starts and freed when it ends: colour transform element names to transform
// numbers, and preset colour names to colour values. Both are filled from the
// DrawingML tables of the chart library, in their order; names match exactly.

#include "common/containers/StringDictionary.h"
#include "spreadsheet/drawingml/ColorVocabularies.h"

class TChartColorVocabulary {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();

    // Raise the assertion exception outside Initialize..Finalize.
    static const TStringDictionary<TColorTransformation>& ColorTransformations();
    static const TStringDictionary<TColor>& PresetColors();

    static bool TryGetColorTransformation(const QString& name, TColorTransformation& value);
    static bool TryGetPresetColor(const QString& name, TColor& value);
};

/*
 * Holds two process-wide name maps for chart colours, one to transform numbers and one to colour
 * values. Initialize builds them from the vocabulary tables and Finalize frees them; the Try
 * lookups go through the checked accessors, so they raise outside that span instead of answering
 * false.
 */
#include "spreadsheet/drawingml/ChartColorVocabulary.h"

#include "common/base/HxException.h"
#include "common/containers/SharedComparers.h"

#include <memory>

namespace {

std::unique_ptr<TStringDictionary<TColorTransformation>> gTransformations;
std::unique_ptr<TStringDictionary<TColor>> gPresetColors;

} // namespace

void TChartColorVocabulary::Initialize()
{
    if (IsInitialized())
        return;
    auto transformations =
        std::make_unique<TStringDictionary<TColorTransformation>>(CaseSensitiveStringEqualityComparer());
    // A name's index becomes its transform number, so the order of ColorTransformNames must follow
    // TColorTransformation: the name at index 2 is stored as TColorTransformation(2).
    for (std::size_t i = 0; i < ColorTransformNames.size(); ++i)
        transformations->Add(ColorTransformNames[i].toString(), TColorTransformation(i));

    auto presets = std::make_unique<TStringDictionary<TColor>>(CaseSensitiveStringEqualityComparer());
    for (const TPresetColorEntry& entry : PresetColorTable)
        presets->Add(entry.name.toString(), entry.color);

    // The globals are set only once both maps are filled, so an exception during filling leaves
    // IsInitialized false and a later call can start again.
    gTransformations = std::move(transformations);
    gPresetColors = std::move(presets);
}

void TChartColorVocabulary::Finalize()
{
    gPresetColors.reset();
    gTransformations.reset();
}

bool TChartColorVocabulary::IsInitialized()
{
    return gTransformations && gPresetColors;
}

const TStringDictionary<TColorTransformation>& TChartColorVocabulary::ColorTransformations()
{
    HX_CHECK(gTransformations != nullptr);
    return *gTransformations;
}

const TStringDictionary<TColor>& TChartColorVocabulary::PresetColors()
{
    HX_CHECK(gPresetColors != nullptr);
    return *gPresetColors;
}

bool TChartColorVocabulary::TryGetColorTransformation(const QString& name, TColorTransformation& value)
{
    return ColorTransformations().TryGetValue(name, value);
}

bool TChartColorVocabulary::TryGetPresetColor(const QString& name, TColor& value)
{
    return PresetColors().TryGetValue(name, value);
}

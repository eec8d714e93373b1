/*
 * Keeps two process-wide maps between pattern names and hatch style numbers. Initialize fills the
 * name map from HatchPatternTable, lets ReverseOf derive the style map from it, then publishes
 * both; lookups raise before that and after Finalize.
 */
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"

#include "common/base/HxException.h"
#include "common/containers/SharedComparers.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include <memory>

namespace {

std::unique_ptr<TStringDictionary<int>> gStyles;
std::unique_ptr<TCustomDictionary<int, QString>> gNames;

// "lgGrid" is an alias of "cross": the name written back for that style is "cross".
const QString kAliasName = QStringLiteral("lgGrid");

std::unique_ptr<TCustomDictionary<int, QString>> ReverseOf(TStringDictionary<int>& styles)
{
    auto names = std::make_unique<TCustomDictionary<int, QString>>();
    QString name;
    int style = 0;
    styles.BeginIterate();
    try {
        while (styles.Next(name, style)) {
            // The table gives style 4 to both "cross" and "lgGrid". Skipping the alias leaves one
            // name for each style, so 4 maps back to "cross" in whatever order the dictionary
            // iterates.
            if (name != kAliasName)
                names->Add(style, name);
        }
    } catch (...) {
        // Pairs BeginIterate with EndIterate also when Next or Add throws; the exception then goes
        // on to the caller of Initialize.
        styles.EndIterate();
        throw;
    }
    styles.EndIterate();
    return names;
}

} // namespace

void TChartPatternVocabulary::Initialize()
{
    if (IsInitialized())
        return;
    auto styles = std::make_unique<TStringDictionary<int>>(CaseSensitiveStringEqualityComparer());
    for (const THatchPatternEntry& entry : HatchPatternTable)
        styles->Add(entry.name.toString(), entry.style);
    auto names = ReverseOf(*styles);
    // Reached only when both maps are complete, so a failure above publishes neither.
    gStyles = std::move(styles);
    gNames = std::move(names);
}

void TChartPatternVocabulary::Finalize()
{
    gNames.reset();
    gStyles.reset();
}

bool TChartPatternVocabulary::IsInitialized()
{
    return gStyles && gNames;
}

const TStringDictionary<int>& TChartPatternVocabulary::HatchStyles()
{
    HX_CHECK(gStyles != nullptr);
    return *gStyles;
}

const TCustomDictionary<int, QString>& TChartPatternVocabulary::HatchNames()
{
    HX_CHECK(gNames != nullptr);
    return *gNames;
}

bool TChartPatternVocabulary::TryGetHatchStyle(const QString& name, int& style)
{
    return HatchStyles().TryGetValue(name, style);
}

bool TChartPatternVocabulary::TryGetHatchName(int style, QString& name)
{
    return HatchNames().TryGetValue(style, name);
}

/*
 * Keeps one table from level name to colour in a file-wide pointer that Initialize fills and
 * Finalize drops; the lookups between those two calls read it.
 */
#include "forms/logviewer/LogLevelColors.h"

#include "common/base/HxException.h"
#include "common/containers/SharedComparers.h"

#include <memory>

namespace {

std::unique_ptr<TStringDictionary<TColor>> gColors;

constexpr TColor kBlack = RGBToColor(0, 0, 0);

struct TLevelColor {
    const char16_t* Name;
    TColor Color;
};

constexpr TLevelColor kLevels[] = {
    {u"ERR", RGBToColor(255, 0, 0)},     {u"WARN", RGBToColor(255, 204, 51)},
    {u"INFO", kBlack},                   {u"CMD", kBlack},
    {u"SQL", kBlack},                    {u"DBG", kBlack},
    {u"TIME", kBlack},                   {u"TCP", kBlack},
    {u"DIAG", RGBToColor(171, 88, 204)},
};

} // namespace

void TLogLevelColors::Initialize()
{
    // A repeated call keeps the existing table, so references handed out by Table stay valid.
    if (gColors)
        return;
    auto colors = std::make_unique<TStringDictionary<TColor>>(CaseSensitiveStringEqualityComparer());
    for (const TLevelColor& level : kLevels)
        colors->Add(QString::fromUtf16(level.Name), level.Color);
    // Published only once it is full: if an Add throws, gColors stays null and a later call starts
    // afresh.
    gColors = std::move(colors);
}

void TLogLevelColors::Finalize()
{
    gColors.reset();
}

bool TLogLevelColors::IsInitialized()
{
    return gColors != nullptr;
}

const TStringDictionary<TColor>& TLogLevelColors::Table()
{
    // ColorOf reads through here too, so it raises in the same way.
    HX_CHECK(gColors != nullptr);
    return *gColors;
}

TColor TLogLevelColors::ColorOf(const QString& levelName)
{
    TColor color = kBlack;
    Table().TryGetValue(levelName, color);
    return color;
}

/*
 * Turns a stored cell colour into a TColor: automatic gives no colour, otherwise the kind selects
 * a direct value, a palette entry or a theme entry, and an optional tint then shifts its
 * luminance.
 */
#include "spreadsheet/drawingml/ssXLSXColor.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

#include <algorithm>

namespace {

const QString kXLSXColorModule = QStringLiteral("Spreadsheet\\UssXLSXTypes");

} // namespace

void TssXLSXColor::SetTint(double tint)
{
    // A tint lightens or darkens within -1..1; anything beyond would push the
    // luminance out of range.
    m_tint = std::clamp(tint, -1.0, 1.0);
}

TColor TssXLSXColor::Resolve(const TssLegacyPalette& palette, const QList<TColor>* themeColors) const
{
    if (m_automatic)
        return ssColorNone;
    TColor base = ssColorNone;
    switch (m_kind) {
    case TssXLSXColorKind::Rgb:
        base = m_value;
        break;
    case TssXLSXColorKind::Indexed:
        base = GetLegacyPaletteColor(m_value, palette, false);
        break;
    case TssXLSXColorKind::Theme:
        HX_ASSERT(themeColors != nullptr, kXLSXColorModule, __LINE__);
        // The index comes from the stored value, so it is checked before the list is read; an
        // empty list fails too.
        if (m_value < 0 || m_value >= themeColors->size())
            throw Exception(Format(QStringLiteral("TssXLSXColor.Resolve: theme colour %d out of range (0..%d)"),
                                   m_value, int(themeColors->size()) - 1));
        base = (*themeColors)[m_value];
        break;
    case TssXLSXColorKind::None:
        break;
    }
    if (!m_hasTint)
        return base;
    // A negative tint scales luminance toward 0, a positive one moves it toward 1: 0.4 with tint
    // 0.5 gives 0.7.
    double hue, lum, sat;
    ColorToHLS(base & 0xFFFFFF, hue, lum, sat);
    if (m_tint < 0)
        lum = lum * (1 + m_tint);
    else if (m_tint > 0)
        lum = lum * (1 - m_tint) + m_tint;
    return HLSToColor(sat, lum, hue);
}

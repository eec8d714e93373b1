#pragma once
// A SpreadsheetML colour reference ("rgb", "indexed", "theme", "tint",
// "auto"), resolved against the caller's legacy palette and theme colours.

#include "common/base/ColorValue.h"
#include "spreadsheet/drawingml/XLColorUtils.h"

#include <QList>
#include <cstdint>

class TssColorXmlElement;

enum class TssXLSXColorKind : std::uint8_t { None, Rgb, Indexed, Theme };

class TssXLSXColor {
public:
    TssXLSXColorKind Kind() const { return m_kind; }
    // The TColor for Rgb, the palette index for Indexed, the theme index for Theme.
    std::int32_t Value() const { return m_value; }
    double Tint() const { return m_tint; }
    bool HasTint() const { return m_hasTint; }
    bool Automatic() const { return m_automatic; }

    // Bad numbers or colour texts raise EConvertError.
    void LoadFromXml(const TssColorXmlElement& element);
    // The screen colour; ssColorNone when automatic or without a colour. A
    // theme index outside themeColors raises the program's exception; a
    // missing theme table is a broken invariant.
    TColor Resolve(const TssLegacyPalette& palette, const QList<TColor>* themeColors) const;

private:
    TssXLSXColorKind m_kind = TssXLSXColorKind::None;
    std::int32_t m_value = 0;
    double m_tint = 0;
    bool m_hasTint = false;
    bool m_automatic = false;
};

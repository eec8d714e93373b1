#pragma once
// A SpreadsheetML colour reference ("rgb", "indexed", "theme", "tint",
// "auto"), resolved against the caller's legacy palette and theme colours:
// the colours of the conditional formats' colour scales and data bars.

#include "common/base/ColorValue.h"
#include "spreadsheet/drawingml/XLColorUtils.h"

#include <QList>
#include <QString>
#include <cstdint>


enum class TssXLSXColorKind : std::uint8_t { None, Rgb, Indexed, Theme };

class TssXLSXColor {
public:
    TssXLSXColorKind Kind() const { return m_kind; }
    // The TColor for Rgb, the palette index for Indexed, the theme index for Theme.
    std::int32_t Value() const { return m_value; }
    double Tint() const { return m_tint; }
    bool HasTint() const { return m_hasTint; }
    bool Automatic() const { return m_automatic; }

    // Bad numbers or colour texts raise EConvertError. `Element` is either of
    // the program's kept XML elements: both answer the typed getters used here.
    template <typename Element>
    void LoadFromXml(const Element& element)
    {
        m_kind = TssXLSXColorKind::None;
        m_value = 0;
        m_tint = 0;
        if (element.HasAttribute(QStringLiteral("rgb"))) {
            m_value = XLHexToColor(element.GetAttr(QStringLiteral("rgb"), QString()));
            m_kind = TssXLSXColorKind::Rgb;
        } else if (element.HasAttribute(QStringLiteral("indexed"))) {
            m_value = element.GetAttrInt(QStringLiteral("indexed"), 0);
            m_kind = TssXLSXColorKind::Indexed;
        } else if (element.HasAttribute(QStringLiteral("theme"))) {
            m_value = element.GetAttrInt(QStringLiteral("theme"), 0);
            m_kind = TssXLSXColorKind::Theme;
        }
        m_hasTint = element.HasAttribute(QStringLiteral("tint"));
        m_automatic = element.GetAttrBool(QStringLiteral("auto"), false);
        if (m_hasTint)
            SetTint(element.GetAttrFloat(QStringLiteral("tint"), 0));
    }
    // The screen colour; ssColorNone when automatic or without a colour. A
    // theme index outside themeColors raises the program's exception; a
    // missing theme table is a broken invariant.
    TColor Resolve(const TssLegacyPalette& palette, const QList<TColor>* themeColors) const;

private:
    void SetTint(double tint);

    TssXLSXColorKind m_kind = TssXLSXColorKind::None;
    std::int32_t m_value = 0;
    double m_tint = 0;
    bool m_hasTint = false;
    bool m_automatic = false;
};

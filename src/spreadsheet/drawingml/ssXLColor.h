#pragma once
// A DrawingML colour: a base colour in one of four colour models, an alpha and
// an ordered list of colour transforms, resolved once into a TColor.

#include "common/base/ColorValue.h"
#include "spreadsheet/drawingml/ColorVocabularies.h"

#include <QString>
#include <cstdint>
#include <vector>

class IChartXmlWriter;
class TssColorXmlElement;
class TssXLColor;

struct TColorTransformInfo {
    std::int32_t value = 0;
    TColorTransformation transformation = TColorTransformation::Red;
    bool operator==(const TColorTransformInfo&) const = default;
};

enum class TssXLColorKind : std::uint8_t {
    Unset,      // no colour
    SRGB,       // c1..c3: red, green, blue 0..255
    ScRGB,      // c1..c3: linear red, green, blue, percentages
    HSL,        // c1: hue in 60,000ths of a degree; c2, c3: saturation, luminance
    Resolved,   // c1: the TColor
};

// The workbook's 16 theme colours, which "schemeClr" elements refer to.
class IssThemeColorSource {
public:
    virtual ~IssThemeColorSource() = default;
    // The theme colour of a scheme index (0 "dk1" ... 15 "bg2"); null when
    // there is none.
    virtual TssXLColor* GetThemeColor(int index) = 0;
};

class TssXLColor {
public:
    static constexpr std::int32_t OpaqueAlpha = 100000;
    static constexpr std::int32_t HueMax = 21600000;

    TssXLColor() = default;
    TssXLColor(const TssXLColor&) = default;
    TssXLColor& operator=(const TssXLColor&) = default;

    void Assign(const TssXLColor& source) { *this = source; }
    // Clears the transforms; sRGB, opaque.
    void SetRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void SetColor(TColor color);
    bool IsSet() const { return m_kind != TssXLColorKind::Unset; }

    // The resolved colour (ssColorNone when unset). The first call applies the
    // transforms and keeps the result; later changes of the transform list
    // are ignored until the colour is set again.
    TColor GetColor();
    // The 8-bit alpha.
    int GetAlpha() const;
    // Alpha, red, green, blue from the high byte to the low one.
    std::uint32_t GetARGB();
    // Same resolved colour and alpha; resolves both colours.
    bool Equals(TssXLColor& other);

    // A SpreadsheetML tint (-1..1) as a "shade" or "tint" transform.
    void AddSpreadsheetTint(double tint);
    void AddTint(double tint);
    void AddTransform(TColorTransformation transformation, std::int32_t value);

    // Reads the first colour child of element (srgbClr, scrgbClr, hslClr,
    // schemeClr, sysClr, prstClr) with its alpha and transforms, then
    // resolves. Attribute text that is not a number raises EConvertError
    // after the colour has been resolved.
    void LoadFromXml(const TssColorXmlElement& element, IssThemeColorSource* themeColors);
    // "srgbClr" with an "alpha" child when not opaque; nothing when unset.
    void SaveToXml(IChartXmlWriter& writer);

    TssXLColorKind Kind() const { return m_kind; }
    std::int32_t C1() const { return m_c1; }
    std::int32_t C2() const { return m_c2; }
    std::int32_t C3() const { return m_c3; }
    std::int32_t Alpha() const { return m_alpha; }
    const std::vector<TColorTransformInfo>& Transforms() const { return m_transforms; }

    // Model conversions in place (kinds 1 to 3).
    void ToSRGB();
    void ToScRGB();
    void ToHSL();
    void ApplyTransforms();

    // For readers and tests that build a colour in a given model.
    void SetComponents(TssXLColorKind kind, std::int32_t c1, std::int32_t c2, std::int32_t c3);
    void SetAlpha(std::int32_t alpha) { m_alpha = alpha; }

private:
    bool ReadColorChild(const TssColorXmlElement& child, IssThemeColorSource* themeColors);
    void ReadTransforms(const TssColorXmlElement& element);
    void ApplyTransform(const TColorTransformInfo& t);
    void AssertModel(int line) const;

    std::int32_t m_c1 = 0;
    std::int32_t m_c2 = 0;
    std::int32_t m_c3 = 0;
    std::int32_t m_alpha = OpaqueAlpha;
    TssXLColorKind m_kind = TssXLColorKind::Unset;
    std::vector<TColorTransformInfo> m_transforms;
};

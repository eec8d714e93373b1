/*
 * Holds a colour from reading or setting, through queued adjustments, to a final TColor. The
 * meaning of the three components depends on m_kind, which has to change together with them.
 * LoadFromXml fills them and queues the transforms, while alpha changes take effect at once.
 * GetColor then runs the queue in order, each transform first converting the components in place
 * to the model it works in, and packs the result into m_c1. ARGB output, comparison and saving go
 * through GetColor, so they can change the object.
 */
#include "spreadsheet/drawingml/ssXLColor.h"

#include "common/base/HxException.h"
#include "spreadsheet/drawingml/ChartXmlWriter.h"
#include "spreadsheet/drawingml/XLColorUtils.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kModule = QStringLiteral("Spreadsheet\\UssXLColor");

constexpr std::int64_t kPercentMax = 100000;
constexpr double kGamma = 2.3;

// Trunc of a value computed from document data: NaN gives 0 and the result
// stays within 64 bits, so the conversion is always defined.
std::int64_t TruncSafe(double v)
{
    // std::clamp would pass NaN through, as comparisons with NaN are false, so it has to be caught
    // first.
    if (std::isnan(v))
        return 0;
    constexpr double kLimit = 9.0e18;
    return std::int64_t(std::clamp(v, -kLimit, kLimit));
}

std::int32_t ClampTo(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    return std::int32_t(std::clamp(v, lo, hi));
}

// Components keep 32 bits, as the stored fields do.
std::int32_t Low32(std::int64_t v)
{
    return std::int32_t(std::uint32_t(std::uint64_t(v)));
}

// An out-of-range value is ignored rather than clamped, so the component keeps what it had.
void SetComponent(std::int32_t& c, std::int32_t v, std::int64_t max)
{
    if (v >= 0 && v <= max)
        c = v;
}

void ModulateComponent(std::int32_t& c, std::int32_t v, std::int64_t max)
{
    // A negative factor changes nothing. 100000 means unchanged, and 50000 modulated by 75000
    // gives 37500.
    if (v >= 0)
        c = ClampTo(TruncSafe(c * (v / 100000.0)), 0, max);
}

void OffsetComponent(std::int32_t& c, std::int32_t v, std::int64_t max)
{
    // An offset outside -max..max is ignored; otherwise the sum is clamped, so 90000 plus 20000
    // gives 100000. Adding in 64 bits avoids overflow with large document values.
    if (v >= -max && v <= max)
        c = ClampTo(std::int64_t(c) + v, 0, max);
}

std::int32_t ByteToPercentage(std::int32_t b)
{
    // Integer division drops the fraction here and in PercentageToByte, so a round trip can lose
    // one: 128 gives 50196, which goes back to 127.
    return std::int32_t(std::int64_t(b) * kPercentMax / 255);
}

std::int32_t PercentageToByte(std::int32_t p)
{
    return ClampTo(std::int64_t(p) * 255 / kPercentMax, 0, 255);
}

// A negative linear channel (only possible from document data) has no power;
// it is taken as 0, which is what it becomes as a byte anyway.
std::int32_t GammaPercentage(std::int32_t p, double e)
{
    const double x = std::max(0.0, p / 100000.0);
    // Adding 0.5 rounds to nearest. The clamp matters for large document values: 1000000000 raised
    // to 2.3 leaves the 32-bit range.
    return ClampTo(TruncSafe(std::pow(x, e) * 100000 + 0.5), INT32_MIN, INT32_MAX);
}

bool SameRel(double a, double b)
{
    const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= eps;
}

bool LessOrSame(double x, double limit)
{
    return x < limit || SameRel(x, limit);
}

// Must agree with the names ReadColorChild handles: a name missing here ends the search in
// LoadFromXml before ReadColorChild sees it.
bool IsColorElementName(const QString& name)
{
    return name == u"srgbClr" || name == u"scrgbClr" || name == u"hslClr" || name == u"schemeClr" ||
           name == u"sysClr" || name == u"prstClr";
}

} // namespace

void TssXLColor::SetRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    m_transforms.clear();
    m_kind = TssXLColorKind::SRGB;
    m_alpha = OpaqueAlpha;
    m_c1 = red;
    m_c2 = green;
    m_c3 = blue;
}

void TssXLColor::SetColor(TColor color)
{
    SetRGB(std::uint8_t(ColorRed(color)), std::uint8_t(ColorGreen(color)), std::uint8_t(ColorBlue(color)));
}

// Unlike SetRGB, leaves alpha and queued transforms as they are; component ranges are not checked.
void TssXLColor::SetComponents(TssXLColorKind kind, std::int32_t c1, std::int32_t c2, std::int32_t c3)
{
    m_kind = kind;
    m_c1 = c1;
    m_c2 = c2;
    m_c3 = c3;
}

void TssXLColor::AssertModel(int line) const
{
    // Rejects Unset and Resolved. ToSRGB returns without change for those, so ToScRGB and ToHSL
    // would otherwise take a packed TColor for a red channel.
    HX_ASSERT(m_kind == TssXLColorKind::SRGB || m_kind == TssXLColorKind::ScRGB ||
                  m_kind == TssXLColorKind::HSL,
              kModule, line);
}

void TssXLColor::ToSRGB()
{
    if (m_kind == TssXLColorKind::ScRGB) {
        m_c1 = PercentageToByte(GammaPercentage(m_c1, 1 / kGamma));
        m_c2 = PercentageToByte(GammaPercentage(m_c2, 1 / kGamma));
        m_c3 = PercentageToByte(GammaPercentage(m_c3, 1 / kGamma));
        m_kind = TssXLColorKind::SRGB;
        return;
    }
    if (m_kind != TssXLColorKind::HSL)
        return;
    const double s = m_c2;
    const double l = m_c3;
    double rgb[3];
    if (s == 0 || l == 100000) {
        rgb[0] = rgb[1] = rgb[2] = l / 100000;
    } else if (l <= 0) {
        rgb[0] = rgb[1] = rgb[2] = 0;
    } else {
        // Six sectors of 60 degrees, in each of which one channel is 1, one is 0 and the third
        // ramps. Hue 7200000 gives x = 2, pure green. LessOrSame keeps a boundary value with
        // rounding error in the lower sector.
        const double x = m_c1 / double(HueMax) * 6;
        if (LessOrSame(x, 1)) {
            rgb[0] = 1; rgb[1] = x; rgb[2] = 0;
        } else if (LessOrSame(x, 2)) {
            rgb[0] = 2 - x; rgb[1] = 1; rgb[2] = 0;
        } else if (LessOrSame(x, 3)) {
            rgb[0] = 0; rgb[1] = 1; rgb[2] = x - 2;
        } else if (LessOrSame(x, 4)) {
            rgb[0] = 0; rgb[1] = 4 - x; rgb[2] = 1;
        } else if (LessOrSame(x, 5)) {
            rgb[0] = x - 4; rgb[1] = 0; rgb[2] = 1;
        } else {
            rgb[0] = 1; rgb[1] = 0; rgb[2] = 6 - x;
        }
        // Saturation pulls each channel toward 0.5, then luminance moves it toward black or white.
        // Red at full saturation and luminance 75000 has y = 0.5 and ends as 255, 128, 128.
        const double y = 2 * l / 100000 - 1;
        for (double& c : rgb) {
            c = (c - 0.5) * s / 100000 + 0.5;
            if (y < 0)
                c *= y + 1;
            else if (y > 0)
                c = 1 - (1 - c) * (1 - y);
        }
    }
    m_c1 = Low32(TruncSafe(rgb[0] * 255 + 0.5));
    m_c2 = Low32(TruncSafe(rgb[1] * 255 + 0.5));
    m_c3 = Low32(TruncSafe(rgb[2] * 255 + 0.5));
    m_kind = TssXLColorKind::SRGB;
}

void TssXLColor::ToScRGB()
{
    AssertModel(__LINE__);
    if (m_kind == TssXLColorKind::ScRGB)
        return;
    // HSL reaches linear values only through sRGB bytes, which rounds it. Byte 128 becomes 50196
    // and, raised to 2.3, 20490.
    ToSRGB();
    m_c1 = GammaPercentage(ByteToPercentage(m_c1), kGamma);
    m_c2 = GammaPercentage(ByteToPercentage(m_c2), kGamma);
    m_c3 = GammaPercentage(ByteToPercentage(m_c3), kGamma);
    m_kind = TssXLColorKind::ScRGB;
}

void TssXLColor::ToHSL()
{
    AssertModel(__LINE__);
    if (m_kind == TssXLColorKind::HSL)
        return;
    ToSRGB();
    const double r = m_c1 / 255.0;
    const double g = m_c2 / 255.0;
    const double b = m_c3 / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double d = mx - mn;
    std::int64_t hue = 0;
    // A gray has no hue, and the branches below would divide by zero. With red largest the angle
    // is negative when blue exceeds green, hence the added 360 and the modulo: 255, 0, 255 gives
    // 18000000.
    if (std::fabs(d) <= 1e-15)
        hue = 0;
    else if (r == mx)
        hue = TruncSafe(((g - b) / d * 60 + 360) * 60000 + 0.5) % HueMax;
    else if (g == mx)
        hue = TruncSafe(((b - r) / d * 60 + 120) * 60000 + 0.5);
    else
        hue = TruncSafe(((r - g) / d * 60 + 240) * 60000 + 0.5);
    const std::int64_t lum = TruncSafe((mx + mn) / 2 * 100000 + 0.5);
    std::int64_t sat = 0;
    if (lum != 0 && lum != 100000) {
        // The divisor is the largest spread possible at this luminance, so a full spread gives
        // 100000. Black and white are excluded above because their divisor would be zero.
        const double ratio = lum <= 50000 ? d / (mx + mn) : d / (2 - mx - mn);
        sat = TruncSafe(ratio * 100000 + 0.5);
    }
    m_c1 = Low32(hue);
    m_c2 = Low32(sat);
    m_c3 = Low32(lum);
    m_kind = TssXLColorKind::HSL;
}

void TssXLColor::ApplyTransform(const TColorTransformInfo& t)
{
    using T = TColorTransformation;
    const std::int32_t v = t.value;
    std::int32_t* rgb[3] = {&m_c1, &m_c2, &m_c3};
    switch (t.transformation) {
    case T::Red: case T::Green: case T::Blue:
        ToScRGB();
        // Relies on the enumerators running in threes from Red, one group per channel, so that the
        // division yields 0, 1 or 2.
        SetComponent(*rgb[(int(t.transformation) - int(T::Red)) / 3], v, kPercentMax);
        return;
    case T::RedMod: case T::GreenMod: case T::BlueMod:
        ToScRGB();
        ModulateComponent(*rgb[(int(t.transformation) - int(T::Red)) / 3], v, kPercentMax);
        return;
    case T::RedOff: case T::GreenOff: case T::BlueOff:
        ToScRGB();
        OffsetComponent(*rgb[(int(t.transformation) - int(T::Red)) / 3], v, kPercentMax);
        return;
    case T::Hue:
        ToHSL();
        SetComponent(m_c1, v, HueMax);
        return;
    case T::HueMod:
        ToHSL();
        ModulateComponent(m_c1, v, HueMax);
        return;
    case T::HueOff:
        ToHSL();
        OffsetComponent(m_c1, v, HueMax);
        return;
    case T::Sat:
        ToHSL();
        SetComponent(m_c2, v, kPercentMax);
        return;
    case T::SatMod:
        ToHSL();
        ModulateComponent(m_c2, v, kPercentMax);
        return;
    case T::SatOff:
        ToHSL();
        OffsetComponent(m_c2, v, kPercentMax);
        return;
    case T::Lum: case T::LumMod: case T::LumOff:
        ToHSL();
        if (t.transformation == T::Lum)
            SetComponent(m_c3, v, kPercentMax);
        else if (t.transformation == T::LumMod)
            ModulateComponent(m_c3, v, kPercentMax);
        else
            OffsetComponent(m_c3, v, kPercentMax);
        // Black and white carry no saturation, as in ToHSL. A later offset therefore gives a gray:
        // red with lumMod 0, then lumOff 50000, ends as 128, 128, 128.
        if (m_c3 == 0 || m_c3 == kPercentMax)
            m_c2 = 0;
        return;
    case T::Shade:
        ToScRGB();
        if (v >= 0 && v <= kPercentMax) {
            for (std::int32_t* c : rgb)
                *c = Low32(TruncSafe(*c * (v / 100000.0)));
        }
        return;
    case T::Tint:
        ToScRGB();
        // The value is the share of the colour that is kept, the rest being white: channel 20000
        // with 40000 gives 100000 - 0.4 * 80000 = 68000.
        if (v >= 0 && v <= kPercentMax) {
            for (std::int32_t* c : rgb)
                *c = Low32(TruncSafe(100000 - (v / 100000.0) * (100000.0 - *c)));
        }
        return;
    case T::Gray: {
        ToSRGB();
        // Weighted on sRGB bytes, not linear values. The weights add up to 100, so white stays
        // 255; pure red gives 5610 / 100 = 56.
        const std::int64_t gray = (22 * std::int64_t(m_c1) + 72 * std::int64_t(m_c2) + 6 * std::int64_t(m_c3)) / 100;
        m_c1 = m_c2 = m_c3 = Low32(gray);
        return;
    }
    case T::Comp:
        ToHSL();
        // Turns the hue by 180 degrees and wraps: 18000000 becomes 28800000, then 7200000.
        m_c1 = std::int32_t((std::int64_t(m_c1) + HueMax / 2) % HueMax);
        return;
    case T::Inv:
        ToScRGB();
        for (std::int32_t* c : rgb)
            *c = Low32(kPercentMax - *c);
        return;
    case T::Gamma:
    case T::InvGamma:
        ToScRGB();
        for (std::int32_t* c : rgb)
            *c = GammaPercentage(*c, t.transformation == T::Gamma ? 1 / kGamma : kGamma);
        return;
    }
}

void TssXLColor::ApplyTransforms()
{
    // Does not empty the list, so a second call would apply the transforms again; GetColor clears
    // it after packing.
    for (const TColorTransformInfo& t : m_transforms)
        ApplyTransform(t);
}

TColor TssXLColor::GetColor()
{
    if (m_kind == TssXLColorKind::Unset)
        return ssColorNone;
    if (m_kind == TssXLColorKind::Resolved)
        return m_c1;
    ApplyTransforms();
    ToSRGB();
    const TColor color = RGBToColor(m_c1, m_c2, m_c3);
    // The kind must change along with m_c1, or the next call would treat the packed colour as a
    // red channel.
    m_kind = TssXLColorKind::Resolved;
    m_c1 = color;
    m_c2 = 0;
    m_c3 = 0;
    m_transforms.clear();
    return color;
}

int TssXLColor::GetAlpha() const
{
    return ClampTo(std::int64_t(m_alpha) * 255 / kPercentMax, 0, 255);
}

std::uint32_t TssXLColor::GetARGB()
{
    const TColor c = GetColor();
    return (std::uint32_t(GetAlpha()) << 24) | (std::uint32_t(ColorRed(c)) << 16) |
           (std::uint32_t(ColorGreen(c)) << 8) | std::uint32_t(ColorBlue(c));
}

bool TssXLColor::Equals(TssXLColor& other)
{
    return GetColor() == other.GetColor() && GetAlpha() == other.GetAlpha();
}

void TssXLColor::AddTransform(TColorTransformation transformation, std::int32_t value)
{
    m_transforms.push_back(TColorTransformInfo{value, transformation});
}

void TssXLColor::AddSpreadsheetTint(double tint)
{
    // A Tint transform takes the share of colour to keep, so a positive tint is inverted: 0.4
    // becomes 40000 and is queued as 60000. A result of 0 adds nothing.
    const std::int32_t t = ClampTo(TruncSafe(tint * 100000 + 0.5), -kPercentMax, kPercentMax);
    if (t < 0)
        AddTransform(TColorTransformation::Shade, t + std::int32_t(kPercentMax));
    else if (t >= 1)
        AddTransform(TColorTransformation::Tint, std::int32_t(kPercentMax) - t);
}

void TssXLColor::AddTint(double tint)
{
    // Queued without inversion, so 0.4 keeps 40 percent of the colour here. ApplyTransform ignores
    // a negative value.
    AddTransform(TColorTransformation::Tint,
                 ClampTo(TruncSafe(tint * 100000 + 0.5), -kPercentMax, kPercentMax));
}

bool TssXLColor::ReadColorChild(const TssColorXmlElement& child, IssThemeColorSource* themeColors)
{
    const QString& name = child.LocalName();
    int r = 0, g = 0, b = 0;
    if (name == u"srgbClr" || name == u"sysClr") {
        const QString attr = name == u"srgbClr" ? QStringLiteral("val") : QStringLiteral("lastClr");
        if (!TryParseHexRGB(child.GetAttr(attr, QString()), r, g, b))
            return false;
        SetComponents(TssXLColorKind::SRGB, r, g, b);
        return true;
    }
    if (name == u"scrgbClr") {
        r = child.GetAttrPercentage(QStringLiteral("r"));
        g = child.GetAttrPercentage(QStringLiteral("g"));
        b = child.GetAttrPercentage(QStringLiteral("b"));
        SetComponents(TssXLColorKind::ScRGB, r, g, b);
        return true;
    }
    if (name == u"hslClr") {
        const int hue = child.GetAttrInt(QStringLiteral("hue"), 0);
        const int sat = child.GetAttrPercentage(QStringLiteral("sat"));
        const int lum = child.GetAttrPercentage(QStringLiteral("lum"));
        SetComponents(TssXLColorKind::HSL, hue, sat, lum);
        return true;
    }
    if (name == u"schemeClr") {
        const auto index = FindSchemeColorIndex(child.GetAttr(QStringLiteral("val"), QString()));
        // Without a known scheme name or a source the child counts as unread. GetColor below
        // resolves the theme colour object itself, and its alpha is not taken over.
        TssXLColor* theme = index && themeColors ? themeColors->GetThemeColor(*index) : nullptr;
        if (!theme)
            return false;
        // A resolved theme colour is plain RGB (or "no colour", whose bytes
        // read as white).
        const TColor c = theme->GetColor();
        SetComponents(TssXLColorKind::SRGB, ColorRed(c), ColorGreen(c), ColorBlue(c));
        return true;
    }
    if (name == u"prstClr") {
        const auto c = FindPresetColor(child.GetAttr(QStringLiteral("val"), QString()));
        if (!c)
            return false;
        SetComponents(TssXLColorKind::SRGB, ColorRed(*c), ColorGreen(*c), ColorBlue(*c));
        return true;
    }
    return false;
}

void TssXLColor::ReadTransforms(const TssColorXmlElement& element)
{
    const QString val = QStringLiteral("val");
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const auto* child = element.GetChild(i);
        const QString& name = child->LocalName();
        if (name == u"alpha") {
            // Alpha changes at once, in document order, outside the queue: alpha 50000 followed by
            // alphaMod 50000 leaves 25000.
            SetComponent(m_alpha, child->GetAttrPercentage(val), kPercentMax);
        } else if (name == u"alphaMod") {
            ModulateComponent(m_alpha, child->GetAttrPercentage(val), kPercentMax);
        } else if (name == u"alphaOff") {
            OffsetComponent(m_alpha, child->GetAttrPercentage(val), kPercentMax);
        } else if (auto t = FindColorTransformation(name)) {
            // Hue values are angles, not percentages.
            const bool plain = *t == TColorTransformation::Hue || *t == TColorTransformation::HueOff;
            AddTransform(*t, plain ? child->GetAttrInt(val, 0) : child->GetAttrPercentage(val));
        }
    }
}

void TssXLColor::LoadFromXml(const TssColorXmlElement& element, IssThemeColorSource* themeColors)
{
    m_kind = TssXLColorKind::Unset;
    m_alpha = OpaqueAlpha;
    m_c1 = ssColorNone;
    m_transforms.clear();
    try {
        const TssColorXmlElement* lastRead = nullptr;
        for (int i = 0; i < element.GetChildCount(); ++i) {
            const auto* child = element.GetChild(i);
            const QString& name = child->LocalName();
            if (name.isEmpty())
                continue;
            if (!IsColorElementName(name))
                break;
            // Set before the read succeeds, so when no child can be read, alpha and transforms
            // still come from the last one tried.
            lastRead = child;
            if (ReadColorChild(*child, themeColors))
                break;
        }
        if (lastRead)
            ReadTransforms(*lastRead);
    } catch (...) {
        // Bad number text can stop reading midway. If a base colour was read, this applies the
        // transforms queued so far before the exception goes on.
        GetColor();
        throw;
    }
    GetColor();
}

void TssXLColor::SaveToXml(IChartXmlWriter& writer)
{
    if (!IsSet())
        return;
    // Written as resolved: a colour whose transforms were never applied
    // would otherwise be written without them.
    const TColor c = GetColor();
    writer.StartElement(QStringLiteral("srgbClr"));
    writer.AddAttribute(QStringLiteral("val"), ColorToXLHex(c, false));
    // Writes the stored thousandths of a percent, not GetAlpha's byte, so 50000 is kept exactly.
    if (m_alpha != OpaqueAlpha) {
        writer.StartElement(QStringLiteral("alpha"));
        writer.AddAttribute(QStringLiteral("val"), QString::number(m_alpha));
        writer.EndElement();
    }
    writer.EndElement();
}

/*
 * Decides how a sheet's conditional formats look in a given cell, and keeps the formats in step
 * with row changes. The table owns the formats, a format owns its cell ranges and rules, and a
 * rule owns its thresholds, which reach back through the rule to the format for its minimum,
 * maximum and percentiles. Those statistics are cached in the format until they are reset. Rules
 * are looked up through lists stored per cell, plus a short list of large ranges; both hold plain
 * pointers into the formats, so they must be dropped before the formats and rebuilt after ranges
 * or rules change. From a rule and a cell's number, the code then derives an icon, a bar or a
 * colour.
 */
#include "spreadsheet/model/mfc/ssMFC.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/cells/ssMFCCellResult.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

// ---- style ----

void TssMFCStyle::SetBoldItalic(uint8_t bits)
{
    // Replaces just the bold and italic bits; the underline and strike-out bits share the byte and
    // keep their state, so the two setters can be called in either order.
    m_fontStyle = uint8_t((m_fontStyle & ~(fsBold | fsItalic)) | (bits & (fsBold | fsItalic)));
    // The flag records that the attribute is specified, which differs from its being on: a style
    // may explicitly ask for neither bold nor italic.
    m_flags |= mfcFontBoldItalic;
}

void TssMFCStyle::SetUnderlineStrike(uint8_t bits)
{
    m_fontStyle = uint8_t((m_fontStyle & ~(fsUnderline | fsStrikeOut)) | (bits & (fsUnderline | fsStrikeOut)));
    m_flags |= mfcFontUnderlineStrike;
}

// Two styles are equal when they specify the same attributes with the same values. The value of an
// unspecified attribute is ignored, whatever it was left at.
bool TssMFCStyle::Equals(const TssMFCStyle& o) const
{
    if (m_flags != o.m_flags)
        return false;
    if (HasFontColor() && m_fontColor != o.m_fontColor)
        return false;
    // Both attribute pairs live in one byte, so it is compared whole as soon as one pair is
    // specified.
    if ((HasBoldItalic() || HasUnderlineStrike()) && m_fontStyle != o.m_fontStyle)
        return false;
    if (HasPatternType() && m_patternType != o.m_patternType)
        return false;
    if (HasPatternColor() && m_patternColor != o.m_patternColor)
        return false;
    return !HasBackColor() || m_backColor == o.m_backColor;
}

// Pattern type and background colour count in Equals but do not feed the hash. Styles that differ
// only there collide, which is allowed: equal styles still get equal hashes, and Equals separates
// the rest.
uint32_t TssMFCStyle::GetHashCode() const
{
    // Only attributes that take part in equality may feed the hash.
    uint32_t h = m_flags;
    if (HasFontColor())
        h = h * 31 + m_fontColor;
    if (HasBoldItalic() || HasUnderlineStrike())
        for (int bit = 0; bit < 4; ++bit)
            if (m_fontStyle & (1u << bit))
                h += 7919u * uint32_t(bit + 1);
    if (HasPatternColor())
        h = h * 31 + m_patternColor;
    return h;
}

// ---- tables of names ----

namespace {

// Indexed by the value kind, and searched by MFCValueKindFromName for the way back, so the order
// must follow the numbering of the kinds.
const char* const kValueKindNames[mvKindCount] = {"num", "percent", "formula", "percentile",
                                                  "min", "max", "autoMin", "autoMax"};

// The position in the table is the icon set's number; the second value is how many pictures the
// set has, from which SelectIcon counts its index.
const TssIconSetInfo kIconSets[ssIconSetCount] = {
    {"3Arrows", 3}, {"3ArrowsGray", 3}, {"3Flags", 3}, {"3TrafficLights1", 3}, {"3TrafficLights2", 3},
    {"3Signs", 3}, {"3Symbols", 3}, {"3Symbols2", 3}, {"4Arrows", 4}, {"4ArrowsGray", 4},
    {"4RedToBlack", 4}, {"4Rating", 4}, {"4TrafficLights", 4}, {"5Arrows", 5}, {"5ArrowsGray", 5},
    {"5Rating", 5}, {"5Quarters", 5}, {"3Stars", 3}, {"3Triangles", 3}, {"5Boxes", 5},
};

// Falls back to English when there is no language manager.
QString LangText(const char16_t* french, const char16_t* english)
{
    const auto manager = Languages();
    return TLanguageManager::TextFor(TLanguageStrings{french, english}, manager ? manager->Language() : static_cast<unsigned char>(lgEnglish));
}

} // namespace

// A kind outside the table gives a null string instead of failing.
QString MFCValueKindName(uint8_t kind) { return kind < mvKindCount ? QString::fromLatin1(kValueKindNames[kind]) : QString(); }

// The comparison is exact, including case; -1 means an unknown name, so the result must be tested
// before it is stored as a kind.
int MFCValueKindFromName(const QString& name)
{
    for (int i = 0; i < mvKindCount; ++i)
        if (name == QLatin1String(kValueKindNames[i]))
            return i;
    return -1;
}

// The set must be valid here, since a reference has to be returned. IconCountOf is the tolerant
// variant for numbers that may lie outside the table.
const TssIconSetInfo& IconSetInfo(int set)
{
    HX_CHECK(set >= 0 && set < ssIconSetCount);
    return kIconSets[set];
}

int IconSetFromName(const QString& name)
{
    for (int i = 0; i < ssIconSetCount; ++i)
        if (name == QLatin1String(kIconSets[i].Name))
            return i;
    return -1;
}

// Answers 0 for a set outside the table, so SelectIcon can pass in a threshold's custom set
// without testing it first.
int IconCountOf(int set) { return set >= 0 && set < ssIconSetCount ? kIconSets[set].IconCount : 0; }

// ---- thresholds ----

TssMFCRuleObject::TssMFCRuleObject(TssMFCRule* rule) : m_rule(rule) {}

TssMFCRuleObject::~TssMFCRuleObject() = default;

// Takes ownership of the formula and releases the previous one. With null the threshold goes back
// to its plain Number.
void TssMFCRuleObject::SetFormula(TssFormula* formula) { m_formula.reset(formula); }

// Meant for a freshly made target, as both Clone methods use it: when the source has no formula,
// the target's formula is not touched.
void TssMFCRuleObject::CopyTo(TssMFCRuleObject& target) const
{
    target.Kind = Kind;
    target.Number = Number;
    if (m_formula) {
        // The formula is copied into the workbook of the target, not of the source, so the
        // target's rule must already belong to a format on a sheet.
        TssWorkbook* workbook = target.Rule()->Format()->Sheet()->Workbook();
        target.m_formula.reset(m_formula->CreateCopy(workbook, nullptr));
    }
}

std::unique_ptr<TssMFCRuleObject> TssMFCRuleObject::Clone(TssMFCRule* rule) const
{
    auto copy = std::make_unique<TssMFCRuleObject>(rule);
    CopyTo(*copy);
    return copy;
}

// Needed besides the base version so that CloneThresholds, which sees only base objects, does not
// lose the comparison mode and the custom icon.
std::unique_ptr<TssMFCRuleObject> TssMFCRuleIconSetObject::Clone(TssMFCRule* rule) const
{
    auto copy = std::make_unique<TssMFCRuleIconSetObject>(rule);
    CopyTo(*copy);
    copy->Gte = Gte;
    copy->CustomIconSet = CustomIconSet;
    copy->CustomIconId = CustomIconId;
    return copy;
}

// Yields the raw number of the threshold, before GetThreshold reads it as a percentage or
// percentile. On failure x is 0 and the result false.
bool TssMFCRuleObject::TryGetNumber(const TssCell& cell, double& x) const
{
    x = 0;
    if (!m_formula) {
        if (!std::isfinite(Number))
            return false;
        x = Number;
        return true;
    }
    // A formula compiled for a cell stands alone; one read with the format is
    // relative to the top-left cell of its ranges, as classic conditions are.
    TssValuePtr result;
    if (m_formula->HasOrigin()) {
        result = TssFormulaEvaluator::EvaluateAtOrigin(*m_formula);
    } else {
        // The offsets say how far the cell lies from the top-left corner of the ranges: with
        // bounds starting in row 4, a cell in row 6 is evaluated 2 rows further down.
        const TssRect& bounds = m_rule->Format()->Ranges().Bounds();
        result = TssFormulaEvaluator::Evaluate(*m_formula, &cell, false, cell.GetRow() - bounds.GetTop(),
                                               cell.GetCol() - bounds.GetLeft());
    }
    // No result, text, an error value or an infinite number all count as failure, so later
    // arithmetic sees finite numbers only.
    if (!result || !result->IsNumber() || !std::isfinite(result->AsNumber()))
        return false;
    x = result->AsNumber();
    return true;
}

// Turns the threshold into a limit on the scale of the cell values. The result tells whether the
// limit is usable; t is 0 when it is not.
bool TssMFCRuleObject::GetThreshold(const TssCell& cell, double& t) const
{
    TssMFC& format = *m_rule->Format();
    format.ComputeStatistics();
    const double lo = format.Minimum(), hi = format.Maximum();
    // These four kinds depend on the statistics alone, so they succeed before any number or
    // formula is looked at. The automatic ones make the span include zero: a minimum of 5 gives 0,
    // a minimum of -3 stays -3.
    switch (Kind) {
    case mvMin: t = lo; return true;
    case mvMax: t = hi; return true;
    case mvAutoMin: t = lo < 0 ? lo : 0; return true;
    case mvAutoMax: t = hi > 0 ? hi : 0; return true;
    default: break;
    }
    double base = 0;
    const bool ok = TryGetNumber(cell, base);
    if (!ok) {
        t = 0;
        return false;
    }
    // With values from 10 to 50, a percent threshold of 25 gives 10 + 25 * 40 / 100 = 20. It is a
    // share of the span, while a percentile depends on how the values are spread; Percentile
    // expects a fraction, hence the division by 100.
    if (Kind == mvPercent)
        t = lo + base * (hi - lo) / 100;
    else if (Kind == mvPercentile)
        t = format.Percentile(base / 100);
    else
        t = base;
    // Finite inputs can still overflow in the percent formula.
    if (!std::isfinite(t)) {
        t = 0;
        return false;
    }
    return true;
}

// For callers that can go on with a replacement value: a failed threshold reads as 0 here. Data
// bars and colour scales use this form; icon sets need the one that reports failure.
double TssMFCRuleObject::GetThreshold(const TssCell& cell) const
{
    double t = 0;
    GetThreshold(cell, t);
    return t;
}

// ---- rules ----

void TssMFCRule::Assign(const TssMFCRule& source)
{
    // The owning format is not copied: a rule stays with the format it was constructed for.
    Priority = source.Priority;
    SetStopIfTrue(source.GetStopIfTrue());
    Extension = source.Extension;
}

// Creates an empty rule of the same kind in the given format, then lets that kind's Assign fill
// it. A new rule kind needs a case here, or copy is still null when Assign is called.
std::unique_ptr<TssMFCRule> TssMFCRule::Clone(TssMFC* format) const
{
    std::unique_ptr<TssMFCRule> copy;
    switch (Kind()) {
    case TssMFCRuleKind::Classic: copy = std::make_unique<TssMFCRuleClassic>(format); break;
    case TssMFCRuleKind::IconSet: copy = std::make_unique<TssMFCRuleIconSet>(format); break;
    case TssMFCRuleKind::DataBar: copy = std::make_unique<TssMFCRuleDataBar>(format); break;
    case TssMFCRuleKind::ColorScale: copy = std::make_unique<TssMFCRuleColorScale>(format); break;
    }
    copy->Assign(*this);
    return copy;
}

TssMFCRuleClassic::TssMFCRuleClassic(TssMFC* format)
    : TssMFCRule(format), m_condition(std::make_unique<TssConditionalFormula>(format->Sheet()->Workbook()))
{
}

void TssMFCRuleClassic::Assign(const TssMFCRule& source)
{
    TssMFCRule::Assign(source);
    // The cast is unchecked, here and in the other Assign methods: the source must be a rule of
    // the same kind, which Clone ensures.
    const auto& s = static_cast<const TssMFCRuleClassic&>(source);
    Style = s.Style;
    m_condition->Assign(*s.m_condition);
}

QString TssMFCRuleClassic::GetDescription() const { return m_condition->GetDescription(); }

void TssMFCRuleClassic::ShiftReferences(int rowCount, const TssRect& area)
{
    const TssSheet* sheet = Format()->Sheet();
    if (m_condition->ReferencesArea(sheet, sheet, area))
        m_condition->ShiftReferences(sheet, sheet, rowCount, area);
}

// Thresholds without a formula hold a plain number and have nothing to move.
void TssMFCRuleWithThresholds::ShiftReferences(int rowCount, const TssRect& area)
{
    const TssSheet* sheet = Format()->Sheet();
    for (auto& t : Thresholds)
        if (TssFormula* f = t->Formula())
            f->ShiftReferences(sheet, sheet, rowCount, area);
}

// The copies are bound to this rule, so their limits come from this rule's format and its
// statistics. The old list goes first, including the two thresholds a data bar is born with; the
// source must therefore be another rule.
void TssMFCRuleWithThresholds::CloneThresholds(const TssMFCRuleWithThresholds& source)
{
    Thresholds.clear();
    for (const auto& t : source.Thresholds)
        Thresholds.push_back(t->Clone(this));
}

void TssMFCRuleIconSet::Assign(const TssMFCRule& source)
{
    TssMFCRule::Assign(source);
    const auto& s = static_cast<const TssMFCRuleIconSet&>(source);
    IconSet = s.IconSet;
    Reverse = s.Reverse;
    ShowValue = s.ShowValue;
    Custom = s.Custom;
    CloneThresholds(s);
}

QString TssMFCRuleIconSet::GetDescription() const { return LangText(u"Jeux d'icones", u"Icon Set"); }

// Thresholds are expected in ascending order, because SelectIcon searches from the last one down.
// The list keeps ownership; the returned pointer lets the caller fill in the remaining fields.
TssMFCRuleIconSetObject* TssMFCRuleIconSet::AddThreshold(uint8_t kind, double number)
{
    auto t = std::make_unique<TssMFCRuleIconSetObject>(this);
    t->Kind = kind;
    t->Number = number;
    Thresholds.push_back(std::move(t));
    return static_cast<TssMFCRuleIconSetObject*>(Thresholds.back().get());
}

// Finds the highest band whose limit x reaches. With limits 0, 33 and 67 tested by >=, x = 50
// fails at 67 and passes at 33, giving band 1. The first limit is never tested: band 0 takes what
// reaches no other.
void TssMFCRuleIconSet::SelectIcon(const TssCell& cell, double x, TssMFCCellResult& result) const
{
    HX_CHECK(!Thresholds.empty());
    result.IconSet = IconSet;
    result.HideValue = !ShowValue;
    int band = 0;
    for (int i = int(Thresholds.size()) - 1; i >= 1; --i) {
        const auto& t = *Threshold(i);
        double limit = 0;
        // An unusable limit ends the search with no icon, but only if x did not already reach a
        // higher band; in that case the broken limit is not evaluated.
        if (!t.GetThreshold(cell, limit) && t.Kind != mvMin && t.Kind != mvMax && t.Kind != mvAutoMin
            && t.Kind != mvAutoMax) {
            result.IconIndex = -1;
            return;
        }
        if (t.Gte ? x >= limit : x > limit) {
            band = i;
            break;
        }
    }
    // With custom icons each band names its own set and picture, so the rule's set and Reverse
    // play no part.
    if (Custom) {
        const auto& t = *Threshold(band);
        result.IconSet = t.CustomIconSet;
        const int count = IconCountOf(t.CustomIconSet);
        // "NoIcons" (-1) and ids outside the set land past the last picture.
        result.IconIndex = t.CustomIconId >= 0 && t.CustomIconId < count ? count - t.CustomIconId - 1 : count;
        return;
    }
    const int count = IconCountOf(IconSet);
    // Pictures are numbered from the top band down: of 3 pictures, band 2 gets index 0 and band 0
    // gets index 2. Reverse uses the band number as it is.
    result.IconIndex = Reverse ? band : count - band - 1;
}

TssMFCRuleDataBar::TssMFCRuleDataBar(TssMFC* format) : TssMFCRuleWithThresholds(format)
{
    // A new bar spans the smallest to the largest number of the format until its thresholds are
    // changed.
    Thresholds.push_back(std::make_unique<TssMFCRuleObject>(this));
    Thresholds.push_back(std::make_unique<TssMFCRuleObject>(this));
    Thresholds[0]->Kind = mvMin;
    Thresholds[1]->Kind = mvMax;
}

void TssMFCRuleDataBar::Assign(const TssMFCRule& source)
{
    TssMFCRule::Assign(source);
    const auto& s = static_cast<const TssMFCRuleDataBar&>(source);
    CloneThresholds(s);
    FillColor = s.FillColor;
    BorderColor = s.BorderColor;
    NegativeFillColor = s.NegativeFillColor;
    NegativeBorderColor = s.NegativeBorderColor;
    AxisColor = s.AxisColor;
    MinLength = s.MinLength;
    MaxLength = s.MaxLength;
    ShowValue = s.ShowValue;
    Border = s.Border;
    Gradient = s.Gradient;
    NegativeBarColorSameAsPositive = s.NegativeBarColorSameAsPositive;
    NegativeBarBorderColorSameAsPositive = s.NegativeBarBorderColorSameAsPositive;
    AxisPosition = s.AxisPosition;
    Direction = s.Direction;
    // A source without an extension id leaves the copy without one; otherwise the copy gets a new
    // id of its own.
    ExtensionId.clear();
    if (!s.ExtensionId.isEmpty()) {
        // The copy's extension block must not be found under the source's id.
        const QUuid id = QUuid::createUuid();
        if (id.isNull())
            throw Exception(QStringLiteral("Databar: cannot create GUID"));
        ExtensionId = id.toString(QUuid::WithBraces).toUpper();
    }
}

QString TssMFCRuleDataBar::GetDescription() const { return LangText(u"Barre de données", u"Data Bar"); }

// Computes where the bar ends and where its axis stands, on the scale of MinLength and MaxLength.
// Without an axis, limits 0 and 200 and lengths 10 and 90 put x = 50 at 50 * 80 / 200 + 10 = 30.
void TssMFCRuleDataBar::ComputeBar(const TssCell& cell, double x, TssMFCDataBarInfo& bar) const
{
    double lo = Low().GetThreshold(cell), hi = High().GetThreshold(cell);
    // Thresholds are independent and may cross. From here on lo <= hi, which the axis test and the
    // divisions rely on.
    if (lo > hi)
        std::swap(lo, hi);
    const bool negative = x < 0;
    bar.BarColor = negative ? NegativeFillColor : FillColor;
    bar.BorderColor = negative ? NegativeBorderColor : BorderColor;
    bar.AxisColor = AxisColor;
    bar.RightToLeft = Direction == mbDirRightToLeft;
    bar.Positive = !negative;
    bar.Border = Border;
    bar.Gradient = Gradient;
    // An automatic axis appears only where zero lies strictly between the limits; the middle
    // setting asks for one whatever the limits are.
    bar.HasAxis = (AxisPosition == mbAxisAutomatic && lo < 0 && hi > 0) || AxisPosition == mbAxisMiddle;
    const double minLen = MinLength, maxLen = MaxLength;
    // A span of zero would divide by zero below, so the bar is drawn at full length with no axis,
    // even if the middle axis was requested.
    if (lo == hi) {
        bar.HasAxis = false;
        bar.AxisPosition = 0;
        bar.EndPosition = maxLen;
        return;
    }
    double end = 0;
    if (!bar.HasAxis) {
        end = (x - lo) * (maxLen - minLen) / (hi - lo) + minLen;
        bar.AxisPosition = 0;
    } else if (AxisPosition == mbAxisMiddle) {
        // Both halves use the larger magnitude as their scale, so equal distances from zero look
        // equal. With limits -20 and 40, m is 40: x = 20 ends at 75 and x = -20 at 25.
        const double m = std::max(std::fabs(lo), std::fabs(hi));
        bar.AxisPosition = 50;
        end = m > 0 ? (x / m + 1) * 50 : 50;
    } else {
        // Automatic with lo < 0 < hi: hi is positive, the divisions are safe.
        const double a = (0 - lo) * (maxLen - minLen) / (hi - lo) + minLen;
        // With limits -50 and 150 and lengths 0 to 100 the axis is at 25. Then x = 75 ends at 25 +
        // 75 * 75 / 150 = 62.5, and x = -50 ends at 0, left of the axis.
        bar.AxisPosition = a;
        end = a + x * (maxLen - a) / hi;
    }
    // Extreme values can overflow the formulas; the sign of x then picks the end of the bar.
    if (!std::isfinite(end))
        end = x < 0 ? minLen : maxLen;
    // Values beyond the thresholds stop at the length limits. The limits are ordered first because
    // std::clamp is undefined when the lower bound exceeds the upper.
    bar.EndPosition = std::clamp(end, std::min(minLen, maxLen), std::max(minLen, maxLen));
}

void TssMFCRuleColorScale::Assign(const TssMFCRule& source)
{
    TssMFCRule::Assign(source);
    const auto& s = static_cast<const TssMFCRuleColorScale&>(source);
    CloneThresholds(s);
    Colors = s.Colors;
}

QString TssMFCRuleColorScale::GetDescription() const
{
    if (Thresholds.size() == 2)
        return LangText(u"Echelle à deux couleurs", u"2-Color Scale");
    if (Thresholds.size() == 3)
        return LangText(u"Echelle à trois couleurs", u"3-Color Scale");
    return QStringLiteral("Unknown color scale count");
}

// Thresholds and colours are parallel lists and must grow together; ComputeColor checks that their
// sizes match.
void TssMFCRuleColorScale::AddThreshold(uint8_t kind, double number, TssColor color)
{
    auto t = std::make_unique<TssMFCRuleObject>(this);
    t->Kind = kind;
    t->Number = number;
    Thresholds.push_back(std::move(t));
    Colors.push_back(color);
}

namespace {

// Mixes the three 8-bit channels separately: a channel going from 200 to 100 at t = 0.25 becomes
// 175. Fractions are cut off, and the bits above the three channels come out as 0.
TssColor Blend(TssColor a, TssColor b, double t)
{
    TssColor out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= TssColor(std::clamp(int(ca + t * (cb - ca)), 0, 255)) << shift;
    }
    return out;
}

} // namespace

TssColor TssMFCRuleColorScale::ComputeColor(const TssCell& cell, double x) const
{
    HX_CHECK(!Colors.empty() && Colors.size() == Thresholds.size());
    double lo = Thresholds.front()->GetThreshold(cell), hi = Thresholds.back()->GetThreshold(cell);
    TssColor cLo = Colors.front(), cHi = Colors.back();
    // All values equal, or two thresholds that meet: there is no span to divide by, so the last
    // colour applies.
    if (lo == hi)
        return cHi;
    // The middle threshold picks which half of the scale applies. With 0, 50 and 100, x = 75 is
    // blended between the second and third colour at t = 0.5; x = 50 stays in the lower half and
    // gets the second colour exactly.
    if (Thresholds.size() == 3) {
        const double m = Thresholds[1]->GetThreshold(cell);
        if (x > m) {
            lo = m;
            cLo = Colors[1];
        } else {
            hi = m;
            cHi = Colors[1];
        }
        // Narrowing can make the ends meet (thresholds 0, 0, 100 with x <= 0).
        if (lo == hi)
            return cHi;
    }
    // Taking the smaller and larger end keeps the divisor positive. Values outside the span are
    // clamped to an end colour, and a quotient that is not a number counts as 0.
    const double small = std::min(lo, hi), large = std::max(lo, hi);
    const double t = std::clamp((x - small) / (large - small), 0.0, 1.0);
    return Blend(cLo, cHi, std::isfinite(t) ? t : 0.0);
}

// ---- format ----

TssMFC::TssMFC(TssSheet* sheet) : m_sheet(sheet) { HX_CHECK(sheet != nullptr); }

TssMFC::~TssMFC() = default;

TssMFCTable& TssMFC::Table() const { return m_sheet->MFCTable(); }

// Copies ranges and rules but stays on its own sheet, so cloned formulas land in this sheet's
// workbook. The source must be a different format, since the lists are emptied before they are
// read. The cell lists of the table are not updated here.
void TssMFC::Assign(const TssMFC& source)
{
    m_rules.clear();
    m_ranges.Clear();
    m_numbers.clear();
    m_statsValid = false;
    for (int i = 0; i < source.m_ranges.Count(); ++i)
        m_ranges.Add(source.m_ranges.GetItem(i));
    for (const auto& rule : source.m_rules)
        m_rules.push_back(rule->Clone(this));
}

// The format keeps ownership of the rule.
TssMFCRule* TssMFC::GetRule(int index) const
{
    if (index < 0 || index >= RuleCount())
        throw Exception(QStringLiteral("TssMFC.GetRule, index out of bounds: %1").arg(index));
    return m_rules[size_t(index)].get();
}

// Collects the numbers under the ranges with their minimum and maximum, once until the statistics
// are reset. Thresholds call it for each cell they are asked about, so the early return matters.
void TssMFC::ComputeStatistics()
{
    if (m_statsValid)
        return;
    // Start values outside any expected number, so that the first one found replaces both; if they
    // survive, no number was found.
    m_min = 1e300;
    m_max = -1e300;
    m_numbers.clear();
    m_numbersSorted = false;
    // Classic rules use no statistics, so a format with nothing else skips the walk over the
    // sheet's values.
    const bool needed = std::any_of(m_rules.begin(), m_rules.end(), [](const auto& r) {
        return r->Kind() != TssMFCRuleKind::Classic;
    });
    if (needed && m_ranges.Count() > 0) {
        // Walk the stored values, not the cells: a whole-column range would
        // otherwise mean a million look-ups for a handful of numbers. Each
        // cell counts once per range covering it, as a per-cell walk would.
        TssValueStorage& values = m_sheet->Cells().Values();
        values.BeginIterate();
        try {
            TssPoint p;
            TssValue* v = nullptr;
            const TssRect& bounds = m_ranges.Bounds();
            while (values.HasNext(p, v)) {
                // The bounding rectangle discards far-away values cheaply, before the ranges are
                // tried one by one.
                if (!v || !v->IsNumber() || !bounds.Contains(p))
                    continue;
                for (int i = 0; i < m_ranges.Count(); ++i)
                    if (m_ranges.GetItem(i).Contains(p)) {
                        const double x = v->AsNumber();
                        m_numbers.push_back(x);
                        m_min = std::min(m_min, x);
                        m_max = std::max(m_max, x);
                    }
            }
        } catch (...) {
            // The iteration must be closed on the storage also when an exception leaves the loop.
            values.EndIterate();
            throw;
        }
        values.EndIterate();
    }
    // Without numbers both ends become 0, so the thresholds never see the start values.
    if (std::fabs(m_min) == 1e300 || std::fabs(m_max) == 1e300)
        m_min = m_max = 0;
    // Set last: if the walk throws, the next call starts afresh instead of using half a result.
    m_statsValid = true;
}

// Interpolates between neighbours; the list must be in ascending order. For 10, 20, 30, 40 and p =
// 0.5 the 1-based position r is 2.5, so the result lies halfway between the second and third
// value: 25.
double TssMFC::PercentileOf(std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const double n = double(sorted.size());
    const double r = (n - 1) * p + 1;
    const double k = std::floor(r);
    const double f = r - k;
    // Written as a negation so that a p that is not a number also ends here, instead of reaching
    // the conversion to an index.
    if (!(k > 0))
        return sorted.front();
    // Covers p >= 1 and guarantees that the element at i + 1 exists below.
    if (k >= n)
        return sorted.back();
    const size_t i = size_t(k) - 1;
    return sorted[i] + f * (sorted[i + 1] - sorted[i]);
}

double TssMFC::Percentile(double p)
{
    ComputeStatistics();
    // Sorting waits until a percentile is really needed and is then done once; ComputeStatistics
    // clears the flag whenever it gathers new numbers.
    if (!m_numbersSorted) {
        std::sort(m_numbers.begin(), m_numbers.end());
        m_numbersSorted = true;
    }
    return PercentileOf(m_numbers, p);
}

// Ranges appear in their stored order and a single cell without a colon, as in A1:B3;D5 with a
// semicolon as separator.
QString TssMFC::GetRangesText(QChar separator, bool absolute) const
{
    QString text;
    for (int i = 0; i < m_ranges.Count(); ++i) {
        const TssRect& r = m_ranges.GetItem(i);
        if (i > 0)
            text += separator;
        text += CellRefToStr(r.GetLeft(), r.GetTop(), absolute, absolute);
        if (!r.IsSingleCell())
            text += QLatin1Char(':') + CellRefToStr(r.GetRight(), r.GetBottom(), absolute, absolute);
    }
    return text;
}

bool TssMFC::HasExtRules() const
{
    return std::any_of(m_rules.begin(), m_rules.end(), [](const auto& r) { return r->Extension; });
}

bool TssMFC::HasDataBar() const
{
    return std::any_of(m_rules.begin(), m_rules.end(),
                       [](const auto& r) { return r->Kind() == TssMFCRuleKind::DataBar; });
}

void TssMFC::ExpandToMergedCells()
{
    const TssMergedCellsStorage& merged = m_sheet->Cells().MergedCells();
    m_ranges.BeginUpdate();
    for (int i = 0; i < m_ranges.Count(); ++i)
        m_ranges.SetItem(i, merged.ExpandRange(m_ranges.GetItem(i)));
    m_ranges.EndUpdate();
}

// Adapts the ranges to a row change at the band, then the formulas of the rules. A negative count
// deletes rows from the band's top, a positive one inserts them, and keepBelow repeats the block
// above without moving anything down. Cell lists are not touched; RebuildRuleStorage brings them
// up to date.
void TssMFC::ShiftRows(const TssRect& band, int count, bool keepBelow)
{
    if (count == 0)
        return;
    const int first = band.GetTop();
    const int h = band.RowCount();
    // Only ranges lying wholly within the band's columns follow; one that sticks out at either
    // side stays as it is.
    auto inColumns = [&](const TssRect& r) { return r.GetLeft() >= band.GetLeft() && r.GetRight() <= band.GetRight(); };
    m_ranges.BeginUpdate();
    if (count < 0) {
        // Rows first..first + n - 1 go: a row below them moves up by n, a
        // row among them leaves the range.
        const int n = -count;
        const int removedBottom = first + n - 1;
        // Runs backwards because deleting a range moves the later ones down by an index.
        for (int i = m_ranges.Count() - 1; i >= 0; --i) {
            TssRect r = m_ranges.GetItem(i);
            if (!inColumns(r) || r.GetBottom() < first)
                continue;
            // Removing rows 10 to 12 turns a range 8-15 into 8-12 and 11-20 into 10-17. A range
            // 11-12 comes out as 10-9, empty, and is deleted.
            const int top = r.GetTop() < first ? r.GetTop() : (r.GetTop() > removedBottom ? r.GetTop() - n : first);
            const int bottom = r.GetBottom() > removedBottom ? r.GetBottom() - n : first - 1;
            if (top > bottom) {
                m_ranges.Delete(i);
                continue;
            }
            r.SetTop(top);
            r.SetBottom(bottom);
            m_ranges.SetItem(i, r);
        }
    } else if (keepBelow) {
        // No row comes in: the block just above the band is repeated count / h
        // times below itself. A range over the block's whole rows that ends
        // with it grows over the copies; a range over part of its rows gets
        // one range a copy; any other range, one that already reaches past
        // the block among them, stays as it is.
        const int blockTop = first - h, blockBottom = first - 1;
        // With a band starting at row 10, h = 3 and count = 6, the block is rows 7-9 and gets 2
        // copies: a range 7-9 grows to 7-15, and a range on row 8 alone gains copies on rows 11
        // and 14.
        const int copies = count / h;
        for (int i = 0; i < m_ranges.Count(); ++i) {
            TssRect r = m_ranges.GetItem(i);
            if (!inColumns(r))
                continue;
            if (r.GetBottom() == blockBottom && r.GetTop() <= blockTop) {
                r.SetBottom(std::min(ssMaxRow, r.GetBottom() + count));
                m_ranges.SetItem(i, r);
                continue;
            }
            if (r.GetTop() < blockTop || r.GetBottom() > blockBottom)
                continue;
            int added = 0;
            // Stops before a copy would pass the last row; added counts the copies really made, so
            // the step below lands on the next original range.
            for (int j = 1; j <= copies && r.GetBottom() + j * h <= ssMaxRow; ++j, ++added) {
                TssRect copy = r;
                copy.Offset(0, j * h);
                m_ranges.Insert(i + j, copy);
            }
            i += added;
        }
    } else if (h == 1) {
        // With a single-row band a range ending directly above it grows too. Inserting 2 rows at
        // row 10 turns 5-9 into 5-11 and 10-12 into 12-14, while 5-8 is left alone.
        for (int i = 0; i < m_ranges.Count(); ++i) {
            TssRect r = m_ranges.GetItem(i);
            if (!inColumns(r) || r.GetBottom() < first - 1)
                continue;
            if (r.GetTop() < first) {
                r.SetBottom(std::min(ssMaxRow, r.GetBottom() + count));
            } else {
                r.SetTop(std::min(ssMaxRow, r.GetTop() + count));
                r.SetBottom(std::min(ssMaxRow, r.GetBottom() + count));
            }
            m_ranges.SetItem(i, r);
        }
    } else {
        bool marked = false;
        for (int i = 0; i < m_ranges.Count(); ++i) {
            TssRect r = m_ranges.GetItem(i);
            // Skips ranges that end above the block of h rows preceding the band; those reaching
            // into it may have to grow or be copied.
            if (!inColumns(r) || r.GetBottom() + h < first)
                continue;
            if (r.GetTop() < first) {
                // A range at least as tall as the block grows over the new rows. A shorter one
                // covers only part of a repeated item, so growing it would format rows that it
                // should skip; it is copied in the second pass.
                if (r.RowCount() >= h)
                    r.SetBottom(std::min(ssMaxRow, r.GetBottom() + count));
                else
                    marked = true;
            } else {
                r.SetTop(std::min(ssMaxRow, r.GetTop() + count));
                r.SetBottom(std::min(ssMaxRow, r.GetBottom() + count));
            }
            m_ranges.SetItem(i, r);
        }
        // Runs after the first pass, when the ranges at or below the band have already moved down;
        // the copies placed in the band must not be moved along with them.
        if (marked) {
            // The block just above the band is repeated into it: ranges
            // wholly inside the block follow each copy.
            const int blockTop = first - h, blockBottom = first - 1;
            const int copies = count / h;
            for (int i = 0; i < m_ranges.Count(); ++i) {
                const TssRect r = m_ranges.GetItem(i);
                if (!inColumns(r) || r.GetTop() < blockTop || r.GetBottom() > blockBottom)
                    continue;
                for (int j = 1; j <= copies; ++j) {
                    TssRect copy = r;
                    if (copy.GetBottom() + j * h > ssMaxRow)
                        break;
                    copy.Offset(0, j * h);
                    m_ranges.Insert(i + j, copy);
                }
                i += copies;
            }
        }
    }
    m_ranges.EndUpdate();
    // With keepBelow no rows moved, so the references in the formulas stay valid as they are.
    if (!keepBelow)
        for (auto& rule : m_rules)
            rule->ShiftReferences(count, band);
}

// Corrects the ranges after count further copies of the block were inserted behind the first
// `after` ones. Ranges that cover part of the block's rows must appear once per copy instead of
// stretching over all of them.
void TssMFC::FollowRepeatedBlock(const TssRect& block, int after, int count)
{
    const int h = block.RowCount();
    // Computed in 64 bits, since a repeat count times the block height can exceed an int.
    const int64_t insertTop = int64_t(block.GetTop()) + int64_t(after) * h;
    const int64_t added = int64_t(count) * h;
    if (count <= 0 || insertTop > ssMaxRow)
        return;
    const int grownBottom = int(std::min<int64_t>(ssMaxRow, insertTop - 1 + added));
    auto inColumns = [&](const TssRect& r) {
        return r.GetLeft() >= block.GetLeft() && r.GetRight() <= block.GetRight();
    };
    m_ranges.BeginUpdate();
    for (int i = 0; i < m_ranges.Count(); ++i) {
        TssRect r = m_ranges.GetItem(i);
        if (!inColumns(r))
            continue;
        // Grown by the insertion under it, though it took part of an item's rows only.
        if (r.GetTop() < insertTop && r.GetBottom() == grownBottom && r.RowCount() - added < h) {
            r.SetBottom(int(insertTop - 1));
            m_ranges.SetItem(i, r);
        }
        // Only ranges inside the block and shorter than it are copied; one of full height gets no
        // copies.
        if (r.GetTop() < block.GetTop() || r.GetBottom() > block.GetBottom() || r.RowCount() >= h)
            continue;
        int copies = 0;
        // Items count from 1, the block itself being the first, so item k lies k - 1 heights down.
        // In the example above, 6-7 is copied to 9-10 and 12-13.
        for (int k = after + 1; k <= after + count; ++k) {
            const int64_t offset = int64_t(k - 1) * h;
            if (r.GetBottom() + offset > ssMaxRow)
                break;
            TssRect copy = r;
            copy.Offset(0, int(offset));
            m_ranges.Insert(i + 1 + copies++, copy);
        }
        // Skips the copies just inserted, which follow their original directly.
        i += copies;
    }
    m_ranges.EndUpdate();
}

TssOldMFCItem::TssOldMFCItem(TssWorkbook* workbook) : Condition(std::make_unique<TssConditionalFormula>(workbook)) {}

// ---- table ----

void SortRulesByPriority(TssMFCRuleList& rules)
{
    // The lowest number comes first. Rules with equal numbers have no guaranteed order, as
    // std::sort is not stable.
    std::sort(rules.begin(), rules.end(), [](const TssMFCRule* a, const TssMFCRule* b) {
        return a->Priority < b->Priority;
    });
}

TssMFCTable::TssMFCTable(TssSheet* sheet) : m_sheet(sheet) { HX_CHECK(sheet != nullptr); }

TssMFCTable::~TssMFCTable()
{
    // The cell lists point at rules owned by the formats, so they go before the members are
    // destroyed. The sheet's cells must still exist at this point.
    m_sheet->Cells().MFCRules().Clear();
}

// Takes ownership, but the cells do not know the format's rules until RebuildRuleStorage runs. The
// returned pointer stays valid when more formats are added.
TssMFC* TssMFCTable::Add(std::unique_ptr<TssMFC> format)
{
    m_formats.push_back(std::move(format));
    return m_formats.back().get();
}

TssMFC* TssMFCTable::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(ClassName() + QStringLiteral(".GetItem, index out of bounds: %1").arg(index));
    return m_formats[size_t(index)].get();
}

void TssMFCTable::Clear()
{
    // Order matters: the cell lists and the large ranges point into the formats, so they are
    // emptied first.
    m_sheet->Cells().MFCRules().Clear();
    m_large.clear();
    m_formats.clear();
}

// The source must be another table, as this one is cleared first. The copies belong to this
// table's sheet, and the rebuild at the end makes them visible to its cells.
void TssMFCTable::Assign(const TssMFCTable& source)
{
    Clear();
    for (const auto& f : source.m_formats) {
        auto copy = std::make_unique<TssMFC>(m_sheet);
        copy->Assign(*f);
        m_formats.push_back(std::move(copy));
    }
    RebuildRuleStorage();
}

// Needed when values or ranges change; the numbers are gathered again at the next threshold
// request.
void TssMFCTable::ResetStatistics()
{
    for (auto& f : m_formats)
        f->ResetStatistics();
}

// Derives the per-cell rule lists anew from the formats. It must run after changes to ranges,
// rules or priorities, since RulesAt reads only what is stored here.
void TssMFCTable::RebuildRuleStorage()
{
    TssMFCRulesStorage& store = m_sheet->Cells().MFCRules();
    store.Clear();
    m_large.clear();
    ResetStatistics();
    for (const auto& f : m_formats) {
        if (f->RuleCount() == 0)
            continue;
        for (int i = 0; i < f->Ranges().Count(); ++i) {
            const TssRect& r = f->Ranges().GetItem(i);
            if (r.IsEmpty())
                continue;
            // A list per cell would be too costly for such a range, so it is remembered once with
            // its format and RulesAt adds its rules on request.
            if (r.CellCount() > ssLargeRangeCells) {
                m_large.push_back({r, f.get()});
                continue;
            }
            for (int col = r.GetLeft(); col <= r.GetRight(); ++col)
                for (int row = r.GetTop(); row <= r.GetBottom(); ++row) {
                    // In a merged area only the anchor cell carries rules. A range of one cell
                    // skips this test and always gets its rules.
                    if (!r.IsSingleCell() && !TssCell(m_sheet, col, row).IsMergeAnchorOrSingle())
                        continue;
                    TssMFCRuleList* list = store.GetMFCRules(col, row);
                    if (!list) {
                        list = new TssMFCRuleList;
                        list->reserve(size_t(f->RuleCount()));
                        store.SetMFCRules(col, row, list);
                    }
                    for (int k = 0; k < f->RuleCount(); ++k)
                        list->push_back(f->GetRule(k));
                }
        }
    }
    // Sorting waits until all formats have contributed, because several of them may add rules to
    // the same cell.
    store.BeginIterate();
    TssPoint p;
    TssMFCRuleList* list = nullptr;
    while (store.HasNext(p, list))
        SortRulesByPriority(*list);
    store.EndIterate();
}

// Returns the cell's rules in priority order, or null if there are none. The result is either the
// stored list or the caller's scratch, so it must not be used after the storage is rebuilt or
// scratch is reused.
const TssMFCRuleList* TssMFCTable::RulesAt(int col, int row, TssMFCRuleList& scratch) const
{
    const TssMFCRuleList* stored = m_sheet->Cells().MFCRules().GetMFCRules(col, row);
    if (m_large.empty())
        return stored && !stored->empty() ? stored : nullptr;
    bool any = false;
    for (const TLargeRange& large : m_large) {
        if (!large.Range.Contains(col, row))
            continue;
        // The stored rules are copied at the first large range that contains the cell; additions
        // then go to the copy, and the stored list stays unchanged.
        if (!any) {
            scratch.clear();
            if (stored)
                scratch = *stored;
            any = true;
        }
        // Same rule as in the rebuild: cells hidden under a merged area take nothing from a large
        // range.
        if (!TssCell(m_sheet, col, row).IsMergeAnchorOrSingle())
            continue;
        for (int k = 0; k < large.Format->RuleCount(); ++k)
            scratch.push_back(large.Format->GetRule(k));
    }
    if (!any)
        return stored && !stored->empty() ? stored : nullptr;
    // The stored part was sorted by itself, but the rules of the large ranges were appended behind
    // it and must be merged by priority.
    SortRulesByPriority(scratch);
    return scratch.empty() ? nullptr : &scratch;
}

void TssMFCTable::ExpandToMergedCells()
{
    for (auto& f : m_formats)
        f->ExpandToMergedCells();
}

// Changes the ranges and formulas only. The cell lists stay as they were until the table is
// rebuilt, as RowsShifted does.
void TssMFCTable::ShiftRows(const TssRect& band, int count, bool keepBelow)
{
    if (count == 0)
        return;
    for (auto& f : m_formats)
        f->ShiftRows(band, count, keepBelow);
}

void TssMFCTable::FollowRepeatedBlock(const TssRect& block, int after, int count)
{
    for (auto& f : m_formats)
        f->FollowRepeatedBlock(block, after, count);
}

void TssMFCTable::ShiftRows(TssSheet& changedSheet, const TssRect& band, int delta)
{
    // Formats react only to row changes on their own sheet. Such a change really moves rows, hence
    // keepBelow is false.
    if (&changedSheet == m_sheet)
        ShiftRows(band, delta, false);
}

// The cells' rule lists moved with the cells, but an insertion may have
// grown a range over rows that had none.
void TssMFCTable::RowsShifted(TssSheet& changedSheet)
{
    if (&changedSheet == m_sheet)
        RebuildRuleStorage();
}

// Wraps a cell's old-style conditions in a format of their own that covers just this cell, keeping
// their order. Conditions are copied, so legacy stays intact. As with Add, the cell lists need a
// rebuild afterwards.
void TssMFCTable::AddFromOldMFC(const TssCell& cell, const TssOldMFC& legacy)
{
    auto format = std::make_unique<TssMFC>(cell.GetSheet());
    format->Ranges().Add(TssRect{cell.GetPoint(), cell.GetPoint()});
    for (const auto& item : legacy.Items) {
        auto* rule = format->AddRule<TssMFCRuleClassic>();
        rule->SetStopIfTrue(item->StopIfTrue);
        // A negative priority marks the rule as not yet numbered; AssignPriorities looks for it.
        rule->Priority = -1;
        rule->Style = item->Style;
        rule->Condition().Assign(*item->Condition);
    }
    Add(std::move(format));
}

// Numbers the converted rules from 1 in table order: two cells with 2 and 1 rules get 1, 2 and 3.
// Numbered rules are no longer negative, so a second call leaves them alone.
void TssMFCTable::AssignPriorities()
{
    int32_t counter = 1;
    for (auto& f : m_formats) {
        // Formats made by AddFromOldMFC have exactly one range of one cell; other shapes keep
        // their priorities.
        if (f->Ranges().Count() != 1 || !f->Ranges().GetItem(0).IsSingleCell())
            continue;
        // A single rule of another kind, or one that already has a priority, excludes the whole
        // format, so numbering is never mixed within it.
        bool legacy = f->RuleCount() > 0;
        for (int k = 0; k < f->RuleCount() && legacy; ++k)
            legacy = f->GetRule(k)->Kind() == TssMFCRuleKind::Classic && f->GetRule(k)->Priority < 0;
        if (!legacy)
            continue;
        for (int k = 0; k < f->RuleCount(); ++k)
            f->GetRule(k)->Priority = counter++;
    }
}

// The match is exact, including case; ids made by Assign are in upper case with braces. The first
// match in table order wins, and null means none was found.
TssMFCRuleDataBar* TssMFCTable::FindDataBarById(const QString& id) const
{
    for (const auto& f : m_formats)
        for (int k = 0; k < f->RuleCount(); ++k) {
            TssMFCRule* r = f->GetRule(k);
            if (r->Kind() == TssMFCRuleKind::DataBar && static_cast<TssMFCRuleDataBar*>(r)->ExtensionId == id)
                return static_cast<TssMFCRuleDataBar*>(r);
        }
    return nullptr;
}

/*
 * Turns data extremes and axis settings into a minimum, a maximum and a unit, and maps values on
 * that range to pixels. Extremes widened through Include can feed AutoScale for value axes or
 * CategoryAxisRange for category axes; TssAxisStepper then walks the values to draw and
 * TssAxisPixelMap places them. Unusable input is filtered by negated comparisons, finiteness
 * checks and clamps. SetPixelRange has to run before the other pixel map methods, since their
 * results rest on the scale it stores.
 */
#include "spreadsheet/charts/ssChartAxisScale.h"

#include "common/lang/EngineText.h"
#include "spreadsheet/drawingml/ChartNumeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace {

// Magnitudes below this are read as 0: spans built from them would give pixel
// scales beyond the double range.
constexpr double kTinyMagnitude = 1e-280;
// Far beyond any drawing surface, well inside int and QPainter's coordinates.
constexpr double kPixelLimit = 1e9;
// Each pass at least doubles the unit, so this covers the whole double range.
constexpr int kUnitPasses = 2100;
constexpr double kHeadroom = 20.0 / 21.0;

double Settled(double value)
{
    return std::fabs(value) < kTinyMagnitude ? 0.0 : value;
}

// Rounds value down (or up) to a multiple of unit when that multiple is exactly
// representable; a unit too fine for the value leaves the value as it is.
bool SnapToUnit(double value, double unit, bool up, double& result)
{
    const double quotient = value / unit;
    // From this size on a quotient has no fractional part left, so rounding could not move it.
    // Returning false leaves result untouched, and AutoScale then keeps the bound it had already
    // put there.
    if (!std::isfinite(quotient) || std::fabs(quotient) >= 9007199254740992.0)
        return false;
    const double snapped = (up ? std::ceil(quotient) : std::floor(quotient)) * unit;
    if (!std::isfinite(snapped))
        return false;
    result = snapped;
    return true;
}

struct TUnitStep {
    int Mantissa = 1;  // 1, 2 or 5
    double Power = 1;

    double Value() const { return Mantissa * Power; }
    void Next()
    {
        if (Mantissa == 1) {
            Mantissa = 2;
        } else if (Mantissa == 2) {
            Mantissa = 5;
        } else {
            Mantissa = 1;
            Power *= 10;
        }
    }
};

// Takes a tenth of the span and rounds it up to 1, 2 or 5 times a power of ten. A span of 35 gives
// r = 3.5 and a unit of 5; a span of 70 gives m = 7, which is past 5 and becomes 1 times 10. An
// empty or overflowing span yields 1.
TUnitStep AutomaticUnit(double low, double high)
{
    TUnitStep step;
    const double r = (high - low) / 10;
    if (!(r > 0) || !std::isfinite(r))
        return step;
    step.Power = std::pow(10.0, std::floor(std::log10(r)));
    if (!(step.Power > 0) || !std::isfinite(step.Power)) {
        step.Power = 1;
        return step;
    }
    const double m = r / step.Power;
    if (m <= 1) {
        step.Mantissa = 1;
    } else if (m <= 2) {
        step.Mantissa = 2;
    } else if (m <= 5) {
        step.Mantissa = 5;
    } else {
        step.Mantissa = 1;
        step.Power *= 10;
    }
    return step;
}

}  // namespace

bool ChartSame(double a, double b)
{
    // The tolerance grows with the smaller magnitude, about 1e-12 at 1000, but stays at 1e-15
    // below 1, so 1e-16 and 3e-16 count as equal. NaN equals nothing.
    return std::fabs(a - b) <= std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-15, 1e-15);
}

bool ChartIsZero(double a)
{
    return std::fabs(a) <= 1e-15;
}

bool ChartValueUnset(double value)
{
    return !(std::fabs(value) < kChartRangeSentinel);
}

void TssAxisRange::Include(double value)
{
    if (ChartValueUnset(value))
        return;
    value = Settled(value);
    Minimum = std::min(Minimum, value);
    Maximum = std::max(Maximum, value);
}

TssAxisRange AutoScale(const TssAutoScaleInput& input)
{
    bool autoMin = !input.MinimumSet || ChartValueUnset(input.Minimum);
    bool autoMax = !input.MaximumSet || ChartValueUnset(input.Maximum);
    double lo = autoMin ? input.DataMinimum : input.Minimum;
    double hi = autoMax ? input.DataMaximum : input.Maximum;
    const bool loUnset = ChartValueUnset(lo);
    const bool hiUnset = ChartValueUnset(hi);
    if (loUnset && hiUnset) {
        lo = hi = 0;
    } else if (loUnset) {
        lo = hi;
    } else if (hiUnset) {
        hi = lo;
    }
    lo = Settled(lo);
    hi = Settled(hi);
    // A bound set on the wrong side of the other: two set bounds are taken in
    // order, one set bound above (or below) all the data stands alone.
    if (lo > hi) {
        if (!autoMin && !autoMax)
            std::swap(lo, hi);
        else if (!autoMin)
            hi = lo;
        else
            lo = hi;
    }

    // Ranges below zero are negated and solved as positive ones, so the rules that follow handle
    // one side. The automatic flags swap along with the bounds: -100 to -20 is solved as 20 to
    // 100, and a result of 0 to 120 is returned as -120 to 0.
    const bool mirrored = lo < 0 && hi <= 0;
    if (mirrored) {
        std::tie(lo, hi) = std::pair(-hi, -lo);
        std::swap(autoMin, autoMax);
    }

    double low = lo;
    double high = hi;
    // An automatic minimum drops to zero unless the data is bunched far from it. Data from 50 to
    // 100 has a ratio of 0.5 and starts at 0; 90 to 100 has 0.9, and category values then start
    // half the spread lower, at 85.
    if (autoMin && lo > 0) {
        if (ChartSame(lo, hi) || lo / hi < 5.0 / 6.0)
            low = 0;
        else if (input.CategoryValues && !input.Radar)
            low = lo - (hi - lo) / 2;
    }
    // Equal ends leave no span to divide. The upper end moves unless it alone is fixed: two fixed
    // bounds of 5 become 5 and 10, and data of zeros becomes 0 to 2.
    if (ChartSame(low, high)) {
        if (autoMax || !autoMin)
            high = ChartIsZero(high) ? 2 : 2 * high;
        else
            low = ChartIsZero(low) ? -0.5 : low / 2;
    }
    if (!(low < high))
        high = low + 1;

    const bool autoUnit = !(input.MajorUnit > 0) || ChartValueUnset(input.MajorUnit);
    TUnitStep step = AutomaticUnit(low, high);
    double unit = autoUnit ? step.Value() : input.MajorUnit;

    TssAxisRange range;
    // Each pass snaps the same low and high afresh, so padding from a finer unit does not pile up.
    // For data from 0 to 100, unit 10 gives a maximum of 100, headroom lifts it to 110, and 11
    // steps are too many; unit 20 gives 120 and 6 steps, which ends the loop. A fixed major unit
    // gets one pass.
    for (int pass = 0;; ++pass) {
        double minimum = low;
        if (autoMin && SnapToUnit(low, unit, false, minimum)) {
            // Multiplying the rounded quotient back can land above low, which would cut off data,
            // so the bound goes one unit further down.
            if (minimum > low && !ChartSame(minimum, low))
                minimum -= unit;
            // Adds a unit when the data would come within 1/21 of the span to the bound. A bound
            // at zero is exempt, so the baseline stays there.
            if (!input.Radar && !ChartIsZero(minimum) && high - minimum > 0 &&
                (high - lo) / (high - minimum) > kHeadroom)
                minimum -= unit;
        }
        double maximum = high;
        if (autoMax && SnapToUnit(high, unit, true, maximum)) {
            if (maximum < high && !ChartSame(maximum, high))
                maximum += unit;
            if (!input.Radar && !ChartIsZero(maximum) && maximum - minimum > 0 &&
                (hi - minimum) / (maximum - minimum) > kHeadroom)
                maximum += unit;
        }
        range.Minimum = mirrored ? -maximum : minimum;
        range.Maximum = mirrored ? -minimum : maximum;
        range.Unit = unit;
        if (!autoUnit || pass >= kUnitPasses || !(std::floor((maximum - minimum) / unit) > 10))
            break;
        step.Next();
        unit = step.Value();
        // range already holds the last pass with a finite unit, so leaving here still returns
        // usable numbers.
        if (!std::isfinite(unit))
            break;
    }
    return range;
}

TssAxisRange CategoryAxisRange(TssAxisRange counted, bool radar, bool crossesMidCat)
{
    TssAxisRange range = counted;
    range.Minimum = ChartValueUnset(range.Minimum) ? 0.0 : std::min(range.Minimum, 0.0);
    if (ChartValueUnset(range.Maximum))
        range.Maximum = range.Minimum;
    if (!(range.Minimum < range.Maximum))
        range.Maximum = range.Minimum + 2;
    range.Unit = 1;
    // A single category keeps its span of 1, as taking one off would leave 0 to 0. Five categories
    // become 0 to 4.
    if (!radar && crossesMidCat && !ChartSame(range.Maximum, range.Minimum + 1))
        range.Maximum -= 1;
    return range;
}

double AxisCrossValue(TssAxisCrosses crosses, double crossesAt, bool valueCrossingCategory,
                      const TssAxisRange* crossing)
{
    if (!crossing)
        return 0;
    const double low = std::min(crossing->Minimum, crossing->Maximum);
    const double high = std::max(crossing->Minimum, crossing->Maximum);
    switch (crosses) {
    case TssAxisCrosses::Max:
        return crossing->Maximum;
    case TssAxisCrosses::Min:
        return crossing->Minimum;
    case TssAxisCrosses::At: {
        if (!std::isfinite(crossesAt))
            return low;
        // Categories are counted from 1 but placed from 0, so a crossing at 3 lies at 2.
        const double at = valueCrossingCategory ? crossesAt - 1 : crossesAt;
        return std::clamp(at, low, high);
    }
    case TssAxisCrosses::AutoZero:
        break;
    }
    if (crossing->Minimum > 0)
        return crossing->Minimum;
    if (crossing->Maximum < 0)
        return crossing->Maximum;
    return 0;
}

std::int64_t AxisStepCount(double minimum, double maximum, double unit, std::int64_t limit)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(unit > 0) || !std::isfinite(unit) ||
        maximum < minimum)
        return 0;
    const double steps = (maximum - minimum) / unit;
    if (!std::isfinite(steps) || steps >= double(limit))
        return limit;
    // The small addition makes up for division error: 0.3 / 0.1 comes out just under 3 and would
    // otherwise floor to 2.
    return std::int64_t(std::floor(steps + 1e-9));
}

namespace {
const TLanguageStrings kTooManyAxisSteps{u"Trop de graduations sur l'axe (plus de %d)",
                                         u"Too many axis steps (more than %d)"};
} // namespace

QString TooManyAxisStepsText(std::int64_t most)
{
    return EngineTextFmt(kTooManyAxisSteps, most);
}

TssAxisStepper::TssAxisStepper(double start, double maximum, double unit, double automaticUnit)
    : m_next(start), m_maximum(maximum), m_unit(unit)
{
    if (!std::isfinite(m_unit) || m_unit <= 0)
        m_unit = automaticUnit;
    m_done = !std::isfinite(m_unit) || m_unit <= 0 || !std::isfinite(start) || !std::isfinite(maximum);
    // Known too long before the first step is drawn.
    if (!m_done && (maximum - start) / m_unit > double(MaxSteps))
        throw EChartNumberError(TooManyAxisStepsText(MaxSteps));
}

bool TssAxisStepper::Next(double& value)
{
    if (m_done || !(m_next <= m_maximum))
        return false;
    // This counts values, not gaps: 0 to 250000 by 1 passes the constructor's check but holds
    // 250001 values, so the last one raises.
    if (++m_steps > MaxSteps)
        throw EChartNumberError(TooManyAxisStepsText(MaxSteps));
    value = m_next;
    const double next = m_next + m_unit;
    // A unit lost against the value's magnitude would repeat it for ever.
    m_done = !(next > m_next);
    m_next = next;
    return true;
}

void TssAxisPixelMap::SetPixelRange(const QRectF& rect, bool horizontal, bool maxMin, double minimum,
                                    double maximum)
{
    const double span = maximum - minimum;
    if (horizontal) {
        m_length = rect.width();
        m_scale = rect.width() / span;
        m_origin = maximum;
        m_offset = rect.left();
    } else {
        m_length = rect.height();
        m_scale = rect.height() / -span;
        m_origin = minimum;
        m_offset = rect.top();
    }
    if (!std::isfinite(m_scale) || !std::isfinite(span) || span == 0)
        m_scale = 0;
    if (!std::isfinite(m_origin))
        m_origin = 0;
    // Negating the scale and dropping the length makes the far end land on the offset. For a width
    // of 200 at left 20 and values 0 to 10, 0 moves from pixel 20 to 220 and 10 from 220 to 20.
    // Length() then returns 0, not the rectangle's size.
    if (maxMin) {
        m_scale = -m_scale;
        m_length = 0;
    }
}

double TssAxisPixelMap::ToPixel(double value) const
{
    const double pixel = (value - m_origin) * m_scale + m_length + m_offset;
    if (std::isnan(pixel))
        return m_offset;
    return std::clamp(pixel, -kPixelLimit, kPixelLimit);
}

int TssAxisPixelMap::ToPixelRounded(double value) const
{
    return int(std::nearbyint(ToPixel(value)));
}

double TssAxisPixelMap::LengthToPixels(double length) const
{
    const double pixels = std::fabs(length * m_scale);
    return std::isnan(pixels) ? 0 : std::min(pixels, kPixelLimit);
}

double TssAxisPixelMap::PixelsToLength(double pixels) const
{
    // A scale of 0 marks a range that could not be mapped, and dividing by it has no meaning.
    if (m_scale == 0)
        return 0;
    const double length = std::fabs(pixels / m_scale);
    return std::isfinite(length) ? length : 0;
}

#pragma once
// The arithmetic of chart axes, kept apart from the axis objects so that every
// number a file or a cell can hold goes through one place: the automatic scale
// of value axes, the range of category axes, where an axis crosses its partner
// and the linear map from axis values to pixels. Nothing here can produce a NaN
// or an infinity, and no loop runs more than a fixed number of times.

#include <QRectF>

#include <cstdint>

// Value ranges start from this pair (minimum 1e300, maximum -1e300); a magnitude
// of 1e300 or more counts as unset.
inline constexpr double kChartRangeSentinel = 1e300;

// Equality with the chart geometry's relative tolerance, and zero within 1e-15.
bool ChartSame(double a, double b);
bool ChartIsZero(double a);
// True for NaN, infinities and magnitudes at or beyond the sentinel.
bool ChartValueUnset(double value);

struct TssAxisRange {
    double Minimum = kChartRangeSentinel;
    double Maximum = -kChartRangeSentinel;
    double Unit = 0;

    void Reset() { *this = TssAxisRange(); }
    // Widens the range by a data value; unset values (see ChartValueUnset) are skipped.
    void Include(double value);
};

struct TssAutoScaleInput {
    double DataMinimum = kChartRangeSentinel;
    double DataMaximum = -kChartRangeSentinel;
    bool MinimumSet = false;
    double Minimum = 0;
    bool MaximumSet = false;
    double Maximum = 0;
    double MajorUnit = 0;         // 0 = automatic
    bool CategoryValues = false;  // the values axis of a category group (not scatter or bubble)
    bool Radar = false;
};

TssAxisRange AutoScale(const TssAutoScaleInput& input);

// The range of a category axis from the largest point count (and, for scatter
// x data, the x extremes already folded into range); categories crossing a
// "midCat" value axis span 0 to n - 1.
TssAxisRange CategoryAxisRange(TssAxisRange counted, bool radar, bool crossesMidCat);

enum class TssAxisCrosses : std::uint8_t { AutoZero, Max, Min, At };

// Where an axis crosses its partner, in the partner's units. Value axes crossing
// a category axis count categories from 1.
double AxisCrossValue(TssAxisCrosses crosses, double crossesAt, bool valueCrossingCategory,
                      const TssAxisRange* crossing);

// Number of steps from min to max by unit, capped at limit; 0 when either is unusable.
std::int64_t AxisStepCount(double minimum, double maximum, double unit, std::int64_t limit);

// The refusal of a walk past `most` steps, in the session's language.
QString TooManyAxisStepsText(std::int64_t most);

// The one walk over axis values (gridlines, tick marks, value labels): start,
// start + unit, ... while the value stays at or below the maximum (exact
// comparison). A non-finite or non-positive unit takes `automaticUnit`
// (nothing is walked when that is unusable too); the walk stops when a value
// no longer advances, and a walk past MaxSteps raises EChartNumberError so
// that the layout fails into the chart's error frame.
class TssAxisStepper {
public:
    static constexpr std::int64_t MaxSteps = 250000;
    TssAxisStepper(double start, double maximum, double unit, double automaticUnit = 0);
    // The next value; false once the walk is over.
    bool Next(double& value);
    double Unit() const { return m_unit; }

private:
    double m_next;
    double m_maximum;
    double m_unit;
    std::int64_t m_steps = 0;
    bool m_done;
};

class TssAxisPixelMap {
public:
    // Horizontal axes put the minimum at the left, vertical ones at the bottom;
    // maxMin mirrors the map.
    void SetPixelRange(const QRectF& rect, bool horizontal, bool maxMin, double minimum, double maximum);
    double ToPixel(double value) const;
    int ToPixelRounded(double value) const;
    double LengthToPixels(double length) const;
    double PixelsToLength(double pixels) const;

    double Length() const { return m_length; }
    double Scale() const { return m_scale; }
    double Origin() const { return m_origin; }
    double Offset() const { return m_offset; }

private:
    double m_length = 0;
    double m_scale = 0;
    double m_origin = 0;
    double m_offset = 0;
};

#include "spreadsheet/drawingml/ChartGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// a and b are equal when they differ by at most `tolerance` relative to the
// smaller magnitude, or absolutely when both are tiny.
bool SameValueRel(double a, double b, double tolerance)
{
    const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * tolerance, tolerance);
    return std::fabs(a - b) <= eps;
}

// Chart values may be anything a document holds: never convert a double
// outside the integer range (or NaN) directly.
int ClampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

double Frac(double x)
{
    return x - std::trunc(x);
}

} // namespace

bool IsUnsetValue(double x)
{
    return SameValueRel(std::fabs(x), 1e300, 1e-16);
}

double FracTolerant(double x)
{
    const double r = Frac(x);
    if (r == 0)
        return 0;
    const double s = (x > 0) - (x < 0);
    if (std::fabs(Frac(x + s * 1e-15)) < 1e-15)
        return 0;
    const double c = Frac(x - s * 1e-15);
    if (1 - std::fabs(c) < 1e-15)
        return 0;
    return c;
}

int CeilTolerant(double x)
{
    const double frac = FracTolerant(x);
    // A value within the tolerance of an integer is that integer, also when it
    // lies just below it (truncating would give the integer below).
    if (frac == 0)
        return ClampToInt(std::nearbyint(x));
    const int t = ClampToInt(std::trunc(x));
    if (frac > 0 && t < INT_MAX)
        return t + 1;
    return t;
}

double ChartArcTan2(double y, double x)
{
    if (std::fabs(y) <= 1e-16)
        return x >= 0 ? 0.0 : kPi;
    if (std::fabs(x) <= 1e-16)
        return y > 0 ? kPi / 2 : -kPi / 2;
    double t = std::atan(y / x);
    if (x < 0)
        t += y > 0 ? kPi : -kPi;
    return t;
}

double NormalizeAngle(double a)
{
    return a - std::floor(a / kTwoPi) * kTwoPi;
}

bool AngleInArc(double angle, double start, double sweep)
{
    if (std::fabs(sweep) >= kTwoPi || SameValueRel(std::fabs(sweep), kTwoPi, 1e-16))
        return true;
    const double a = NormalizeAngle(angle);
    const double s = NormalizeAngle(start);
    if (std::fabs(sweep) <= 1e-16)
        return SameValueRel(a, s, 1e-16);
    const double e = NormalizeAngle(start + sweep);
    if (s < e)
        return s <= a && a <= e;
    // The arc passes through angle 0.
    return a < e || a > s;
}

double ChartDegToRad(double degrees)
{
    return degrees * kPi / 180;
}

double ChartRadToDeg(double radians)
{
    return radians * 180 / kPi;
}

double PointDistance2(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return dx * dx + dy * dy;
}

double PointSegmentDistance2(const QPointF& s, const QPointF& e, const QPointF& p)
{
    const QPointF se = e - s;
    const double l = QPointF::dotProduct(se, p - s);
    const double len2 = QPointF::dotProduct(se, se);
    QPointF nearest = s;
    if (l > 0 && l < len2)
        nearest = s + se * (l / len2);
    else if (l > 0)
        nearest = e;
    return PointDistance2(p.x(), p.y(), nearest.x(), nearest.y());
}

QPointF RectCenter(const TRect& r)
{
    return QPointF((double(r.Left) + r.Right) * 0.5, (double(r.Top) + r.Bottom) * 0.5);
}

TRect GPRectToRect(const QRect& r)
{
    return TRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

TRect RectFToRect(const QRectF& r)
{
    return TRect{ClampToInt(std::nearbyint(r.x())), ClampToInt(std::nearbyint(r.y())),
                   ClampToInt(std::nearbyint(r.x() + r.width())),
                   ClampToInt(std::nearbyint(r.y() + r.height()))};
}

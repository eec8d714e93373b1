#pragma once
// Angle, distance and tolerance arithmetic of the chart layout, and its
// passage from Qt rectangles to the program's TRect. Angles are radians,
// counter-clockwise positive.

#include <QPointF>
#include <QRect>
#include <QRectF>

#include "common/base/Rect.h"

// |x| equals 1e300, the unset sentinel of chart values.
bool IsUnsetValue(double x);
// The fractional part of x, 0 when x is within 1e-15 of an integer.
double FracTolerant(double x);
// The ceiling, with values within 1e-15 of an integer taken as that integer.
int CeilTolerant(double x);
// Angle of (x, y) in (-pi, pi].
double ChartArcTan2(double y, double x);
// The angle in [0, 2pi).
double NormalizeAngle(double a);
bool AngleInArc(double angle, double start, double sweep);
double ChartDegToRad(double degrees);
double ChartRadToDeg(double radians);
double PointDistance2(double x1, double y1, double x2, double y2);
// Squared distance from p to the segment from s to e.
double PointSegmentDistance2(const QPointF& s, const QPointF& e, const QPointF& p);
QPointF RectCenter(const TRect& r);
// (x, y, width, height) to edges.
TRect GPRectToRect(const QRect& r);
// Edges rounded to the nearest integer, halves to even.
TRect RectFToRect(const QRectF& r);

#pragma once
// What the chart backend draws on: filled and outlined figures with the
// chart's brushes and pens, texts, antialiasing and a world transform. The
// painter surface paints on a QPainter; the recording surface keeps every
// call, for the layout tests.

#include "spreadsheet/paint/charts/ssChartBrushes.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

// One figure as the backend hands it over: the operation that drew it
// ("FillRectangle", "DrawPie", ...), its outline, and its rectangle or points
// as the primitive gave them.
struct TssChartFigure {
    QString Operation;
    QPainterPath Path;
    QRectF Rect;
    QPolygonF Points;
    // The outline is open (lines, segments, curves): line ends apply.
    bool Open = false;
};

class IssChartSurface {
public:
    virtual ~IssChartSurface() = default;
    // Answers the previous setting.
    virtual bool SetAntialiasing(bool on) = 0;
    virtual void Fill(const TssChartFigure& figure, const TssChartBrush& brush) = 0;
    virtual void Stroke(const TssChartFigure& figure, const TssChartPen& pen) = 0;
    // `flags` are Qt alignment and text flags.
    virtual void Text(const QString& text, const QRectF& layout, const QFont& font, const QBrush& brush, int flags) = 0;
    // Prepended to the current transform; reset to identity.
    virtual void Transform(const QTransform& transform) = 0;
    virtual void ResetTransform() = 0;
};

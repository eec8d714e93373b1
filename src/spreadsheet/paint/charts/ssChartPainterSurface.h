#pragma once
// The chart surface over a QPainter: brushes fill, pens stroke with what
// QPen cannot say drawn here (compound bands, inset alignment, line ends).

#include "spreadsheet/paint/charts/ssChartSurface.h"

class QPainter;

class TssChartPainterSurface final : public IssChartSurface {
public:
    explicit TssChartPainterSurface(QPainter& painter);
    bool SetAntialiasing(bool on) override;
    void Fill(const TssChartFigure& figure, const TssChartBrush& brush) override;
    void Stroke(const TssChartFigure& figure, const TssChartPen& pen) override;
    void Text(const QString& text, const QRectF& layout, const QFont& font, const QBrush& brush, int flags) override;
    void Transform(const QTransform& transform) override;
    void ResetTransform() override;

private:
    void StrokeBands(const QPainterPath& path, const TssChartPen& pen);
    void DrawLineEnds(const TssChartFigure& figure, const TssChartPen& pen);

    QPainter& m_painter;
};

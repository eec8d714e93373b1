/*
 * Stores each fill, stroke and text as a record in call order instead of painting it. Add stamps
 * every record with the antialiasing and transform of that moment, so later changes leave earlier
 * records alone.
 */
#include "spreadsheet/paint/charts/ssChartRecordingSurface.h"

bool TssChartRecordingSurface::SetAntialiasing(bool on)
{
    const bool previous = m_antialiased;
    m_antialiased = on;
    return previous;
}

// The returned reference holds only until the next Add, because the vector may move its records as
// it grows.
TssChartRecord& TssChartRecordingSurface::Add(TssChartRecord::Kind kind, const TssChartFigure& figure)
{
    TssChartRecord& r = m_records.emplace_back();
    r.kind = kind;
    r.Figure = figure;
    r.Antialiased = m_antialiased;
    r.Transform = m_transform;
    return r;
}

void TssChartRecordingSurface::Fill(const TssChartFigure& figure, const TssChartBrush& brush)
{
    Add(TssChartRecord::Fill, figure).Brush = brush;
}

void TssChartRecordingSurface::Stroke(const TssChartFigure& figure, const TssChartPen& pen)
{
    Add(TssChartRecord::Stroke, figure).Pen = pen;
}

void TssChartRecordingSurface::Text(const QString& text, const QRectF& layout, const QFont& font, const QBrush& brush,
                                    int flags)
{
    // A text arrives without a figure, so one is made to carry its layout rectangle.
    TssChartFigure figure;
    figure.Operation = QStringLiteral("DrawString");
    figure.Rect = layout;
    TssChartRecord& r = Add(TssChartRecord::Text, figure);
    r.Brush.Brush = brush;
    r.String = text;
    r.Font = font;
    r.Flags = flags;
}

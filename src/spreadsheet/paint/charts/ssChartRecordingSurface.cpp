#include "spreadsheet/paint/charts/ssChartRecordingSurface.h"

bool TssChartRecordingSurface::SetAntialiasing(bool on)
{
    const bool previous = m_antialiased;
    m_antialiased = on;
    return previous;
}

void TssChartRecordingSurface::Fill(const TssChartFigure& figure, const TssChartBrush& brush)
{
    TssChartRecord r;
    r.kind = TssChartRecord::Fill;
    r.Figure = figure;
    r.Brush = brush;
    r.Antialiased = m_antialiased;
    r.Transform = m_transform;
    m_records.push_back(std::move(r));
}

void TssChartRecordingSurface::Stroke(const TssChartFigure& figure, const TssChartPen& pen)
{
    TssChartRecord r;
    r.kind = TssChartRecord::Stroke;
    r.Figure = figure;
    r.Pen = pen;
    r.Antialiased = m_antialiased;
    r.Transform = m_transform;
    m_records.push_back(std::move(r));
}

void TssChartRecordingSurface::Text(const QString& text, const QRectF& layout, const QFont& font, const QBrush& brush,
                                    int)
{
    TssChartRecord r;
    r.kind = TssChartRecord::Text;
    r.Figure.Operation = QStringLiteral("DrawString");
    r.Figure.Rect = layout;
    r.Brush.Brush = brush;
    r.String = text;
    r.Font = font;
    r.Antialiased = m_antialiased;
    r.Transform = m_transform;
    m_records.push_back(std::move(r));
}

/*
 * Sizes a bar's label once, at construction, and places it against the bar; drawing then paints
 * into that stored box. Both steps build the font from the same label and zoom, so the painted
 * text wraps as it was measured.
 */
#include "spreadsheet/paint/charts/ssChartBarLabel.h"

#include "spreadsheet/paint/charts/ssChartBackend.h"

#include <QFontMetricsF>

#include <algorithm>

TssBarLabelShape::TssBarLabelShape(const TssChartTextShape& label, const TRect& bar, const QSize& limit,
                                   bool horizontal, TssLabelPosition fallback, double zoom, int textMargin)
    : m_label(label), m_zoom(zoom)
{
    m_key = label.DrawingKey;
    const QFontMetricsF metrics(TssChartBackendGdip::CreateFont(label.Font, zoom));
    // The limit is held to at least 1, so a zero or negative side still gives a usable layout
    // rectangle: 0 by 40 measures as 1 by 40.
    const double w = std::clamp(double(limit.width()), 1.0, 1e6);
    const double h = std::clamp(double(limit.height()), 1.0, 1e6);
    QSizeF size = metrics.boundingRect(QRectF(0, 0, w, h), Qt::TextWordWrap, label.Text).size();
    size += QSizeF(2.0 * textMargin, 2.0 * textMargin);
    m_box = PlaceLabelAtBar(bar, size, textMargin, horizontal, label.Position, fallback);
}

void TssBarLabelShape::Draw(TssChartBackendGdip& backend)
{
    const QFont font = TssChartBackendGdip::CreateFont(m_label.Font, m_zoom);
    QBrush brush(Qt::black);
    if (m_label.Font)
        brush = m_label.Font->CreateBrush(m_label.Color == ChartAutoColor ? ssColorNone : TColor(m_label.Color));
    backend.DrawBoxedText(m_label.Text, m_box, Qt::AlignCenter | Qt::TextWordWrap, font, brush, 0, m_box.left(),
                          m_box.top(), m_label.ShapeProperties);
    m_drawn = true;
}

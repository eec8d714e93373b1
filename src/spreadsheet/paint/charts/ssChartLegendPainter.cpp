/*
 * Paints a chart's legend from positions that were computed beforehand: the background and frame
 * first, then the key and text of each item on top. DrawChartLegend walks the items and hands each
 * one to DrawKey, which chooses between a line with an optional marker, a marker alone, and a
 * filled box or ellipse. Both functions take spacing and key size from the same legend, which
 * keeps the text clear of the keys. Nothing is measured here, so the legend's layout has to be up
 * to date before the call.
 */
#include "spreadsheet/paint/charts/ssChartLegendPainter.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartLegend.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"

#include <algorithm>
#include <cmath>

namespace {

bool Visible(const TssShapeFillStyle* fill)
{
    return fill && fill->FillKind() != TssFillKind::None;
}

// The key of one item at (x, y): a line with its marker for line kinds, else a box or the marker alone.
void DrawKey(const TssLegend& legend, const TssLegendItem& item, TssChartBackendGdip& backend, double x, double y)
{
    TssChart* chart = legend.Chart();
    const double z = chart->Zoom();
    const double s = legend.Spacing();
    const QSizeF key = legend.KeySize();
    // Thick series lines would swallow the key: at most 5 points on screen.
    std::unique_ptr<TssShapeLineStyle> line;
    if (item.Styles.Line) {
        // The width is cut on a clone, so the item's own line style keeps its thickness.
        line = item.Styles.Line->Clone(chart);
        // At 96 pixels per inch the limit is 63500 * 72 / 96 = 47625, and a denser screen gives a
        // smaller one. The max with 1 prevents a division by zero.
        const auto limit = std::int32_t(std::lround(63500.0 * 72 / std::max(1, ScreenPixelsPerInch())));
        line->SetWidth(std::min(line->Width(), limit));
    }
    TMarkerBorderStyleProvider markerBorder;
    const bool marker = item.Marker != TssMarkerSymbol::None;
    auto drawMarker = [&](int cx, int cy, float half) {
        backend.DrawMarker(item.Marker, cx, cy, half, &markerBorder, item.MarkerStyles.Fill,
                           item.MarkerStyles.LineFill, item.MarkerStyles.Line, item.MarkerStyles.OwnedFill != nullptr,
                           true);
    };
    // A line kind whose line fill is missing or None falls through and gets its marker alone or a
    // box.
    if (item.Group && item.Group->IsLineKind() && Visible(item.Styles.LineFill)) {
        const int middle = ChartRound(y + key.height() / 2);
        const int left = ChartRound(x + s);
        const int right = ChartRound(x + s + key.width());
        backend.DrawLine(left, middle, right, middle, item.Group, item.Styles.LineFill, line.get());
        if (marker)
            drawMarker(ChartRound(x + s + key.width() / 2), middle, float(legend.MarkerKeySize() / 2));
        return;
    }
    // In a legend with line keys the box takes their width but is only 5 * zoom high, centred in
    // the key: a key height of 15 at zoom 1 gives top = y + 5. Otherwise it is a square of the
    // marker size.
    const double width = legend.HasLineKeys() ? key.width() : legend.MarkerKeySize();
    const double height = legend.HasLineKeys() ? 5 * z : legend.MarkerKeySize();
    const double top = y + (key.height() - height) / 2;
    const TRect box{ChartRound(x + s), ChartRound(top), ChartRound(x + s + width), ChartRound(top + height)};
    if (marker) {
        drawMarker((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2, float(height / 2));
        return;
    }
    // The cast gives both branches of the conditional one pointer type; an item without a group
    // takes its default border from the chart.
    IDefaultBorderStyleProvider* provider = item.Group ? static_cast<IDefaultBorderStyleProvider*>(item.Group) : chart;
    if (item.Group && item.Group->GetElementName() == QLatin1String("bubbleChart"))
        backend.DrawEllipse(box, provider, item.Styles.Fill, item.Styles.LineFill, line.get(), false);
    else
        backend.DrawRectangle(box, provider, item.Styles.Fill, item.Styles.LineFill, line.get(), false);
}

} // namespace

void DrawChartLegend(TssLegend& legend, TssChartBackendGdip& backend)
{
    const TRect& box = legend.Box();
    if (box.Right <= box.Left || box.Bottom <= box.Top)
        return;
    TssChart* chart = legend.Chart();
    if (TssShapeProperties* properties = legend.ShapeProperties())
        backend.DrawRectangle(box, chart, properties->Fill(), properties->LineFill(), properties->Line(), false);
    TssChartFont* own = legend.Font();
    const QBrush brush = own ? CreateFontBrush(*own, ssColorNone) : QBrush(Qt::black);
    const QFont font = legend.ItemFont();
    // Must match the x + s start in DrawKey: with spacing 4 and key width 30 the key covers x + 4
    // to x + 34 and the text starts at x + 38.
    const double gap = legend.KeySize().width() + 2 * legend.Spacing();
    for (const TssLegendItem& item : legend.Items()) {
        const double x = item.Box.left();
        const double y = item.Box.top();
        DrawKey(legend, item, backend, x, y);
        backend.DrawBoxedText(item.Text, QRectF(x + gap, y, item.TextSize.width(), item.TextSize.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, font, brush, 0, x + gap, y,
                              nullptr);
    }
}

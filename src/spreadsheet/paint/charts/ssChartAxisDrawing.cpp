/*
 * Measures, places and draws the labels of a plot area's axes, and draws single axis lines.
 * LayOutAxisLabels fills one label set per axis, shrinks the plot by the room the labels ask for
 * and ends in PlaceAxisLabels, which can also be called alone with sets already measured.
 * DrawAxisLabels then turns each placed label with RotateLabel and paints it through the backend.
 * Sets and axes are matched by index alone, so the axis list must stay the same from layout to
 * drawing.
 */
#include "spreadsheet/paint/charts/ssChartAxisDrawing.h"

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"

#include "common/base/HxException.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

const QString kModule = QStringLiteral("Spreadsheet/UssCharting");

TRect Shrunk(TRect plot, const TRect& overflow)
{
    // Left and top overflows are zero or negative, right and bottom ones zero or positive, so each
    // subtraction moves an edge inwards: Left 10 with -30 becomes 40, Right 200 with 15 becomes
    // 185.
    plot.Left -= overflow.Left;
    plot.Top -= overflow.Top;
    plot.Right -= overflow.Right;
    plot.Bottom -= overflow.Bottom;
    // Labels wider than the drawing leave an empty plot, never an inverted one.
    plot.Right = std::max(plot.Left, plot.Right);
    plot.Bottom = std::max(plot.Top, plot.Bottom);
    return plot;
}

// Where a rotated label's text starts and the box it covers once turned.
void RotateLabel(TssAxisLabelInfo& label, int rotation, TssAxisPosition side, double& originX, double& originY)
{
    const double x = label.X;
    const double y = label.Y;
    const double w = label.Width;
    const double h = label.Height;
    originX = x;
    originY = y;
    if (rotation == 0)
        return;
    // Rotation counts 60000ths of a degree, so 10800000 is half a turn and 2700000 gives 45
    // degrees. Positive angles turn clockwise, since y grows downwards.
    const double angle = rotation * M_PI / 10800000.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const bool across = side == TssAxisPosition::Top || side == TssAxisPosition::Bottom;
    // Above and below the plot, the middle of one end of the text is hung on the label's centre, x
    // + w / 2. Below, a negative turn hangs it by the text's end: with w 40, h 10 and -45 degrees
    // the origin lies about 11.8 left of x and 28.3 below y.
    if (rotation < 0 && across) {
        originX = x + w / 2 + s * h / 2;
        if (side == TssAxisPosition::Bottom) {
            originX -= w * c;
            originY = y + std::fabs(s) * w;
        } else {
            originY = y + (1 - c) * h;
        }
    } else if (rotation < 0) {
        // Beside the plot the turned box keeps the old box's edge that faces the plot, and the end
        // of the text nearest the plot sits at mid-height. At a quarter turn the whole text is
        // centred there instead.
        originX = side == TssAxisPosition::Left ? x + w - (w * c + std::fabs(s) * h) : x;
        originY = y + (1 - c) * h / 2 + std::fabs(s) * w;
        if (rotation == -5400000)
            originY -= std::fabs(s) * w / 2;
        else if (side == TssAxisPosition::Right)
            originY -= std::fabs(s) * w;
    } else if (across) {
        originX = x + w / 2 + s * h / 2;
        if (side == TssAxisPosition::Top) {
            originX -= w * c;
            // Puts the lowest corner of the turned text on y + h, the edge towards the plot.
            originY = y + h - (h * c + w * s);
        } else {
            originY = y;
        }
    } else {
        originX = side == TssAxisPosition::Right ? x + h * s : x + (1 - c) * w;
        originY = y + (1 - c) * h / 2 - w * s;
        if (rotation == 5400000)
            originY += w * s / 2;
        else if (side == TssAxisPosition::Right)
            originY += w * s;
    }
    // The upright box around the turned text, about its centre. The cosine is taken without fabs,
    // so this holds for turns up to 90 degrees either way.
    const double turnedW = c * w + std::fabs(s) * h;
    const double turnedH = c * h + std::fabs(s) * w;
    label.X = float(originX + (c * w - s * h) / 2 - turnedW / 2);
    label.Y = float(originY + (c * h + s * w) / 2 - turnedH / 2);
    label.Width = float(turnedW);
    label.Height = float(turnedH);
}

int Alignment(TssAxisPosition side, bool centred)
{
    // Labels beside the plot lean towards it; `centred` overrides the side.
    int flags = Qt::AlignVCenter;
    if (centred)
        return flags | Qt::AlignHCenter;
    switch (side) {
    case TssAxisPosition::Left:
        return flags | Qt::AlignRight;
    case TssAxisPosition::Right:
        return flags | Qt::AlignLeft;
    case TssAxisPosition::Top:
    case TssAxisPosition::Bottom:
        break;
    }
    return flags | Qt::AlignHCenter;
}

} // namespace

TssAxisLineShape::TssAxisLineShape(TssChartAxis* axis, const QPoint& from, const QPoint& to, bool radar)
    : m_axis(axis), m_from(from), m_to(to)
{
    // The axis is not owned and is read again in Draw, so it must outlive the shape.
    HX_ASSERT(axis != nullptr, kModule, __LINE__);
    m_key = radar ? RadarKey : PlainKey;
}

void TssAxisLineShape::Draw(TssChartBackendGdip& backend)
{
    TssShapeProperties& line = m_axis->LineProperties();
    m_drawn = backend.DrawLine(m_from.x(), m_from.y(), m_to.x(), m_to.y(), m_axis, line.LineFill(), line.Line());
}

QSizeF MeasureAxisText(const QString& text, const TssChartFont& font, const QSizeF& limit, double zoom)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF metrics(TssChartBackendGdip::CreateFont(&font, zoom));
    // A zero or negative limit still gives a usable width of 1. Wrapping breaks between words
    // only, so one long word can exceed the limit.
    const double w = std::clamp(limit.width(), 1.0, 1e6);
    const double h = std::clamp(limit.height(), 1.0, 1e6);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, w, h), Qt::TextWordWrap, text);
    return bounds.size();
}

TRect LayOutAxisLabels(TssChartPlotArea& plotArea, const TRect& working, TRect plot, bool manualLayout,
                       std::vector<TssAxisLabelInfos>& labelSets, const TssChartAxis::TTextMeasure& measure)
{
    labelSets.clear();
    TRect overflow{0, 0, 0, 0};
    for (const auto& axis : plotArea.Axes()) {
        // Added before the Deleted test, so that a deleted axis keeps its index with an empty set.
        TssAxisLabelInfos& labels = labelSets.emplace_back();
        if (axis->Deleted())
            continue;
        TRect margins{0, 0, 0, 0};
        axis->MeasureLabels(working, plot, margins, labels, manualLayout, measure);
        // The largest need on each side counts, not the sum over the axes.
        overflow.Left = std::min(overflow.Left, margins.Left);
        overflow.Top = std::min(overflow.Top, margins.Top);
        overflow.Right = std::max(overflow.Right, margins.Right);
        overflow.Bottom = std::max(overflow.Bottom, margins.Bottom);
    }
    if (!manualLayout)
        plot = Shrunk(plot, overflow);
    PlaceAxisLabels(plotArea, plot, labelSets);
    return plot;
}

void PlaceAxisLabels(TssChartPlotArea& plotArea, const TRect& plot, std::vector<TssAxisLabelInfos>& labelSets)
{
    HX_ASSERT(labelSets.size() == plotArea.Axes().size(), kModule, __LINE__);
    const QRectF pixels(plot.Left, plot.Top, plot.Right - plot.Left, plot.Bottom - plot.Top);
    // Every axis gets its new pixel range before the first label is positioned, so no labels are
    // placed while another axis still maps to the old plot.
    for (const auto& axis : plotArea.Axes())
        axis->SetPixelRange(pixels);
    for (std::size_t i = 0; i < labelSets.size(); ++i)
        plotArea.Axes()[i]->PositionLabels(plot, labelSets[i]);
}

void DrawAxisLabels(TssChartBackendGdip& backend, TssChartPlotArea& plotArea,
                    std::vector<TssAxisLabelInfos>& labelSets, double zoom)
{
    HX_ASSERT(labelSets.size() == plotArea.Axes().size(), kModule, __LINE__);
    for (std::size_t i = 0; i < labelSets.size(); ++i) {
        TssAxisLabelInfos& labels = labelSets[i];
        if (labels.Labels.empty())
            continue;
        TssChartAxis& axis = *plotArea.Axes()[i];
        const auto side = TssAxisPosition(labels.AxisPosition);
        const QFont font = TssChartBackendGdip::CreateFont(&axis.Font(), zoom);
        const int flags = Alignment(side, axis.IsRadar() && !axis.IsValueAxis());
        TssShapeFillStyle* fill = axis.LineProperties().Fill();
        for (auto& label : labels.Labels) {
            // The text lays out in the unturned box; the turned one is what it covers.
            const QSizeF textSize(label->Width, label->Height);
            double originX = 0;
            double originY = 0;
            // Has to come after textSize is taken: a turned label's position and size are
            // overwritten here with the box it covers.
            RotateLabel(*label, labels.Rotation, side, originX, originY);
            if (fill) {
                const TRect box{ChartRound(label->X), ChartRound(label->Y), ChartRound(label->X + label->Width),
                                ChartRound(label->Y + label->Height)};
                backend.DrawRectangle(box, &axis, fill, nullptr, nullptr, false);
            }
            const QBrush brush = axis.Font().CreateBrush(label->Color == ChartAutoColor ? ssColorNone
                                                                                         : TColor(label->Color));
            const QRectF layout = labels.Rotation == 0 ? QRectF(QPointF(label->X, label->Y), textSize)
                                                       : QRectF(QPointF(originX, originY), textSize);
            backend.DrawBoxedText(label->Text, layout, flags, font, brush, labels.Rotation, originX, originY, nullptr);
        }
    }
}

/*
 * Turns a chart into placed rectangles and a list of shapes ready to draw. The calls build on each
 * other: Prepare gives the axes their ranges, LayOut uses them to fix the plot rectangle and axis
 * labels, and BuildAll makes the final shapes from those places. Control goes out to the chart
 * groups and axes and comes back through the Add methods, which append to one shared shape list. A
 * second shared list holds one label set per axis, in the order of the plot area's axes. In
 * automatic mode LayOut also fills the shape list with a trial build, so the shapes found there
 * before BuildAll are provisional.
 */
#include "spreadsheet/paint/charts/ssChartLayout.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartLegend.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/drawingml/ChartNumeric.h"

#include "common/base/HxException.h"

#include <algorithm>

namespace {

// Edges are plain coordinates with no extra pixel added: 10 to 30 is 20 wide. A rectangle turned
// inside out gives a negative width.
int RectW(const TRect& r)
{
    return r.Right - r.Left;
}

int RectH(const TRect& r)
{
    return r.Bottom - r.Top;
}

} // namespace

// Both arguments are kept as references, so the chart and the metrics must outlive the layout.
TssChartLayout::TssChartLayout(TssChart& chart, const IssChartTextMetrics& metrics) : m_chart(chart), m_metrics(metrics)
{
}

// Defined here because the header itself only forward-declares TssAxisLabelInfos, and destroying
// the vector of label sets needs the complete type.
TssChartLayout::~TssChartLayout() = default;

void TssChartLayout::BuildAll()
{
    // LayOut may have left the shapes of its trial build here; without the clear they would be in
    // the list twice.
    m_shapes.clear();
    BuildShapes();
    TssChartPlotArea* plotArea = m_chart.PlotArea();
    // An axis with no crossing axis gets no line and no tick marks.
    if (plotArea)
        for (const auto& axis : plotArea->Axes())
            if (axis->CrossAxis())
                BuildAxisShapes(*axis);
    // The title is placed from InnerRect and OuterRect, which LayOut sets, so LayOut has to run
    // first.
    if (TssTitle* title = m_chart.GetTitle(); title && plotArea)
        AddText(title->BuildShape(plotArea->InnerRect, plotArea->OuterRect));
}

// Only appends, through the Add methods the groups call back on this object. A caller that wants a
// fresh list clears it first, as BuildAll and LayOut do.
void TssChartLayout::BuildShapes()
{
    if (TssChartPlotArea* plotArea = m_chart.PlotArea())
        for (const auto& group : plotArea->Groups())
            group->BuildShapes(*this);
}

void TssChartLayout::Prepare()
{
    // The series are prepared before the scales are computed, so the axes take their ranges from
    // values already read.
    if (TssChartPlotArea* plotArea = m_chart.PlotArea())
        for (const auto& group : plotArea->Groups())
            group->PrepareSeries();
    ComputeAxisScales();
}

void TssChartLayout::ComputeAxisScales()
{
    TssChartPlotArea* plotArea = m_chart.PlotArea();
    if (!plotArea)
        return;
    const auto& axes = plotArea->Axes();
    for (const auto& axis : axes)
        axis->ComputeRange();
    // A deleted category axis shares one scale with the first other plain category axis.
    auto countsOneMore = [](const TssChartAxis& axis) {
        // True when the value axis crossing this one does so at mid-category. The merge below then
        // counts the maximum one higher, so that both axes are compared on the same footing.
        const TssChartAxis* cross = axis.CrossAxis();
        return cross && cross->IsValueAxis() && cross->CrossesBetween() == TssChartAxis::MidCat;
    };
    for (const auto& axis : axes) {
        if (axis->IsValueAxis() || !axis->Deleted() || axis->IsRadar())
            continue;
        TssChartAxis* partner = nullptr;
        // The first match in axis order wins, and it may be a deleted axis itself.
        for (const auto& other : axes)
            if (other.get() != axis.get() && !other->IsValueAxis() && !other->IsRadar()) {
                partner = other.get();
                break;
            }
        if (!partner)
            continue;
        TssAxisRange mine = axis->Range();
        TssAxisRange theirs = partner->Range();
        const bool partnerOneMore = countsOneMore(*partner);
        if (countsOneMore(*axis))
            mine.Maximum += 1;
        if (partnerOneMore)
            theirs.Maximum += 1;
        // Both axes get the union of the two ranges: 1 to 5 and 1 to 7 become 1 to 7 on both.
        mine.Minimum = theirs.Minimum = std::min(mine.Minimum, theirs.Minimum);
        mine.Maximum = theirs.Maximum = std::max(mine.Maximum, theirs.Maximum);
        // Takes back the one added for the comparison. With a partner of 1 to 7 crossed at
        // mid-category and a deleted axis of 1 to 5, the maxima compare as 8 and 5, the union is
        // 8, and both end at 7. The deleted axis' own crossing axis is switched to mid-category
        // too, so both axes divide that range alike.
        if (partnerOneMore) {
            theirs.Maximum -= 1;
            mine.Maximum = theirs.Maximum;
            if (TssChartAxis* cross = axis->CrossAxis())
                cross->SetCrossBetween(TssChartAxis::MidCat);
        }
        axis->SetRange(mine);
        partner->SetRange(theirs);
    }
    // A separate pass, because the loop above can still change the range and the crossing mode of
    // an axis already visited.
    for (const auto& axis : axes)
        axis->ComputeCrossValue();
}

namespace {

// The order goes round the rectangle, so opposite sides are two apart. LayOut relies on this when
// it finds the opposite side with (side + 2) % 4, and the values also index its margins array.
enum TSide { SideLeft, SideTop, SideRight, SideBottom };

int SideOf(TssAxisPosition position)
{
    switch (position) {
    case TssAxisPosition::Left: return SideLeft;
    case TssAxisPosition::Top: return SideTop;
    case TssAxisPosition::Right: return SideRight;
    default: return SideBottom;
    }
}

// The plot gives up what reaches beyond it (left and top negative).
void GiveUp(TRect& plot, const TRect& overflow)
{
    // Subtracting works for all four sides because of the signs: an overflow of -6 on the left
    // moves Left from 10 to 16, and 12 on the right moves Right from 390 to 378. The result can
    // turn inside out; SetPlotRect clamps what it stores.
    plot.Left -= overflow.Left;
    plot.Top -= overflow.Top;
    plot.Right -= overflow.Right;
    plot.Bottom -= overflow.Bottom;
}

// Keeps the furthest reach on each side, so overflows of several labels don't add up. Starting
// from zeros, a side that nothing crosses stays 0.
void Widen(TRect& overflow, const TRect& by)
{
    overflow.Left = std::min(overflow.Left, by.Left);
    overflow.Top = std::min(overflow.Top, by.Top);
    overflow.Right = std::max(overflow.Right, by.Right);
    overflow.Bottom = std::max(overflow.Bottom, by.Bottom);
}

// Square keeps the top-left corner; two-by-one only narrows a plot less than twice as wide as high.
void ApplyPlotShape(TssPlotShape shape, TRect& plot)
{
    if (shape == TssPlotShape::Square) {
        const int side = std::min(RectW(plot), RectH(plot));
        plot.Right = plot.Left + side;
        plot.Bottom = plot.Top + side;
    } else if (shape == TssPlotShape::TwoByOne && RectW(plot) < 2 * RectH(plot)) {
        // The height is what gives way: 301 x 200 becomes 300 x 150, the odd pixel of width being
        // dropped so that the ratio is exact. A plot of 500 x 200 is already wide enough and stays
        // as it is.
        const int height = RectW(plot) / 2;
        plot.Bottom = plot.Top + height;
        plot.Right = plot.Left + 2 * height;
    }
}

void CentreIn(const TRect& working, TRect& plot)
{
    // The size is read before the edges are overwritten. A plot 200 wide in a working area from 0
    // to 300 ends up at 50 to 250.
    const int w = RectW(plot);
    const int h = RectH(plot);
    plot.Left = working.Left + (RectW(working) - w) / 2;
    plot.Top = working.Top + (RectH(working) - h) / 2;
    plot.Right = plot.Left + w;
    plot.Bottom = plot.Top + h;
}

// One set value among the entries from X to H is enough. A layout object with none of them set
// counts as automatic. The loop needs those enumerators to stay consecutive.
bool HasManualLayout(const TssChartPlotArea& plotArea)
{
    const TssManualLayout* layout = plotArea.Layout();
    if (!layout)
        return false;
    for (int entry = TssManualLayout::X; entry <= TssManualLayout::H; ++entry)
        if (layout->Get(TssManualLayout::Entry(entry)).ValueSet)
            return true;
    return false;
}

} // namespace

void TssChartLayout::LayOut(const TRect& area)
{
    m_labelSets.clear();
    TssChartPlotArea* plotArea = m_chart.PlotArea();
    if (!plotArea)
        return;
    plotArea->OuterRect = area;
    const auto& axes = plotArea->Axes();
    int margins[4] = {0, 0, 0, 0};
    // Each margin is about one line of the axis' font at the current zoom, and at least 2 pixels,
    // so 0 can mean "no visible axis on this side" below. With several axes on one side, the last
    // one decides.
    for (const auto& axis : axes)
        if (!axis->Deleted())
            margins[SideOf(axis->Position())] = std::max(2, ChartTrunc(AxisFontPoints(*axis) * m_chart.Zoom()));
    // A side without an axis copies the opposite one: with axes only at the left and bottom, the
    // right takes the left margin and the top the bottom one. If both of a pair are empty, the
    // next loop falls back to 10 pixels times the zoom.
    for (int side = 0; side < 4; ++side)
        if (margins[side] == 0)
            margins[side] = margins[(side + 2) % 4];
    for (int& margin : margins)
        if (margin == 0)
            margin = std::max(2, ChartTrunc(m_chart.Zoom() * 10));
    TRect inner{area.Left + margins[SideLeft], area.Top + margins[SideTop], area.Right - margins[SideRight],
                area.Bottom - margins[SideBottom]};
    // An area smaller than its margins would turn inside out: 12 wide with margins of 10 gives
    // Left 10 and Right 2, and Right is then raised to 10.
    inner.Right = std::max(inner.Left, inner.Right);
    inner.Bottom = std::max(inner.Top, inner.Bottom);
    plotArea->InnerRect = inner;
    TRect working = inner;
    const bool manual = HasManualLayout(*plotArea);
    const TssPlotShape shape = plotArea->GetPlotShape();
    TRect plot;
    if (manual) {
        // A manual plot is taken from the whole area, not from what the title and legend leave.
        // The legend is still built so that it has its place, but its box is not used to move the
        // plot.
        plot = plotArea->Layout()->PlotRect(area);
        if (TssLegend* legend = m_chart.Legend()) {
            TRect box;
            legend->BuildLegend(working, false, box);
        }
    } else {
        // The title takes its strip first, so the legend is then laid out in what remains. An
        // overlaying title takes nothing, and a tall one can't push the top past the bottom.
        if (const TssTitle* title = m_chart.GetTitle(); title && !title->Overlay())
            working.Top = std::min(working.Bottom, title->GetRect(false, inner, area).Bottom + margins[SideBottom]);
        if (TssLegend* legend = m_chart.Legend())
            GiveRoomToLegend(*legend, working, margins);
        plot = working;
        if (shape == TssPlotShape::Square) {
            ApplyPlotShape(shape, plot);
            CentreIn(working, plot);
        }
    }
    TRect overflow{0, 0, 0, 0};
    for (const auto& axis : axes) {
        // A deleted axis gets an empty set as well, because SetPlotRect pairs sets and axes by
        // index.
        m_labelSets.emplace_back();
        if (!axis->Deleted())
            Widen(overflow, MeasureAxisLabels(*axis, working, plot, manual, m_labelSets.back()));
    }
    if (!manual)
        GiveUp(plot, overflow);
    if (!manual || shape == TssPlotShape::Square)
        ApplyPlotShape(shape, plot);
    SetPlotRect(*plotArea, plot);
    if (manual)
        return;
    // Second pass: the shapes are built against the provisional plot just to see how far their
    // texts reach beyond the inner rectangle. Texts with a layout of their own don't count. A
    // label ending at 402 when the inner right edge is 390 costs the plot 12 pixels on the right.
    m_shapes.clear();
    BuildShapes();
    overflow = TRect{0, 0, 0, 0};
    for (const std::unique_ptr<TssShape>& built : m_shapes) {
        const auto* text = dynamic_cast<const TssTextShape*>(built.get());
        if (!text || text->Layout())
            continue;
        const TRect& b = text->IntBounds();
        Widen(overflow, TRect{std::min(0, b.Left - inner.Left), std::min(0, b.Top - inner.Top),
                              std::max(0, b.Right - inner.Right), std::max(0, b.Bottom - inner.Bottom)});
    }
    GiveUp(plot, overflow);
    ApplyPlotShape(shape, plot);
    if (shape == TssPlotShape::Square)
        CentreIn(working, plot);
    // Storing the plot again also moves the axis labels to the final rectangle, using the sets
    // measured in the first pass.
    SetPlotRect(*plotArea, plot);
}

void TssChartLayout::GiveRoomToLegend(TssLegend& legend, TRect& working, const int margins[4])
{
    TRect box;
    legend.BuildLegend(working, true, box);
    // An overlaying legend or an empty box leaves the working area untouched.
    if (legend.Overlay() || box.Right <= box.Left || box.Bottom <= box.Top)
        return;
    // The gap is the margin named after the legend edge that faces the plot: a bottom legend
    // starting at 280 with a top margin of 10 sets the working bottom to 270. Positions not listed
    // are handled as right.
    switch (legend.Position()) {
    case TssLegendPosition::Bottom: working.Bottom = box.Top - margins[SideTop]; break;
    case TssLegendPosition::Left: working.Left = box.Right + margins[SideRight]; break;
    case TssLegendPosition::Top: working.Top = box.Bottom + margins[SideBottom]; break;
    default: working.Right = box.Left - margins[SideLeft]; break;
    }
    // A legend that takes all the room leaves the plot a rectangle of nothing, not one turned inside out.
    working.Right = std::max(working.Left, working.Right);
    working.Bottom = std::max(working.Top, working.Bottom);
}

// Stores the plot and passes it on to the axes. It needs one label set per axis, so LayOut must
// have filled the sets. Each axis gets its pixel range before its labels are positioned.
void TssChartLayout::SetPlotRect(TssChartPlotArea& plotArea, const TRect& plot)
{
    const auto& axes = plotArea.Axes();
    HX_ASSERT(m_labelSets.size() == axes.size(), QStringLiteral("Spreadsheet/UssCharting"), __LINE__);
    // A plot squeezed to nothing keeps its corner rather than turning inside out.
    TRect stored = plot;
    stored.Right = std::max(stored.Left, stored.Right);
    stored.Bottom = std::max(stored.Top, stored.Bottom);
    plotArea.PlotRect = stored;
    const QRectF pixels(stored.Left, stored.Top, RectW(stored), RectH(stored));
    for (size_t i = 0; i < axes.size(); ++i) {
        axes[i]->SetPixelRange(pixels);
        PositionAxisLabels(*axes[i], stored, m_labelSets[i]);
    }
}


double TssChartLayout::AxisFontPoints(const TssChartAxis& axis) const
{
    const TssChartFont* font = AxisFont(axis);
    // The base AxisFont doesn't return null, but an override may; the axis then counts as having a
    // 10-point font.
    return font ? font->GetSizeInPoints() : 10.0;
}

TRect TssChartLayout::MeasureAxisLabels(TssChartAxis& axis, const TRect& working, const TRect& plot,
                                          bool manualLayout, TssAxisLabelInfos& labels)
{
    // Axis labels are measured as they are drawn, without the margin chart texts keep around them.
    const double margins = 2.0 * m_chart.GetTextMargin();
    const TssChartAxis::TTextMeasure measure = [this, margins](const QString& text, const TssChartFont& font,
                                                                const QSizeF& limit) {
        // Returned early so that an empty label takes no room at all.
        if (text.isEmpty())
            return QSizeF(0, 0);
        const QSizeF size = m_chart.MeasureText(text, &font, font.DefaultSize(), limit, m_metrics);
        // The margin is removed once for each side: 30 x 16 measured with a margin of 3 counts as
        // 24 x 10. The floor of 0 keeps a tiny text from getting a negative size.
        return QSizeF(std::max(0.0, size.width() - margins), std::max(0.0, size.height() - margins));
    };
    TRect reach{0, 0, 0, 0};
    axis.MeasureLabels(working, plot, reach, labels, manualLayout, measure);
    return reach;
}

void TssChartLayout::PositionAxisLabels(TssChartAxis& axis, const TRect& plot, TssAxisLabelInfos& labels)
{
    axis.PositionLabels(plot, labels);
}

TssShapeProperties* TssChartLayout::AxisGridlines(const TssChartAxis& axis, bool major) const
{
    return major ? axis.MajorGridlines() : axis.MinorGridlines();
}

void TssChartLayout::BuildAxisShapes(TssChartAxis& axis)
{
    axis.AddAxisLineShapes(*this);
    axis.AddTickMarkShapes(*this);
}

const TssChartFont* TssChartLayout::AxisFont(const TssChartAxis& axis) const
{
    return &axis.Font();
}

TssShapeFillStyle* TssChartLayout::AxisLabelFill(const TssChartAxis& axis) const
{
    // Labels have no fill of their own here; they take that of the axis line.
    return axis.LineProperties().Fill();
}

IDefaultBorderStyleProvider* TssChartLayout::AxisBorderProvider(TssChartAxis& axis)
{
    return &axis;
}

// ---------------------------------------------------------------- the shape list

int TssChartLayout::AddShape(std::unique_ptr<TssShape> shape)
{
    m_shapes.push_back(std::move(shape));
    // The handle is an index into the list, so it holds only until the list is cleared or
    // reordered.
    return int(m_shapes.size()) - 1;
}

int TssChartLayout::AddBar(TssChartSeries* series, int point, const TRect& rect, bool ofPie)
{
    if (ofPie)
        return AddShape(std::make_unique<TssOfPieBarShape>(series, point, rect));
    return AddShape(std::make_unique<TssBarShape>(series, point, rect));
}

int TssChartLayout::AddPie(TssChartSeries* series, int point, const TRect& ellipse, const TRect& brush,
                             double start, double sweep)
{
    return AddShape(std::make_unique<TssPieShape>(series, point, ellipse, brush, start, sweep));
}

int TssChartLayout::AddDoughnut(TssChartSeries* series, int point, const TRect& hole, const TRect& outer,
                                  double start, double sweep)
{
    return AddShape(std::make_unique<TssDoughnutShape>(series, point, hole, outer, start, sweep));
}

int TssChartLayout::AddTangentLine(TssChartSeries* series, int point, int x1, int y1, int x2, int y2)
{
    return AddShape(std::make_unique<TssTangentLineShape>(series, point, x1, y1, x2, y2));
}

int TssChartLayout::AddPolyline(TssChartSeries* series, int point, const std::vector<QPoint>& points,
                                  const std::vector<int>& pointIndexes, bool smooth)
{
    // The two lists run in parallel: each vertex carries the index of the data point it came from.
    HX_ASSERT(points.size() == pointIndexes.size(), QStringLiteral("Spreadsheet/UssChartShapes"), __LINE__);
    auto line = std::make_unique<TssPolylineShape>(series, point);
    for (size_t i = 0; i < points.size(); ++i)
        line->AddPoint(points[i], pointIndexes[i]);
    line->Smooth = smooth;
    return AddShape(std::move(line));
}

int TssChartLayout::AddPolygon(TssChartSeries* series, int point, const std::vector<QPoint>& points)
{
    auto polygon = std::make_unique<TssPolygonShape>(series, point);
    for (const QPoint& p : points)
        polygon->AddPoint(p);
    return AddShape(std::move(polygon));
}

int TssChartLayout::AddBubble(TssChartSeries* series, int point, int cx, int cy, int radius, bool negative,
                                bool threeD)
{
    return AddShape(std::make_unique<TssBubbleShape>(series, point, cx, cy, radius, negative, threeD));
}

int TssChartLayout::AddMarker(TssChartSeries* series, int point, int x, int y)
{
    return AddShape(TssMarkerShape::Create(x, y, series, point));
}

void TssChartLayout::SetShare(int shape, double percentage, double value)
{
    // Takes a handle from one of the Add methods. A handle out of range makes at() throw, and one
    // for a shape that doesn't belong to a series fails the assertion.
    auto* series = dynamic_cast<TssSeriesShape*>(m_shapes.at(size_t(shape)).get());
    HX_ASSERT(series != nullptr, QStringLiteral("Spreadsheet/UssChartShapes"), __LINE__);
    series->Percentage = percentage;
    series->Value = value;
}

void TssChartLayout::AddVerticalLine(TssChartGraphic* group, const TssVecticalLineF& line,
                                       TssShapeProperties* properties)
{
    AddShape(std::make_unique<TssVecticalLine>(group, line, properties));
}

void TssChartLayout::AddAxisLine(bool radar, const QPoint& from, const QPoint& to, TssShapeProperties* line,
                                   IDefaultBorderStyleProvider* provider)
{
    AddShape(std::make_unique<TssAxisLineShape>(radar, from, to, line, provider));
}

QRectF TssChartLayout::AddText(const TssChartTextShape& text)
{
    return AddTextShape(std::make_unique<TssTextShape>(&m_chart, text, m_metrics));
}

QRectF TssChartLayout::AddTextShape(std::unique_ptr<TssTextShape> shape)
{
    // The box is read before the move, since the pointer is null afterwards.
    const QRectF box = shape->Bounds();
    AddShape(std::move(shape));
    return box;
}

QRectF TssChartLayout::AddTextAtBar(const TssChartTextShape& text, const TRect& bar, const QSizeF& limit,
                                      bool horizontal, TssLabelPosition fallback)
{
    auto shape = std::make_unique<TssTextShape>(&m_chart, text, m_metrics);
    // Placed before it is added, so the box handed back is where the text ends up, not where it
    // was first built.
    shape->PlaceAtBar(bar, limit, horizontal, fallback);
    return AddTextShape(std::move(shape));
}

QRectF TssChartLayout::AddTextAtPoint(const TssChartTextShape& text, const QPointF& point, const QSizeF& limit,
                                        TssLabelPosition fallback, double distance)
{
    auto shape = std::make_unique<TssTextShape>(&m_chart, text, m_metrics);
    shape->PlaceAtPoint(point, limit, fallback, distance);
    return AddTextShape(std::move(shape));
}


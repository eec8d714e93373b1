// An axis' labels (built, measured, placed), its line, the spokes of a radar
// chart and the tick marks. Every walk over axis values goes through
// AxisStepCount, so a unit from a file can neither stall a loop nor make it
// run without end; pixels come from the axis' pixel map, which stays finite.

#include "spreadsheet/charts/ssChartAxis.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include "common/base/HxException.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QString kChartAxisLayoutModule = QStringLiteral("Spreadsheet/UssChartAxis");
// Spokes a radar chart has at most, as many as any axis walk takes.
constexpr std::int64_t MaxAxisSteps = TssAxisStepper::MaxSteps;
constexpr double Pi = std::numbers::pi;

int Width(const TRect& r)
{
    return r.Right - r.Left;
}

int Height(const TRect& r)
{
    return r.Bottom - r.Top;
}

// The switch lists the four sides so that a new enumerator can draw a compiler warning; Bottom
// leaves it by `break` and shares the final return.
TssAxisPosition Opposite(TssAxisPosition position)
{
    switch (position) {
    case TssAxisPosition::Left:
        return TssAxisPosition::Right;
    case TssAxisPosition::Right:
        return TssAxisPosition::Left;
    case TssAxisPosition::Top:
        return TssAxisPosition::Bottom;
    case TssAxisPosition::Bottom:
        break;
    }
    return TssAxisPosition::Top;
}

bool AtLeftOrBottom(TssAxisPosition position)
{
    return position == TssAxisPosition::Left || position == TssAxisPosition::Bottom;
}

// Null properties, a missing line fill and an explicit TssNoFill all count as invisible.
// AddAxisLineShapes puts the axis line itself through the same test.
bool GridlinesVisible(const TssShapeProperties* properties)
{
    return properties && properties->LineFill() && !dynamic_cast<const TssNoFill*>(properties->LineFill());
}

// Spokes of a radar chart: the first at 12 o'clock, then clockwise.
double SpokeAngle(std::int64_t k, std::int64_t count)
{
    // With 4 spokes the angles are π/2, 0, -π/2 and -π: top, right, bottom, left. They fall from
    // π/2 and stay above -3π/2, which PlaceRadarLabels relies on to tell the sides apart. `count`
    // must not be 0.
    return Pi / 2 - double(k) * 2 * Pi / double(count);
}

QPoint RoundedPoint(double x, double y)
{
    return QPoint(ChartRound(x), ChartRound(y));
}

// The walks "within tolerance" of the maximum take it a little further.
double TolerantMaximum(double maximum)
{
    // For a maximum of 100 this adds 1e-13; the floor of 1e-15 keeps some tolerance when the
    // maximum is 0.
    return maximum + std::max(std::fabs(maximum) * 1e-15, 1e-15);
}

// Turns the upper end of a category range into a number of spokes. NaN, infinity and anything
// under 0.5 give 0, so callers must be ready for a chart without spokes.
std::int64_t SpokeCount(double maximum)
{
    if (!std::isfinite(maximum) || maximum < 0.5)
        return 0;
    // The inner limit of 1e15 comes before the cast because converting a double beyond the 64-bit
    // range is undefined; the outer one then bounds the loops over spokes.
    return std::min<std::int64_t>(MaxAxisSteps, std::int64_t(std::nearbyint(std::min(maximum, 1e15))));
}

} // namespace

double TssChartAxis::Zoom() const
{
    const TssChart* chart = Chart();
    return chart ? chart->Zoom() : 1.0;
}

// Five pixels for a 10 point font at zoom 1, in proportion to both, and at least 1 so that small
// fonts and low zooms keep a visible mark.
int TssChartAxis::MajorTickLength() const
{
    return std::max(1, ChartTrunc(m_font->GetSizeInPoints() / 10 * Zoom() * 5));
}

int TssChartAxis::MinorTickLength() const
{
    return std::max(1, ChartTrunc(m_font->GetSizeInPoints() / 10 * Zoom() * 3));
}

// The distance between the axis line and its labels: 10 pixels for a 10 point font at zoom 1.
// Unlike the tick lengths it is neither cut to whole pixels nor given a lower limit. MeasureLabels
// and PositionLabels must use the same gap, or the reserved margins would not fit the placed
// labels.
double TssChartAxis::LabelGap() const
{
    return m_font->GetSizeInPoints() / 10 * Zoom() * 10;
}

// True when the crossing axis runs from maximum to minimum, so that its two ends have changed
// places on screen. Without a crossing axis it is false.
bool TssChartAxis::CrossingMirrored() const
{
    return m_crossAxis && m_crossAxis->m_scaling.orientation == TssAxisScaling::MaxMin;
}

void TssChartAxis::GetCategoryLabel(int index, std::uint32_t& color, QString& text) const
{
    // Both outputs are reset first, so a caller gets the automatic colour and an empty text when
    // no series is linked.
    color = ChartAutoColor;
    text.clear();
    int dimension = -1;
    TssChartSeries* series = GetFirstLinkedSeries(dimension);
    if (!series)
        return;
    // Past the end of the data the value is empty, and so is its text.
    TssSeriesDatas& categories = series->GetSeriesValues(0);
    series->FormatDataValue(categories, index, GetNumberFormat(index), text, color, false, false, 0);
}

// Takes the widest and the tallest label, which may be two different ones, then the upright box
// around that rectangle once it is turned.
QSizeF TssChartAxis::GetLabelBox(const TssAxisLabelInfos& labels)
{
    if (labels.Labels.empty())
        return QSizeF(0, 0);
    double w = 0;
    double h = 0;
    for (const auto& label : labels.Labels) {
        w = std::max(w, double(label->TextWidth));
        h = std::max(h, double(label->TextHeight));
    }
    if (labels.Rotation == 0)
        return QSizeF(w, h);
    // Rotation counts in 60000ths of a degree: 5400000 is 90 degrees, which turns a 40 x 10 box
    // into 10 x 40. The absolute sine and cosine make the direction of the turn irrelevant.
    const double angle = labels.Rotation / 60000.0 * Pi / 180;
    const double c = std::fabs(std::cos(angle));
    const double s = std::fabs(std::sin(angle));
    return QSizeF(w * c + h * s, w * s + h * c);
}

// Builds one label for each `m_tickLabelSkip`-th category of the first linked series. The crossing
// axis must already be linked and be a value axis.
void TssChartAxis::CreateCategoryLabels(TssAxisLabelInfos& labels) const
{
    HX_ASSERT(m_crossAxis && m_crossAxis->IsValueAxis(), kChartAxisLayoutModule, __LINE__);
    int dimension = -1;
    TssChartSeries* series = GetFirstLinkedSeries(dimension);
    if (!series)
        return;
    const int count = series->GetSeriesValues(0).Count();
    const std::int32_t skip = std::max<std::int32_t>(1, m_tickLabelSkip);
    for (int k = 0; k < count; k += skip) {
        auto label = std::make_unique<TssAxisLabelInfo>();
        GetCategoryLabel(k, label->Color, label->Text);
        // Labels stand at range positions, not at data indexes: with a minimum of 1, a skip of 2
        // and 5 categories the values are 1, 3 and 5.
        label->Value = m_range.Minimum + k;
        labels.Labels.push_back(std::move(label));
    }
    if (m_radar) {
        // PlaceRadarLabels divides the circle by the number of labels, so a short list is filled
        // up with empty ones to match the spokes. With 3 labels and a range maximum of 5, two
        // empty ones follow.
        const std::int64_t spokes = SpokeCount(m_range.Maximum);
        while (std::int64_t(labels.Labels.size()) < spokes)
            labels.Labels.push_back(std::make_unique<TssAxisLabelInfo>());
    }
}

void TssChartAxis::CreateValueLabels(TssAxisLabelInfos& labels) const
{
    const double unit = GetMajorUnit();
    TssChart* chart = Chart();
    TssWorkbook* workbook = chart ? chart->Workbook() : nullptr;
    const TNumberFormat* format = GetNumberFormat(0);
    // Percent axes count in hundreds while number formats expect fractions, so a position of 50 is
    // formatted as 0.5. The label's Value stays 50, since that is what the pixel map understands.
    const bool percent = m_kind == Value && m_percent;
    // The axis' own format wins only when it exists and is not source-linked; otherwise a percent
    // axis takes a built-in format in place of the one from the series' cells.
    if (percent && (!m_numberFormat || m_sourceLinked) && workbook)
        format = workbook->NumberFormatter().GetBuiltinFormat(2);
    // The tolerant maximum keeps the topmost label when rounding carries the walk slightly past
    // the end: 0 to 100 by 20 should give six labels, 100 included.
    TssAxisStepper stepper(m_range.Minimum, TolerantMaximum(m_range.Maximum), unit, m_range.Unit);
    double walked = 0;
    for (std::int64_t i = 0; stepper.Next(walked); ++i) {
        // Counted from the minimum, so that the texts do not gather the walk's rounding.
        const double v = m_range.Minimum + double(i) * stepper.Unit();
        auto label = std::make_unique<TssAxisLabelInfo>();
        TssValue value;
        value.SetNumber(percent ? v / 100 : v);
        if (workbook)
            workbook->NumberFormatter().FormatValue(&value, format, label->Text, label->Color);
        else
            label->Text = value.GetText();
        label->Value = v;
        labels.Labels.push_back(std::move(label));
    }
}

// The room one label may take before the measuring callback has to wrap or cut it. It reads the
// pixel map through LengthToPixels, so MeasureLabels sets the pixel range first.
QSizeF TssChartAxis::LabelSizeLimit(const TRect& working, const TRect& plot, bool manualLayout,
                                     TssAxisPosition side) const
{
    if (m_kind == Value)
        return QSizeF(Width(plot), Height(plot));
    double w = Width(plot) / 2.0;
    double h = Height(plot) / 2.0;
    if (m_radar) {
        // The free strip on one side of the plot, taking the plot as centred. A manual layout
        // cannot shrink the plot, so the strip is all there is; otherwise half the plot's width is
        // allowed if that is more.
        const double free = (Width(working) - Width(plot)) / 2.0;
        w = manualLayout ? free : std::max(w, free);
        return QSizeF(std::max(0.0, w), std::max(0.0, h));
    }
    if (m_font->Rotation() != 0)
        return QSizeF(w, h);
    // Along the axis a label may fill the categories up to the next label: with 30 pixels per
    // category and a skip of 2 that is 60 pixels. Rotated labels have returned above with half the
    // plot each way.
    const double f = LengthToPixels(double(std::max<std::int32_t>(1, m_tickLabelSkip)));
    const bool horizontal = IsHorizontal();
    if (!manualLayout) {
        (horizontal ? w : h) = f;
        return QSizeF(w, h);
    }
    // In a manual layout the plot stays where it is, so across the axis only the strip between
    // plot and working area remains, less the gap: a plot starting 80 pixels in with a gap of 10
    // leaves 70. A strip narrower than the gap would go negative and is raised to 0 at the end.
    const double g = LabelGap();
    switch (side) {
    case TssAxisPosition::Left:
        w = plot.Left - working.Left - g;
        h = f;
        break;
    case TssAxisPosition::Top:
        h = plot.Top - working.Top - g;
        w = f;
        break;
    case TssAxisPosition::Right:
        w = working.Right - plot.Right - g;
        h = f;
        break;
    case TssAxisPosition::Bottom:
        h = working.Bottom - plot.Bottom - g;
        w = f;
        break;
    }
    return QSizeF(std::max(0.0, w), std::max(0.0, h));
}

// Builds the labels, measures them on a temporary pixel range and derives the margins from the
// result. Both this axis and its partner keep that temporary range afterwards, so their final
// ranges must be set before PositionLabels or any line is drawn. With tick labels set to None the
// label list stays empty and the margins stay 0.
void TssChartAxis::MeasureLabels(const TRect& working, const TRect& plot, TRect& margins, TssAxisLabelInfos& labels,
                                 bool manualLayout, const TTextMeasure& measure)
{
    margins = TRect{0, 0, 0, 0};
    labels.Labels.clear();
    labels.AxisPosition = std::uint8_t(m_position);
    labels.Rotation = m_font->Rotation();
    if (m_tickLabelPosition == TssTickLabelPosition::None)
        return;
    if (m_kind == Category)
        CreateCategoryLabels(labels);
    else
        CreateValueLabels(labels);
    // This changes the axis itself, not just the label data: the position and the High or Low
    // setting are overwritten and stay so after the call.
    if (m_kind == Value && m_radar) {
        // The values stand along the vertical spoke, left of it.
        m_position = TssAxisPosition::Left;
        m_tickLabelPosition = TssTickLabelPosition::NextTo;
        labels.AxisPosition = std::uint8_t(TssAxisPosition::Left);
    }
    if (labels.Labels.empty())
        return;
    // The temporary plot starts at 0, 0, so pixels are already offsets from its left and top
    // edges; only the right and bottom margins below need the size subtracted. The partner needs
    // the same range because the labels' distance from the plot is read from its map.
    const QRectF temporary(0, 0, Width(plot), Height(plot));
    SetPixelRange(temporary);
    if (m_crossAxis)
        m_crossAxis->SetPixelRange(temporary);
    const QSizeF limit = LabelSizeLimit(working, plot, manualLayout, m_position);
    for (auto& label : labels.Labels) {
        // Without a measuring callback, or with a size that is not finite, the label counts as
        // having no extent, which keeps NaN out of the margins.
        const QSizeF size = measure ? measure(label->Text, *m_font, limit) : QSizeF(0, 0);
        label->TextWidth = float(std::isfinite(size.width()) ? size.width() : 0);
        label->TextHeight = float(std::isfinite(size.height()) ? size.height() : 0);
        label->WrapWidth = std::isfinite(limit.width()) ? std::max(0.0, limit.width()) : 0;
    }
    if (m_radar) {
        if (m_kind == Value || manualLayout)
            return;
        // A trial placement around the current plot. The margins here are the overhang beyond
        // `working`, not beyond the plot: a label at X = -12 with working.Left = 0 gives a left
        // margin of -12. Labels that stay inside add nothing, as the maxima start at 0.
        PlaceRadarLabels(plot, labels);
        double left = 0, top = 0, right = 0, bottom = 0;
        for (const auto& label : labels.Labels) {
            left = std::max(left, double(working.Left) - label->X);
            top = std::max(top, double(working.Top) - label->Y);
            right = std::max(right, label->X + label->Width - double(working.Right));
            bottom = std::max(bottom, label->Y + label->Height - double(working.Bottom));
        }
        margins = TRect{-ChartRound(left), -ChartRound(top), ChartRound(right), ChartRound(bottom)};
        return;
    }
    if (!m_crossAxis)
        return;
    const QSizeF box = GetLabelBox(labels);
    TssAxisPosition side = m_position;
    // The anchor is a value on the crossing axis. By default it is the crossing point; High and
    // Low move it to one end of that axis. After the swap `a` is the end at the left or bottom of
    // the screen and `b` the opposite one.
    double anchor = m_crossValue;
    double a = m_crossAxis->m_range.Minimum;
    double b = m_crossAxis->m_range.Maximum;
    if (CrossingMirrored())
        std::swap(a, b);
    if (m_tickLabelPosition == TssTickLabelPosition::High) {
        // For a bottom axis crossing a range of 0 to 100, High puts the labels on top at 100 and
        // Low leaves them below at 0. If the crossing axis is mirrored, the top is at 0, and High
        // anchors there.
        side = Opposite(m_position);
        anchor = AtLeftOrBottom(m_position) ? b : a;
    } else if (m_tickLabelPosition == TssTickLabelPosition::Low) {
        anchor = AtLeftOrBottom(m_position) ? a : b;
    }
    // PositionLabels reads the side from here rather than from `m_position`, so High labels are
    // placed on the side measured here.
    labels.AxisPosition = std::uint8_t(side);
    const double p = m_crossAxis->ToPixel(anchor);
    const double g = LabelGap();
    switch (side) {
    case TssAxisPosition::Left:
        // With the axis at pixel 0, a gap of 10 and labels 30 wide this gives -40. An axis
        // crossing at pixel 100 gives 60: a positive value means that the labels fit inside the
        // plot.
        margins.Left = ChartRound(p - g - box.width());
        break;
    case TssAxisPosition::Top:
        margins.Top = ChartRound(p - g - box.height());
        break;
    case TssAxisPosition::Right:
        margins.Right = ChartRound(box.width() + p + g) - int(temporary.width());
        break;
    case TssAxisPosition::Bottom:
        margins.Bottom = ChartRound(box.height() + p + g) - int(temporary.height());
        break;
    }
    // A vertical axis keeps half the box height free beyond each end for its outermost labels. A
    // horizontal category axis with Between gets nothing at its ends, since its labels are centred
    // within their categories.
    if (side == TssAxisPosition::Left || side == TssAxisPosition::Right) {
        margins.Top = -ChartRound(box.height() / 2);
        margins.Bottom = ChartRound(box.height() / 2);
    } else if (m_kind == Value || (m_crossAxis->m_kind == Value && m_crossAxis->m_crossBetween == MidCat)) {
        const TssAxisLabelInfo* first = labels.Labels.front().get();
        const TssAxisLabelInfo* last = labels.Labels.back().get();
        // On a reversed axis the first label stands at the right end.
        if (m_scaling.orientation == TssAxisScaling::MaxMin)
            std::swap(first, last);
        margins.Left = -ChartRound(first->TextHeight / 2.0);
        margins.Right = ChartRound(last->TextHeight / 2.0);
    }
    // Stored as a value, not a pixel, because the plot may still change size; PositionLabels
    // converts it with the final pixel map.
    for (auto& label : labels.Labels)
        label->AnchorValue = anchor;
}

// Turns the measured sizes into rectangles in the plot's final place. It needs the side and
// anchors left by MeasureLabels and the final pixel ranges of both axes.
void TssChartAxis::PositionLabels(const TRect& plot, TssAxisLabelInfos& labels) const
{
    if (m_radar) {
        if (m_kind == Category) {
            PlaceRadarLabels(plot, labels);
            return;
        }
        const double g = LabelGap();
        const double cx = plot.Left + Width(plot) / 2.0;
        double y = plot.Top + Height(plot) / 2.0;
        // A radar axis covers only the radius, half of what the pixel map spans, hence half a unit
        // per step. If the map spreads 0 to 100 over 200 pixels, a unit of 20 moves 20 pixels and
        // five steps reach the rim. The first label is centred on the middle of the plot and the
        // others climb from there.
        const double step = LengthToPixels(GetMajorUnit() / 2);
        for (auto& label : labels.Labels) {
            label->Width = label->TextWidth;
            label->Height = label->TextHeight;
            label->X = float(cx - g - label->Width);
            label->Y = float(y - label->Height / 2);
            y -= step;
        }
        return;
    }
    if (!m_crossAxis)
        return;
    HX_ASSERT(m_kind == Value || m_crossAxis->IsValueAxis(), kChartAxisLayoutModule, __LINE__);
    const double g = LabelGap();
    const auto side = TssAxisPosition(labels.AxisPosition);
    const bool horizontal = IsHorizontal();
    const bool midCat = m_crossAxis->m_kind == Value && m_crossAxis->m_crossBetween == MidCat;
    // The length of one category, regardless of the label skip: a label is centred in its own
    // category, not across those it skips.
    const double c = LengthToPixels(1);
    for (auto& label : labels.Labels) {
        const double w = label->TextWidth;
        const double h = label->TextHeight;
        label->Width = float(w);
        label->Height = float(h);
        double x = 0;
        double y = 0;
        if (m_kind == Category) {
            // With Between the category starts at the value's pixel, so a 30 pixel text in a 50
            // pixel category is shifted by 10. With MidCat the value is the middle of the text,
            // which gives -15.
            double dx = midCat ? -w / 2 : (c - w) / 2;
            // Vertical categories extend upwards from their pixel: a text 10 high in a category of
            // 30 gets -20 and so covers -20 to -10, the middle of -30 to 0.
            double dy = midCat ? -h / 2 : -h - (c - h) / 2;
            // A reversed axis lays its categories out the other way from the same pixel, so the
            // offset is reflected: 10 with a width of 30 becomes -40. The centred MidCat offset of
            // -15 comes out unchanged.
            if (m_scaling.orientation == TssAxisScaling::MaxMin) {
                dx = -(dx + w);
                dy = -(dy + h);
            }
            if (horizontal) {
                x = ToPixel(label->Value) + dx;
                const double at = m_crossAxis->ToPixel(label->AnchorValue);
                y = side == TssAxisPosition::Top ? at - h - g : at + g;
            } else {
                y = ToPixel(label->Value) + dy;
                const double at = m_crossAxis->ToPixel(label->AnchorValue);
                x = side == TssAxisPosition::Left ? at - g - w : at + g;
            }
        } else if (horizontal) {
            x = ToPixel(label->Value) - w / 2;
            const double at = m_crossAxis->ToPixel(label->AnchorValue);
            y = side == TssAxisPosition::Top ? at - h - g : at + g;
        } else {
            y = ToPixel(label->Value) - h / 2;
            const double at = m_crossAxis->ToPixel(label->AnchorValue);
            x = side == TssAxisPosition::Left ? at - g - w : at + g;
        }
        label->X = float(x);
        label->Y = float(y);
    }
}

// Puts each label just outside the circle, on the side of its spoke facing away from the centre.
// The index in the list decides the spoke, not the label's Value.
void TssChartAxis::PlaceRadarLabels(const TRect& rect, TssAxisLabelInfos& labels) const
{
    HX_ASSERT(m_radar, kChartAxisLayoutModule, __LINE__);
    const auto n = std::int64_t(labels.Labels.size());
    if (n == 0)
        return;
    const double cx = rect.Left + Width(rect) / 2.0;
    const double cy = rect.Top + Height(rect) / 2.0;
    // The radius comes from the width alone, so a rectangle that is not square still gives a
    // circle around its middle.
    const double d = Width(rect) / 2.0 + LabelGap();
    for (std::int64_t k = 0; k < n; ++k) {
        TssAxisLabelInfo& label = *labels.Labels[std::size_t(k)];
        const double angle = SpokeAngle(k, n);
        const double ax = cx + d * std::cos(angle);
        const double ay = cy - d * std::sin(angle);
        const double w = label.TextWidth;
        const double h = label.TextHeight + 0.5;
        double x = 0;
        double y = ay - h / 2;
        // The vertical spokes are handled first, with the text centred above or below the point.
        // What remains is clearly right of the centre (angle above -π/2, text starts at the point)
        // or left of it (text ends there). With 5 labels the angles are 90, 18, -54, -126 and -198
        // degrees: one on top, two right, two left.
        if (ChartSame(angle, Pi / 2)) {
            x = ax - w / 2;
            y = ay - h;
        } else if (ChartSame(angle, -Pi / 2)) {
            x = ax - w / 2;
            y = ay;
        } else if (angle > -Pi / 2) {
            x = ax;
        } else {
            x = ax - w;
        }
        label.X = float(x);
        label.Y = float(y);
        label.Width = float(w);
        label.Height = float(h);
    }
}

void TssChartAxis::AddAxisLineShapes(IssChartShapeSink& sink)
{
    if (!GridlinesVisible(m_line.get()) || !m_crossAxis)
        return;
    if (m_radar) {
        // The category axis draws the spokes, as its range gives their number; the value axis adds
        // no line of its own.
        if (m_kind == Value)
            return;
        // A deleted radar category axis still draws its spokes as long as its labels are not None.
        if ((m_deleted && m_tickLabelPosition == TssTickLabelPosition::None) || ChartIsZero(m_range.Maximum))
            return;
        const TRect plot = m_plotArea ? m_plotArea->PlotRect : TRect{0, 0, 0, 0};
        const double cx = plot.Left + Width(plot) / 2.0;
        const double cy = plot.Top + Height(plot) / 2.0;
        const double r = Width(plot) / 2.0;
        const std::int64_t n = SpokeCount(m_range.Maximum);
        const QPoint centre = RoundedPoint(cx, cy);
        for (std::int64_t k = 0; k < n; ++k) {
            const double angle = SpokeAngle(k, n);
            // Spokes take the crossing axis' line style and are reported to the sink as belonging
            // to that axis, although the visibility test above looks at this axis' line.
            sink.AddAxisLine(true, centre, RoundedPoint(cx + r * std::cos(angle), cy - r * std::sin(angle)),
                             m_crossAxis->m_line.get(), m_crossAxis);
        }
        return;
    }
    if (m_deleted)
        return;
    // The position across comes from the partner's pixel map, the two ends from this axis' own, so
    // both need their final pixel range.
    const int across = m_crossAxis->ToPixelRounded(m_crossValue);
    const int from = ToPixelRounded(m_range.Minimum);
    const int to = ToPixelRounded(m_range.Maximum);
    if (IsHorizontal())
        sink.AddAxisLine(false, QPoint(from, across), QPoint(to, across), m_line.get(), this);
    else
        sink.AddAxisLine(false, QPoint(across, from), QPoint(across, to), m_line.get(), this);
}

void TssChartAxis::AddTickMarkShapes(IssChartShapeSink& sink)
{
    if (m_deleted || !m_crossAxis)
        return;
    if (!m_radar) {
        AddPlainTickMarks(sink, m_majorTickMark, MajorTickLength(), GetMajorUnit());
        AddPlainTickMarks(sink, m_minorTickMark, MinorTickLength(), GetMinorUnit());
        return;
    }
    // On a radar chart only the value axis has tick marks, and they give way to visible gridlines,
    // judged separately for major and minor.
    if (m_kind != Value)
        return;
    if (!GridlinesVisible(m_majorGridlines.get()))
        AddRadarTickMarks(sink, m_majorTickMark, MajorTickLength(), GetMajorUnit());
    if (!GridlinesVisible(m_minorGridlines.get()))
        AddRadarTickMarks(sink, m_minorTickMark, MinorTickLength(), GetMinorUnit());
}

// Draws one short line across the axis for each step of the range. The caller has already made
// sure that there is a crossing axis.
void TssChartAxis::AddPlainTickMarks(IssChartShapeSink& sink, TssTickMark kind, int length, double step)
{
    if (kind == TssTickMark::None)
        return;
    const bool horizontal = IsHorizontal();
    const bool mirrored = CrossingMirrored();
    const int g = m_crossAxis->ToPixelRounded(m_crossValue);
    // Pixels grow to the right and downwards, so the plot lies in the -1 direction from a bottom
    // axis and +1 from a left one. For a bottom axis at 300 with length 5, `h` is -5: In runs from
    // 300 to 295, Out from 305 to 300, Cross from 305 to 295.
    int d = horizontal ? -1 : 1;
    if (mirrored)
        d = -d;
    const int h = d * length;
    const TssAxisRange& crossing = m_crossAxis->m_range;
    // An axis at the far end of its partner has the plot on its other side, so In and Out change
    // sides. A top axis at pixel 50, at the maximum of an unmirrored partner, has `h` = -5, and In
    // then runs from 55 to 50. If the partner is mirrored, `d` is already turned round, and a top
    // or right axis needs no swap.
    const bool farEnd = ChartSame(m_crossValue, mirrored ? crossing.Minimum : crossing.Maximum);
    const bool farSide = m_position == TssAxisPosition::Top || m_position == TssAxisPosition::Right;
    const bool swap = farEnd && (farSide != mirrored);
    int a = g;
    int b = g;
    switch (kind) {
    case TssTickMark::Cross:
        a = g - h;
        b = g + h;
        break;
    case TssTickMark::In:
        a = swap ? g - h : g;
        b = swap ? g : g + h;
        break;
    case TssTickMark::Out:
        a = swap ? g : g - h;
        b = swap ? g + h : g;
        break;
    case TssTickMark::None:
        return;
    }
    TssAxisStepper stepper(m_range.Minimum, m_range.Maximum, step, m_range.Unit);
    double v = 0;
    while (stepper.Next(v)) {
        const int at = ToPixelRounded(v);
        if (horizontal)
            sink.AddAxisLine(false, QPoint(at, a), QPoint(at, b), m_line.get(), this);
        else
            sink.AddAxisLine(false, QPoint(a, at), QPoint(b, at), m_line.get(), this);
    }
}

// Draws a mark on each spoke at each step, at right angles to the spoke. The number of spokes
// comes from the crossing axis' range, as in AddAxisLineShapes, so the marks fall on the lines
// drawn there.
void TssChartAxis::AddRadarTickMarks(IssChartShapeSink& sink, TssTickMark kind, int length, double step)
{
    if (kind == TssTickMark::None || !m_crossAxis || !m_plotArea)
        return;
    const std::int64_t n = SpokeCount(m_crossAxis->m_range.Maximum);
    if (n <= 0)
        return;
    const TRect& plot = m_plotArea->PlotRect;
    const double cx = plot.Left + Width(plot) / 2.0;
    const double cy = plot.Top + Height(plot) / 2.0;
    // The walk starts one step above the minimum, since the minimum is the centre, where the
    // spokes meet.
    TssAxisStepper stepper(m_range.Minimum + step, TolerantMaximum(m_range.Maximum), step, m_range.Unit);
    // Uses the stepper's unit rather than `step`, so that the radius grows in pace with the values
    // the stepper returns. It is halved because the axis covers only the radius.
    const double c = LengthToPixels(stepper.Unit() / 2);
    double r = c;
    double v = 0;
    std::int64_t marks = 0;
    while (stepper.Next(v)) {
        // Every spoke gets a mark at every value: the marks, not the values, are what is bounded.
        marks += n;
        if (marks > MaxAxisSteps)
            throw EChartNumberError(TooManyAxisStepsText(MaxAxisSteps));
        // At the maximum the radius is taken straight from the plot, so the last marks sit on the
        // rim free of the rounding summed up in `r`.
        const double radius = ChartSame(v, m_range.Maximum) ? Width(plot) / 2.0 : r;
        for (std::int64_t k = 0; k < n; ++k) {
            const double angle = SpokeAngle(k, n);
            const double px = cx + radius * std::cos(angle);
            const double py = cy - radius * std::sin(angle);
            // The spoke's direction turned by a right angle, clockwise on screen: at 12 o'clock it
            // points right by `length`, at 3 o'clock down. In marks go that way from the spoke,
            // Out marks the opposite way, and Cross marks both.
            const double qx = length * std::sin(angle);
            const double qy = length * std::cos(angle);
            QPoint from = RoundedPoint(px, py);
            QPoint to = RoundedPoint(px + qx, py + qy);
            if (kind == TssTickMark::Out)
                to = RoundedPoint(px - qx, py - qy);
            else if (kind == TssTickMark::Cross)
                from = RoundedPoint(px - qx, py - qy);
            sink.AddAxisLine(true, from, to, m_line.get(), this);
        }
        r += c;
    }
}

#pragma once
// The flat list a chart is drawn from: each series point (or run of points)
// becomes one shape with a drawing key that orders it among the others, draws
// itself through the chart's backend and answers whether a pixel hits it, so
// the hint can name the point under the mouse.

#include "common/base/Rect.h"
#include "spreadsheet/charts/ssChartDrawingOrder.h"
#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/charts/ssChartTextMetrics.h"
#include "spreadsheet/paint/charts/ssChartBrushes.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TssChart;
class TssChartBackendGdip;
class TssChartFont;
class TssChartGraphic;
class TssChartSeries;
class TssManualLayout;
class TssShapeFillStyle;
class TssShapeLineStyle;
class TssShapeProperties;
struct TssChartTextShape;
struct TssResolvedStyles;

class TssShape {
public:
    virtual ~TssShape() = default;
    TssShape(const TssShape&) = delete;
    TssShape& operator=(const TssShape&) = delete;

    // Drawn in ascending order; the hint prefers the greater key.
    std::int64_t Key() const { return m_key; }
    void SetKey(std::int64_t key) { m_key = key; }
    // Whether the last drawing painted anything.
    bool Drawn() const { return m_drawn; }

    // Clipped to the plot rectangle while drawing, otherwise to the whole drawing.
    virtual bool ClipToPlotArea() const { return true; }
    virtual bool HitTest(int /*x*/, int /*y*/, int& /*pointIndex*/) const { return false; }
    virtual void Draw(TssChartBackendGdip& backend) = 0;

protected:
    TssShape() = default;
    std::int64_t m_key = 0;
    bool m_drawn = false;
};

class TssSeriesShape : public TssShape {
public:
    TssChartSeries* Series() const { return m_series; }
    int PointIndex() const { return m_pointIndex; }
    // The point's share of its series' total, in percent; set by the pie groups.
    double Percentage = 0;
    // The value of an aggregated point (the "other" slice).
    double Value = 0;

    virtual TssChartLayer GetLayer() const = 0;
    // The hint adds the rounded percentage.
    virtual bool ShowsPercentage() const { return false; }

protected:
    // Asserts a series; the key orders layer, then group, then series.
    TssSeriesShape(TssChartSeries* series, int pointIndex, TssChartLayer layer);
    // The point's styles, handed back also when the backend raises.
    template <typename Paint>
    bool WithPointStyles(int point, Paint paint);

    TssChartSeries* m_series;
    int m_pointIndex;
};

class TssBarShape : public TssSeriesShape {
public:
    static constexpr TssChartLayer Layer = TssChartLayer::Bars;
    // The rectangle as the group computed it: top may lie below bottom, right left of left.
    TssBarShape(TssChartSeries* series, int pointIndex, const TRect& rect);
    TssChartLayer GetLayer() const override { return Layer; }
    bool HitTest(int x, int y, int& pointIndex) const override;
    void Draw(TssChartBackendGdip& backend) override;
    const TRect& Rect() const { return m_rect; }

private:
    TRect m_rect;
};

class TssOfPieBarShape final : public TssBarShape {
public:
    using TssBarShape::TssBarShape;
    bool ShowsPercentage() const override { return true; }
};

// A slice of a round chart: two rectangles, a start and a sweep.
class TssSliceShape : public TssSeriesShape {
public:
    static constexpr TssChartLayer Layer = TssChartLayer::Slices;
    TssChartLayer GetLayer() const override { return Layer; }
    bool ClipToPlotArea() const override { return false; }
    bool ShowsPercentage() const override { return true; }

protected:
    TssSliceShape(TssChartSeries* series, int pointIndex, const TRect& first, const TRect& second, double start,
                  double sweep);
    TRect m_first;
    TRect m_second;
    double m_start;
    double m_sweep;
};

class TssPieShape final : public TssSliceShape {
public:
    // `ellipse` is the square of the whole circle, `brush` the slice's bounding box.
    TssPieShape(TssChartSeries* series, int pointIndex, const TRect& ellipse, const TRect& brush, double start,
                double sweep)
        : TssSliceShape(series, pointIndex, ellipse, brush, start, sweep)
    {
    }
    bool HitTest(int x, int y, int& pointIndex) const override;
    void Draw(TssChartBackendGdip& backend) override;
};

class TssDoughnutShape final : public TssSliceShape {
public:
    // The squares of the inner and outer circles.
    TssDoughnutShape(TssChartSeries* series, int pointIndex, const TRect& hole, const TRect& outer, double start,
                     double sweep)
        : TssSliceShape(series, pointIndex, hole, outer, start, sweep)
    {
    }
    bool HitTest(int x, int y, int& pointIndex) const override;
    void Draw(TssChartBackendGdip& backend) override;
};

// Points grow a bounding rectangle that starts inverted (nothing inside).
struct TssShapeBounds {
    int Left = 2147483647;
    int Top = 2147483647;
    int Right = -2147483647;
    int Bottom = -2147483647;
    void Grow(const QPoint& p);
    bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
    // x, y, width, height for the brushes.
    QRect BrushRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

class TssPolylineShape final : public TssSeriesShape {
public:
    static constexpr TssChartLayer Layer = TssChartLayer::Lines;
    TssPolylineShape(TssChartSeries* series, int pointIndex);
    void AddPoint(const QPoint& point, int pointIndex);
    bool Smooth = false;
    TssChartLayer GetLayer() const override { return Layer; }
    // Each segment takes the style of its end point; a smoothed line keeps its tangents across them.
    void Draw(TssChartBackendGdip& backend) override;
    // Segments the last drawing left invisible do not hit; before any drawing all do.
    bool HitTest(int x, int y, int& pointIndex) const override;

private:
    std::vector<QPoint> m_points;
    std::vector<int> m_indexes;
    std::vector<bool> m_visible;
    TssShapeBounds m_bounds;
};

class TssPolygonShape final : public TssSeriesShape {
public:
    static constexpr TssChartLayer Layer = TssChartLayer::Polygons;
    TssPolygonShape(TssChartSeries* series, int pointIndex);
    void AddPoint(const QPoint& point);
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    QPoint GetPoint(int index) const { return m_points.at(static_cast<size_t>(index)); }
    TssChartLayer GetLayer() const override { return Layer; }
    void Draw(TssChartBackendGdip& backend) override;
    // Even-odd inside; the hit names the vertex that starts the run of x it falls in.
    bool HitTest(int x, int y, int& pointIndex) const override;

private:
    std::vector<QPoint> m_points;
    TssShapeBounds m_bounds;
};

class TssBubbleShape final : public TssSeriesShape {
public:
    static constexpr TssChartLayer Layer = TssChartLayer::Lines;
    TssBubbleShape(TssChartSeries* series, int pointIndex, int cx, int cy, int radius, bool negative, bool threeD);
    TssChartLayer GetLayer() const override { return Layer; }
    bool ClipToPlotArea() const override { return false; }
    bool HitTest(int x, int y, int& pointIndex) const override;
    // A negative bubble is white with a black 2.25-point outline whatever the series says.
    void Draw(TssChartBackendGdip& backend) override;

private:
    int m_cx;
    int m_cy;
    int m_radius;
    bool m_negative;
    bool m_threeD;
};

class TssMarkerShape final : public TssSeriesShape, public IDefaultBorderStyleProvider {
public:
    static constexpr TssChartLayer Layer = TssChartLayer::Markers;
    // The series' symbol and size for the point, centred on (x, y).
    static std::unique_ptr<TssMarkerShape> Create(int x, int y, TssChartSeries* series, int pointIndex);
    TssChartLayer GetLayer() const override { return Layer; }
    // A marker on the plot's edge is drawn whole; one wholly outside is cut away.
    bool ClipToPlotArea() const override;
    bool HitTest(int x, int y, int& pointIndex) const override;
    void Draw(TssChartBackendGdip& backend) override;
    float GetDefaultBorderWidth() override { return 0.75f; }
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Square; }
    // Edges of the marker's square.
    TRect Square() const;

private:
    TssMarkerShape(TssChartSeries* series, int pointIndex, int x, int y);
    int m_cx;
    int m_cy;
    TssMarkerSymbol m_symbol;
    double m_halfSize;
};

// A connector of an of-pie chart between the pie and the bar of its "other"
// slice, drawn with the group's series lines; it never counts as drawn.
class TssTangentLineShape final : public TssSeriesShape {
public:
    static constexpr TssChartLayer Layer = TssChartLayer::TangentLines;
    TssTangentLineShape(TssChartSeries* series, int pointIndex, int x1, int y1, int x2, int y2);
    TssChartLayer GetLayer() const override { return Layer; }
    bool ClipToPlotArea() const override { return false; }
    // The group must be an of-pie group.
    void Draw(TssChartBackendGdip& backend) override;

private:
    int m_x1;
    int m_y1;
    int m_x2;
    int m_y2;
};

// A drop, high-low or series line of a grouped chart, drawn after every series shape.
class TssVecticalLine final : public TssShape, public IDefaultBorderStyleProvider {
public:
    // Group and properties required, none of the line's values unset.
    TssVecticalLine(TssChartGraphic* group, const TssVecticalLineF& line, TssShapeProperties* properties);
    void Draw(TssChartBackendGdip& backend) override;
    float GetDefaultBorderWidth() override { return 0.75f; }
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Square; }
    const TssVecticalLineF& Line() const { return m_line; }

private:
    TssChartGraphic* m_group;
    TssVecticalLineF m_line;
    TssShapeProperties* m_properties;
};

// One straight line of an axis (its line, a spoke or a tick mark), not clipped.
class TssAxisLineShape final : public TssShape {
public:
    TssAxisLineShape(bool radar, const QPoint& from, const QPoint& to, TssShapeProperties* line,
                     IDefaultBorderStyleProvider* provider);
    bool ClipToPlotArea() const override { return false; }
    void Draw(TssChartBackendGdip& backend) override;
    QPoint From() const { return m_from; }
    QPoint To() const { return m_to; }

private:
    QPoint m_from;
    QPoint m_to;
    TssShapeProperties* m_line;
    IDefaultBorderStyleProvider* m_provider;
};

// A text of the chart (title, data label): its own font and box styles, a box
// placed by its creator, drawn centred in the box and turned about its centre.
class TssTextShape final : public TssShape {
public:
    // The record's font, fill, line fill and line cloned for `chart`; without
    // them a font of the record's default size, no fill and a default line.
    // Measured by `metrics`.
    TssTextShape(TssChart* chart, const TssChartTextShape& record,
                 const IssChartTextMetrics& metrics = ScreenChartTextMetrics());
    ~TssTextShape() override;
    bool ClipToPlotArea() const override { return false; }
    void Draw(TssChartBackendGdip& backend) override;

    void SetBounds(const QRectF& bounds);
    const QRectF& Bounds() const { return m_bounds; }
    // Halves to even.
    const TRect& IntBounds() const { return m_intBounds; }
    const QString& Text() const { return m_text; }
    TssLabelPosition Position() const { return m_position; }
    const TssManualLayout* Layout() const { return m_layout; }
    // The text's size in its font within `limit`, text margins included.
    QSizeF MeasureText(const QSizeF& limit) const;
    // Measured and placed against a bar or a point; a manual layout then moves it.
    void PlaceAtBar(const TRect& bar, const QSizeF& limit, bool horizontal, TssLabelPosition fallback);
    void PlaceAtPoint(const QPointF& point, const QSizeF& limit, TssLabelPosition fallback, double distance);

private:
    // The plot area's outer rectangle, which a manual layout places in.
    TRect LayoutOuter() const;
    // The average width of a character in the text's font.
    double CharacterWidth() const;

    TssChart* m_chart;
    const IssChartTextMetrics& m_metrics;
    QString m_text;
    QRectF m_bounds;
    TRect m_intBounds{};
    std::uint32_t m_color;
    TssLabelPosition m_position;
    std::int32_t m_defaultSize;
    std::unique_ptr<TssChartFont> m_font;
    std::unique_ptr<TssShapeFillStyle> m_fill;
    std::unique_ptr<TssShapeFillStyle> m_lineFill;
    std::unique_ptr<TssShapeLineStyle> m_line;
    const TssManualLayout* m_layout;
};

// The hover text of the series point under (x, y) among `shapes` (drawn series
// shapes only; a later hit wins with a greater key or a greater point index): the series
// and point, the value unless it is an area, the share for slices.
bool ChartShapesHintText(const std::vector<std::unique_ptr<TssShape>>& shapes, int x, int y, QString& text);

// Where a label of measured `size` stands against a bar (edges as the group
// computed them, possibly reversed) or a point, `margin` apart: its box
// (x, y, width, height). NotSet takes `fallback`; a manual layout is applied
// by the caller to the box's corner.
QRectF PlaceLabelAtBar(const TRect& bar, const QSizeF& size, double margin, bool horizontal,
                       TssLabelPosition position, TssLabelPosition fallback);
QRectF PlaceLabelAtPoint(const QPointF& point, const QSizeF& size, double margin, TssLabelPosition position,
                         TssLabelPosition fallback, double distance);

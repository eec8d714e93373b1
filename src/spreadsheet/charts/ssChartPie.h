#pragma once
// The groups of "pieChart", "ofPieChart" and "doughnutChart". Pie and of-pie
// lay out in a unit system mapped onto the plot (a circle of radius 1 touches
// its top and bottom); the doughnut works in pixels.

#include "spreadsheet/charts/ssChartPlotArea.h"

#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// A linear map between unit coordinates and one pixel direction.
class TssTransformAxe {
public:
    // Equal (or unusable) bounds raise "TssTransformAxe.Initialize: invalid bounds".
    void Initialize(int offset, double length, double first, double second, bool reversed);
    double ToPixel(double value) const { return (value - m_origin) * m_scale + m_length + m_offset; }
    int ToPixelRounded(double value) const;
    double FromPixel(double pixel) const { return (pixel - m_length - m_offset) / m_scale + m_origin; }
    double LengthToPixels(double length) const;
    double PixelsToLength(double pixels) const;
    double Lower() const { return m_lower; }
    double Upper() const { return m_upper; }

private:
    int m_offset = 0;
    double m_length = 0;
    double m_lower = 0;
    double m_upper = 1;
    double m_origin = 0;
    double m_scale = 1;
};

// One slice in unit coordinates; angles in radians, counter-clockwise.
struct TssPieF {
    double CenterX = 0;
    double CenterY = 0;
    double Radius = 0;
    double Start = 0;
    double Sweep = 0;
    double Percentage = 0;
    int Point = 0;
};

// One segment of an of-pie chart's bar, unit coordinates.
struct TssBarF {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    double Percentage = 0;
    int Point = 0;
};

// True when the angle lies on the arc from `start` over `sweep` (a full turn holds every angle).
bool PieArcContains(double start, double sweep, double angle);
// The two angles at which the tangents from `point` touch the circle; none
// when the point lies on or inside it (the connectors then join arc ends).
std::optional<std::pair<double, double>> PieTangentAngles(const QPointF& center, double radius, const QPointF& point);

class TssChartWidthPie : public TssChartGraphic {
public:
    using TssChartGraphic::TssChartGraphic;
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Flat; }
    bool VaryColorsWithManySeries() const override { return true; }
    std::unique_ptr<TssChartSeries> CreateSeries() override;
    std::uint8_t SeriesElements() const override { return SeriesExplosion; }
    bool IsPieKind() const override { return true; }
    // Sets the unit system up on the plot rectangle; subclasses call it first.
    void BuildShapes(IssChartShapeSink& sink) override;

    const TssTransformAxe& XAxe() const { return m_x; }
    const TssTransformAxe& YAxe() const { return m_y; }

protected:
    // The slice moved out along its middle angle by `explosion` percent of its radius.
    static TssPieF MakeSlice(double cx, double cy, double radius, double start, double sweep, double percentage,
                             int point, int explosion);
    // A point's value when it converts and is finite.
    bool SliceValue(TssChartSeries& series, int point, double& value) const;
    static int ExplosionOf(const TssChartSeries& series, int point);
    int AddSliceShape(IssChartShapeSink& sink, TssChartSeries* series, const TssPieF& slice, double value);
    void AddSliceLabel(IssChartShapeSink& sink, TssChartSeries& series, const TssPieF& slice, bool isOther,
                       double value);
    QPointF UnitToPixel(double x, double y) const { return QPointF(m_x.ToPixel(x), m_y.ToPixel(y)); }
    QPointF UnitToPixel(const QPointF& p) const { return UnitToPixel(p.x(), p.y()); }
    // Where a label of `size` pixels is centred (unit coordinates) at the
    // slice's rim: inside it ("inEnd") or outside ("outEnd"); `margin` is the
    // text margin in unit lengths.
    QPointF SliceLabelCentre(const TssPieF& slice, const QSizeF& size, double margin, bool outside) const;
    // True when the label's box, shrunk by the margin, lies within the slice.
    bool LabelFitsSlice(const TssPieF& slice, const QPointF& centre, const QSizeF& size, double margin) const;

    TssTransformAxe m_x;
    TssTransformAxe m_y;
};

class TssPieChart final : public TssChartWidthPie {
public:
    using TssChartWidthPie::TssChartWidthPie;
    bool LoadChildElement(const TssColorXmlElement& element) override;
    void SaveHeader(IssChartXmlWriter& writer) const override;
    void SaveTrailer(IssChartXmlWriter& writer) const override;
    void Clear() override;
    void Assign(const TssChartGraphic& source) override;
    QString GetElementName() const override { return QStringLiteral("pieChart"); }
    TssPlotShape GetPlotShape() const override { return TssPlotShape::Square; }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override;
    void BuildShapes(IssChartShapeSink& sink) override;

    std::int32_t FirstSliceAngle() const { return m_firstSliceAngle; }

private:
    std::int32_t m_firstSliceAngle = 0;
};

class TssDoughnutChart final : public TssChartGraphic {
public:
    static constexpr std::int32_t DefaultHoleSize = 50;
    using TssChartGraphic::TssChartGraphic;
    bool LoadChildElement(const TssColorXmlElement& element) override;
    void SaveHeader(IssChartXmlWriter& writer) const override;
    void SaveTrailer(IssChartXmlWriter& writer) const override;
    void Clear() override;
    void Assign(const TssChartGraphic& source) override;
    QString GetElementName() const override { return QStringLiteral("doughnutChart"); }
    TssPlotShape GetPlotShape() const override { return TssPlotShape::Square; }
    bool VaryColorsWithManySeries() const override { return true; }
    bool IsPieKind() const override { return true; }
    std::unique_ptr<TssChartSeries> CreateSeries() override;
    std::uint8_t SeriesElements() const override { return SeriesExplosion; }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override;
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Flat; }
    void BuildShapes(IssChartShapeSink& sink) override;

    std::int32_t FirstSliceAngle() const { return m_firstSliceAngle; }
    std::int32_t HoleSize() const { return m_holeSize; }

private:
    void WriteOptions(IssChartXmlWriter& writer) const;

    std::int32_t m_firstSliceAngle = 0;
    std::int32_t m_holeSize = DefaultHoleSize;
};

class TssOfPieChart final : public TssChartWidthPie {
public:
    static constexpr std::int32_t DefaultSecondSize = 75;
    static constexpr std::int32_t DefaultGapWidth = 100000;
    explicit TssOfPieChart(TssChartPlotArea* plotArea);
    ~TssOfPieChart() override;
    bool LoadChildElement(const TssColorXmlElement& element) override;
    void SaveHeader(IssChartXmlWriter& writer) const override;
    void SaveTrailer(IssChartXmlWriter& writer) const override;
    void AfterLoad() override;
    void Clear() override;
    void Assign(const TssChartGraphic& source) override;
    QString GetElementName() const override { return QStringLiteral("ofPieChart"); }
    TssPlotShape GetPlotShape() const override { return TssPlotShape::TwoByOne; }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override;
    void BuildShapes(IssChartShapeSink& sink) override;

    bool SecondIsBar() const { return m_bar; }
    std::int32_t SecondSize() const { return m_secondSize; }
    std::int32_t GapWidth() const { return m_gapWidth; }
    TssSplitType SplitType() const { return m_splitType; }
    double SplitPosition() const { return m_splitPosition; }
    const std::set<int>& CustomSplit() const { return m_customSplit; }
    TssShapeProperties* SeriesLines() const { return m_seriesLines.get(); }
    // The connectors between the two pies are drawn with these.
    TssShapeProperties* SeriesLineProperties() const override { return m_seriesLines.get(); }
    // Which of the series' converting points go to the second plot; both
    // lists empty when nothing is split.
    void Split(TssChartSeries& series, std::vector<int>& main, std::vector<int>& second) const;

private:
    void WriteOptions(IssChartXmlWriter& writer) const;
    void AddConnector(IssChartShapeSink& sink, TssChartSeries* series, const QPointF& from, const QPointF& to);
    void AddBarConnectors(IssChartShapeSink& sink, TssChartSeries& series, const TssPieF& other,
                          const std::vector<TssBarF>& segments);
    // One connector from the "other" slice to each second-pie slice the
    // tangents between both pies meet, along the two slices' common tangent.
    void AddPieConnectors(IssChartShapeSink& sink, TssChartSeries& series, const TssPieF& other,
                          const std::vector<TssPieF>& slices);
    // `towards`: the angle at which the tangents between both pies met the slice.
    void AddSliceConnector(IssChartShapeSink& sink, TssChartSeries& series, const TssPieF& other,
                           const TssPieF& slice, double towards);

    bool m_bar = false;
    std::int32_t m_secondSize = DefaultSecondSize;
    std::int32_t m_gapWidth = DefaultGapWidth;
    TssSplitType m_splitType = TssSplitType::Auto;
    double m_splitPosition = 0;
    std::set<int> m_customSplit;
    std::unique_ptr<TssShapeProperties> m_seriesLines;
};

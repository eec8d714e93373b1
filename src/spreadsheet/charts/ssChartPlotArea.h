#pragma once
// The plot area holds a chart's groups (one per chart-type element) and its
// axes, links groups to axes, reads and writes "plotArea" and keeps the
// rectangles of the last layout. `TssChartGraphic` is the base of every
// chart group; `TssChartGraphicFactory` maps element names to group classes
// (one process-wide instance, made on the charting start-up row).

#include "spreadsheet/charts/ssChartAxis.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/charts/ssChartStyles.h"

#include "common/base/Rect.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class IssChartShapeSink;
class TssChartPlotArea;

// The shape the layout gives the plot rectangle.
enum class TssPlotShape : std::uint8_t { None, Square, TwoByOne };

class TssChartGraphic : public IDefaultBorderStyleProvider {
public:
    explicit TssChartGraphic(TssChartPlotArea* plotArea);
    ~TssChartGraphic() override;
    TssChartGraphic(const TssChartGraphic&) = delete;
    TssChartGraphic& operator=(const TssChartGraphic&) = delete;

    virtual bool LoadChildElement(const TssColorXmlElement& /*element*/) { return false; }
    virtual void SaveHeader(IssChartXmlWriter& /*writer*/) const {}
    virtual void SaveTrailer(IssChartXmlWriter& /*writer*/) const {}
    // `outFlag` is always false; `categoryLike` set when some series' data count as categories.
    virtual void GetValueRange(int dimension, double& minimum, bool& outFlag, bool& categoryLike, double& maximum);
    virtual bool VaryColorsWithManySeries() const { return false; }
    virtual void AfterLoad() {}
    // The largest size of a data label's text: 1.33 times the pixel length
    // of the first axis's unit, half the plot's height.
    virtual QSize GetMaxLabelSize() const;
    virtual void Clear();
    float GetDefaultBorderWidth() override { return 0.75f; }
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Round; }
    virtual void Assign(const TssChartGraphic& source);
    virtual QString GetElementName() const = 0;
    virtual std::unique_ptr<TssChartSeries> CreateSeries() = 0;
    virtual TssPlotShape GetPlotShape() const { return TssPlotShape::None; }
    virtual bool ShowsMarkers() const { return false; }
    virtual bool IsLineKind() const { return false; }
    virtual bool GetNumericValue(const TssValue& value, double& number) const;
    virtual std::unique_ptr<TssShapeFillStyle> GetDefaultSeriesFill(const TssChartSeries& series, int point);
    virtual std::unique_ptr<TssShapeFillStyle> GetDefaultSeriesLineFill(const TssChartSeries& series, int point);
    virtual std::unique_ptr<TssShapeFillStyle> GetDefaultMarkerFill(const TssChartSeries& series, int point);
    virtual std::unique_ptr<TssShapeFillStyle> GetDefaultMarkerLineFill(const TssChartSeries& series, int point);
    virtual bool AllSeriesComplete() const;
    // The lines an of-pie group draws between its pie and its bar; null for other groups.
    virtual TssShapeProperties* SeriesLineProperties() const { return nullptr; }
    // Turns its visible series into shapes added to `sink` (the renderer's shape list).
    virtual void BuildShapes(IssChartShapeSink& /*sink*/) {}
    // What the group's kind of series holds (TssSeriesElement bits) in the XLSX form.
    virtual std::uint8_t SeriesElements() const = 0;
    // A group with grouping ("barChart", "lineChart", "areaChart").
    virtual bool HasGrouping() const { return false; }
    // "scatterChart", "bubbleChart".
    virtual bool IsXYKind() const { return false; }
    virtual bool IsRadarKind() const { return false; }
    // "pieChart", "ofPieChart", "doughnutChart".
    virtual bool IsPieKind() const { return false; }
    virtual std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const = 0;

    std::unique_ptr<TssChartGraphic> Clone(TssChartPlotArea* plotArea) const;
    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;
    void PrepareSeries();
    int GetMaxPointCount(int dimension);
    void RenameSheet(const QString& oldName, const QString& newName);
    bool IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const;
    bool ShiftRows(const TssSheet* sheet, const TssRect& range, int count);
    void ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat);

    TssChartPlotArea* PlotArea() const { return m_plotArea; }
    TssChart* Chart() const;
    const std::vector<std::unique_ptr<TssChartSeries>>& Series() const { return m_series; }
    const std::vector<TssChartSeries*>& VisibleSeries() const { return m_visibleSeries; }
    TssDataLabels* DataLabels() const { return m_labels.get(); }
    std::vector<TssChartAxis*>& Axes() { return m_axes; }
    const std::vector<TssChartAxis*>& Axes() const { return m_axes; }
    const std::vector<std::uint32_t>& AxisIds() const { return m_axisIds; }
    std::int32_t GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(std::int32_t index) { m_groupIndex = index; }
    TssChartAxis* ReplacedFirstAxis() const { return m_replacedFirstAxis; }
    void SetReplacedFirstAxis(TssChartAxis* axis) { m_replacedFirstAxis = axis; }
    bool VaryColors() const { return m_varyColors; }

protected:
    // A label width of 1.33 times `unit` on `axis`, in pixels.
    static int LabelWidthOfUnit(const TssChartAxis& axis, double unit);

    std::vector<std::unique_ptr<TssChartSeries>> m_series;
    std::vector<TssChartSeries*> m_visibleSeries;
    std::unique_ptr<TssDataLabels> m_labels;
    TssChartPlotArea* m_plotArea;
    std::vector<TssChartAxis*> m_axes;
    std::vector<std::uint32_t> m_axisIds;
    std::int32_t m_groupIndex = -1;
    TssChartAxis* m_replacedFirstAxis = nullptr;
    bool m_varyColors = false;
};

class TssChartGraphicFactory {
public:
    using TMaker = std::function<std::unique_ptr<TssChartGraphic>(TssChartPlotArea*)>;

    TssChartGraphicFactory();
    // A group class under its element name (the concrete groups register here).
    void Register(const QString& elementName, TMaker maker);
    void Unregister(const QString& elementName);
    bool IsChartElement(const QString& name) const;
    // Raises "chart type \"%s\" not supported" for a known unsupported name; null for an unknown one.
    std::unique_ptr<TssChartGraphic> CreateGraphic(const QString& name, TssChartPlotArea* plotArea) const;

private:
    std::map<QString, TMaker> m_classes;
    std::set<QString> m_unsupported;
};

// The factory the chart reader asks, null until the charting start-up row
// installs one: a plot area read without it holds no groups. Tests install
// their own and may register test groups on it.
std::shared_ptr<TssChartGraphicFactory> ChartGraphics();
void SetChartGraphics(std::shared_ptr<TssChartGraphicFactory> factory);
// The start-up row's pair: a standard factory unless one is installed; none.
void InstallChartGraphics();
void RemoveChartGraphics();

class TssChartPlotArea : public IDefaultBorderStyleProvider {
public:
    explicit TssChartPlotArea(TssChart* chart);
    ~TssChartPlotArea() override;
    TssChartPlotArea(const TssChartPlotArea&) = delete;
    TssChartPlotArea& operator=(const TssChartPlotArea&) = delete;

    void Clear();
    void Assign(const TssChartPlotArea& source);
    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;
    void LinkAxes();
    // Every axis' range, then where each crosses its partner (which needs both ranges).
    void ComputeAxisRanges();
    TssPlotShape GetPlotShape() const;

    float GetDefaultBorderWidth() override { return 0.75f; }
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Flat; }

    TssChart* Chart() const { return m_chart; }
    const TssManualLayout* Layout() const { return m_layout.get(); }
    const std::vector<std::unique_ptr<TssChartGraphic>>& Groups() const { return m_groups; }
    const std::vector<std::unique_ptr<TssChartAxis>>& Axes() const { return m_axes; }
    TssShapeProperties& ShapeProperties() { return *m_shapeProperties; }
    // Set by the last layout.
    TRect PlotRect;
    TRect OuterRect;
    TRect InnerRect;

private:
    TssChart* m_chart;
    std::unique_ptr<TssManualLayout> m_layout;
    std::vector<std::unique_ptr<TssChartGraphic>> m_groups;
    std::vector<std::unique_ptr<TssChartAxis>> m_axes;
    std::unique_ptr<TssShapeProperties> m_shapeProperties;
};

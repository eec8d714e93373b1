#pragma once
// The group of "radarChart": one spoke per category, clockwise from twelve
// o'clock, each series a closed line (or a filled shape) around the centre.

#include "spreadsheet/charts/ssChartPlotArea.h"

class TssRadarChart final : public TssChartGraphic {
public:
    using TssChartGraphic::TssChartGraphic;

    bool LoadChildElement(const TssColorXmlElement& element) override;
    void SaveHeader(IssChartXmlWriter& writer) const override;
    float GetDefaultBorderWidth() override { return m_style == TssRadarStyle::Filled ? 0.75f : 2.25f; }
    void Clear() override;
    void Assign(const TssChartGraphic& source) override;
    TssPlotShape GetPlotShape() const override { return TssPlotShape::Square; }
    bool ShowsMarkers() const override { return m_style == TssRadarStyle::Marker; }
    bool IsLineKind() const override { return m_style != TssRadarStyle::Filled; }
    bool IsRadarKind() const override { return true; }
    bool VaryColorsWithManySeries() const override { return true; }
    QString GetElementName() const override { return QStringLiteral("radarChart"); }
    std::unique_ptr<TssChartSeries> CreateSeries() override;
    std::uint8_t SeriesElements() const override { return SeriesMarker; }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override;
    std::unique_ptr<TssShapeFillStyle> GetDefaultSeriesLineFill(const TssChartSeries& series, int point) override;
    void BuildShapes(IssChartShapeSink& sink) override;

    TssRadarStyle Style() const { return m_style; }

private:
    // Beyond the point along its spoke, on the side the spoke points to.
    void AddLabel(IssChartShapeSink& sink, TssChartSeries& series, int point, double number, const QPointF& centre,
                  double radius, double angle) const;

    TssRadarStyle m_style = TssRadarStyle::Standard;
};

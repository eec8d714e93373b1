#pragma once
// The groups of "lineChart" and "areaChart": standard, stacked or percent
// stacked like bars, one polyline (or filled polygon) per series across the
// categories, with drop lines and, for lines, high-low lines and markers.

#include "spreadsheet/charts/ssChartGrouping.h"

#include <memory>

class TssPointRun;

class TssLineChart final : public TssChartWithGrouping {
public:
    using TssChartWithGrouping::TssChartWithGrouping;

    bool LoadChildElement(const TssColorXmlElement& element) override;
    void SaveTrailer(IssChartXmlWriter& writer) const override;
    float GetDefaultBorderWidth() override { return 2.25f; }
    void Clear() override;
    void Assign(const TssChartGraphic& source) override;
    bool ShowsMarkers() const override { return m_marker; }
    bool IsLineKind() const override { return true; }
    QString GetElementName() const override { return QStringLiteral("lineChart"); }
    std::unique_ptr<TssChartSeries> CreateSeries() override;
    std::uint8_t SeriesElements() const override { return SeriesMarker | SeriesSmooth; }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override;
    std::unique_ptr<TssShapeFillStyle> GetDefaultSeriesLineFill(const TssChartSeries& series, int point) override;

    bool Marker() const { return m_marker; }
    bool Smooth() const { return m_smooth; }
    TssShapeProperties* HighLowLines() const { return m_highLowLines.get(); }

protected:
    void BuildStandardShapes(IssChartShapeSink& sink) override;
    void BuildStackedShapes(IssChartShapeSink& sink, bool percent) override;

private:
    // High-low entry `index` takes pixel x and stretches to pixel y.
    static void WidenHighLow(TssVecticalLineArrayF& lines, int index, int px, int py);

    bool m_marker = false;
    bool m_smooth = false;
    std::unique_ptr<TssShapeProperties> m_highLowLines;
};

class TssAreaChart final : public TssChartWithGrouping {
public:
    using TssChartWithGrouping::TssChartWithGrouping;

    QString GetElementName() const override { return QStringLiteral("areaChart"); }
    std::unique_ptr<TssChartSeries> CreateSeries() override;
    std::uint8_t SeriesElements() const override { return 0; }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override;
    // Only a blank shown as a gap stays out; #N/A and texts stand at 0.
    bool GetNumericValue(const TssValue& value, double& number) const override;

protected:
    void BuildStandardShapes(IssChartShapeSink& sink) override;
    void BuildStackedShapes(IssChartShapeSink& sink, bool percent) override;

private:
    // The label of a point centred at pixel (px, py).
    void AddCentredLabel(IssChartShapeSink& sink, TssChartSeries& series, int point, double number, int px,
                         int py) const;
};

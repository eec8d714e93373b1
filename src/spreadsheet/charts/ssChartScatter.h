#pragma once
// The groups of "scatterChart" and "bubbleChart": points placed by their own
// x values (or by their order when the x values are not numbers), joined by a
// line or drawn as bubbles sized by a third value.

#include "spreadsheet/charts/ssChartPlotArea.h"

#include <cstdint>

class TssScatterChart final : public TssChartGraphic {
public:
    using TssChartGraphic::TssChartGraphic;

    bool LoadChildElement(const TssColorXmlElement& element) override;
    void SaveHeader(IssChartXmlWriter& writer) const override;
    float GetDefaultBorderWidth() override { return 2.25f; }
    void Clear() override;
    void Assign(const TssChartGraphic& source) override;
    bool ShowsMarkers() const override;
    bool IsLineKind() const override { return true; }
    bool IsXYKind() const override { return true; }
    QString GetElementName() const override { return QStringLiteral("scatterChart"); }
    std::unique_ptr<TssChartSeries> CreateSeries() override;
    std::uint8_t SeriesElements() const override { return SeriesMarker | SeriesSmooth; }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override;
    std::unique_ptr<TssShapeFillStyle> GetDefaultSeriesLineFill(const TssChartSeries& series, int point) override;
    void BuildShapes(IssChartShapeSink& sink) override;

    TssScatterStyle Style() const { return m_style; }

private:
    TssScatterStyle m_style = TssScatterStyle::Marker;
};

class TssBubbleChart final : public TssChartGraphic {
public:
    static constexpr std::int32_t DefaultScale = 100000;
    // What a file may give: bubbles from nothing to three times their size.
    static constexpr std::int32_t MaxScale = 300000;

    using TssChartGraphic::TssChartGraphic;

    bool LoadChildElement(const TssColorXmlElement& element) override;
    void SaveHeader(IssChartXmlWriter& writer) const override;
    void SaveTrailer(IssChartXmlWriter& writer) const override;
    void Clear() override;
    void Assign(const TssChartGraphic& source) override;
    bool IsXYKind() const override { return true; }
    QString GetElementName() const override { return QStringLiteral("bubbleChart"); }
    std::unique_ptr<TssChartSeries> CreateSeries() override;
    std::uint8_t SeriesElements() const override { return SeriesInvertIfNegative; }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override;
    void BuildShapes(IssChartShapeSink& sink) override;

    std::int32_t Scale() const { return m_scale; }
    bool ShowNegative() const { return m_showNegative; }
    bool SizeIsWidth() const { return m_sizeIsWidth; }

private:
    void WriteOptions(IssChartXmlWriter& writer) const;
    // The largest size the bubbles are measured against; 0 when there is none.
    double ReferenceSize();

    std::int32_t m_scale = DefaultScale;
    bool m_showNegative = false;
    bool m_sizeIsWidth = false;
};

#pragma once
// The group of "barChart": vertical columns or horizontal bars, clustered,
// stacked or percent stacked, with the gap between categories and the overlap
// of the series in thousandths of a percent.

#include "spreadsheet/charts/ssChartGrouping.h"

#include <cstdint>

// Where the bars of one category stand, in category units.
struct TssBarGeometry {
    double Width = 0;      // of one bar
    double GapOffset = 0;  // from the slot's start to the first bar
    double Shift = 0;      // added to Width from one series to the next
};

class TssBarChart final : public TssChartWithGrouping {
public:
    static constexpr std::int32_t DefaultGapWidth = 150000;

    using TssChartWithGrouping::TssChartWithGrouping;

    bool LoadChildElement(const TssColorXmlElement& element) override;
    void SaveHeader(IssChartXmlWriter& writer) const override;
    void SaveTrailer(IssChartXmlWriter& writer) const override;
    void Clear() override;
    void Assign(const TssChartGraphic& source) override;
    QSize GetMaxLabelSize() const override;
    QString GetElementName() const override { return QStringLiteral("barChart"); }
    std::unique_ptr<TssChartSeries> CreateSeries() override;
    std::uint8_t SeriesElements() const override { return SeriesInvertIfNegative | SeriesPictureOptions; }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override;
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Flat; }

    std::int32_t GapWidth() const { return m_gapWidth; }
    std::int32_t Overlap() const { return m_overlap; }
    bool Horizontal() const { return m_horizontal; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    // False when the bars would have no width (nothing is laid out then); `unit` is one category.
    bool ComputeBarGeometry(double unit, TssBarGeometry& geometry) const;

protected:
    void GetStackedValueRange(int dimension, double& minimum, double& maximum, bool percent) override;
    void BuildStandardShapes(IssChartShapeSink& sink) override;
    void BuildStackedShapes(IssChartShapeSink& sink, bool percent) override;
    QString StandardGroupingName() const override { return QStringLiteral("clustered"); }
    bool WritesDropLines() const override { return false; }

private:
    // The axes a bar layout needs: categories first, values second (assertion otherwise).
    void CheckAxes() const;
    // Own form: in the header; XLSX form: after the labels.
    void WriteGapAndOverlap(IssChartXmlWriter& writer) const;
    // Edges of a bar from x to x + width across the categories and from `base` to `top` along the values.
    TRect BarRect(double x, double width, double base, double top) const;
    double CategoryStart() const;
    void AddLabel(IssChartShapeSink& sink, TssChartSeries& series, int point, double number, const TRect& bar,
                  const QSize& limit, TssLabelPosition fallback) const;

    std::int32_t m_overlap = 0;
    std::int32_t m_gapWidth = DefaultGapWidth;
    bool m_horizontal = false;
};

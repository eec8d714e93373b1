#pragma once
// The groups that stack their series (bar, line, area) share how they read and
// write their grouping, the value range they give their value axis (standard,
// stacked, percent stacked), the percent factors of each category and the
// vertical lines (drop lines, high-low lines) the line and area groups draw.

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartRecords.h"

#include <cstdint>
#include <memory>
#include <vector>

class TssChartWithGrouping : public TssChartGraphic {
public:
    enum Grouping : std::uint8_t { Standard, Stacked, PercentStacked };

    using TssChartGraphic::TssChartGraphic;

    bool LoadChildElement(const TssColorXmlElement& element) override;
    void SaveHeader(IssChartXmlWriter& writer) const override;
    void SaveTrailer(IssChartXmlWriter& writer) const override;
    void GetValueRange(int dimension, double& minimum, bool& outFlag, bool& categoryLike, double& maximum) override;
    void Clear() override;
    void Assign(const TssChartGraphic& source) override;
    void BuildShapes(IssChartShapeSink& sink) override;
    bool HasGrouping() const override { return true; }

    Grouping GroupingKind() const { return m_grouping; }
    void SetGrouping(Grouping grouping) { m_grouping = grouping; }
    TssShapeProperties* DropLines() const { return m_dropLines.get(); }

    // Per category index, 100 over the sum of the points' magnitudes (0 where that sum is 0).
    std::vector<double> GetPercentFactors();
    // One unset entry per category when `properties` draw a line, else none.
    void InitVerticalLines(const TssShapeProperties* properties, TssVecticalLineArrayF& lines);
    // Entry `index` takes x and stretches between the category axis' cross value and `value`.
    void UpdateDropLine(TssVecticalLineArrayF& lines, int index, double value, double x) const;
    // The value of point `index` whatever the chart does with blanks and #N/A.
    static double PointNumber(const TssValue& value);
    // The complete entries as vertical lines; entries in axis units are turned into pixels first.
    void AddVerticalLineShapes(IssChartShapeSink& sink, TssShapeProperties* properties,
                               const TssVecticalLineArrayF& lines, bool axisUnits);

protected:
    virtual void GetStandardValueRange(int dimension, double& minimum, double& maximum);
    virtual void GetStackedValueRange(int dimension, double& minimum, double& maximum, bool percent);
    virtual void BuildStandardShapes(IssChartShapeSink& sink) = 0;
    virtual void BuildStackedShapes(IssChartShapeSink& sink, bool percent) = 0;
    // "clustered" for bars, "standard" for lines and areas.
    virtual QString StandardGroupingName() const { return QStringLiteral("standard"); }
    // Bars leave drop lines out of their XLSX form, whose schema has none for them.
    virtual bool WritesDropLines() const { return true; }
    // The number of point `index` of `series` when its value converts (blanks and #N/A as the chart says).
    bool ConvertedValue(TssChartSeries& series, int index, double& number) const;
    // Lines and areas need a value axis second (assertion otherwise).
    void CheckValueAxis() const;

    Grouping m_grouping = Standard;
    std::unique_ptr<TssShapeProperties> m_dropLines;
};

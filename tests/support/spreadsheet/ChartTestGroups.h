#pragma once
// Chart groups for tests, until the real groups exist: one class answers for
// any chart-type element, with the kind flags its element name implies, and
// a fixture that registers them in the process-wide factory and builds a
// chart over a workbook.

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <QString>

#include <functional>
#include <memory>

class TTestChartGroup final : public TssChartGraphic {
public:
    TTestChartGroup(TssChartPlotArea* plotArea, QString name) : TssChartGraphic(plotArea), m_name(std::move(name)) {}
    QString GetElementName() const override { return m_name; }
    std::unique_ptr<TssChartSeries> CreateSeries() override
    {
        if (m_name == QLatin1String("bubbleChart"))
            return std::make_unique<TssChartSeriesBubble>(this);
        if (m_name == QLatin1String("scatterChart"))
            return std::make_unique<TssChartSeriesXY>(this);
        return std::make_unique<TssChartSeriesCatVal>(this);
    }
    std::uint8_t SeriesElements() const override
    {
        if (m_name == QLatin1String("barChart"))
            return SeriesInvertIfNegative | SeriesPictureOptions;
        if (m_name == QLatin1String("bubbleChart"))
            return SeriesInvertIfNegative;
        if (m_name == QLatin1String("lineChart") || m_name == QLatin1String("scatterChart"))
            return SeriesMarker | SeriesSmooth;
        if (m_name == QLatin1String("radarChart"))
            return SeriesMarker;
        if (IsPieKind())
            return SeriesExplosion;
        return 0;
    }
    bool HasGrouping() const override
    {
        return m_name == QLatin1String("barChart") || m_name == QLatin1String("lineChart") ||
               m_name == QLatin1String("areaChart");
    }
    bool IsXYKind() const override
    {
        return m_name == QLatin1String("scatterChart") || m_name == QLatin1String("bubbleChart");
    }
    bool IsRadarKind() const override { return m_name == QLatin1String("radarChart"); }
    bool IsPieKind() const override
    {
        return m_name == QLatin1String("pieChart") || m_name == QLatin1String("ofPieChart") ||
               m_name == QLatin1String("doughnutChart");
    }
    TssPlotShape GetPlotShape() const override
    {
        if (m_name == QLatin1String("ofPieChart"))
            return TssPlotShape::TwoByOne;
        return IsPieKind() || IsRadarKind() ? TssPlotShape::Square : TssPlotShape::None;
    }
    bool VaryColorsWithManySeries() const override { return m_name == QLatin1String("radarChart"); }
    // What every test group builds while a chart is laid out (nothing unless a test sets it).
    static inline std::function<void(TTestChartGroup& group, IssChartShapeSink& sink)> BuildHook;
    void BuildShapes(IssChartShapeSink& sink) override
    {
        if (BuildHook)
            BuildHook(*this, sink);
    }
    std::unique_ptr<TssChartGraphic> CreateEmpty(TssChartPlotArea* plotArea) const override
    {
        return std::make_unique<TTestChartGroup>(plotArea, m_name);
    }

private:
    QString m_name;
};

// Registers the test groups in the process-wide factory for as long as it lives.
class TTestChartFactory {
public:
    TTestChartFactory()
    {
        InstallChartGraphics();
        for (const char* name : {"barChart", "lineChart", "areaChart", "scatterChart", "bubbleChart", "pieChart",
                                 "ofPieChart", "doughnutChart", "radarChart"}) {
            const QString element = QString::fromLatin1(name);
            ChartGraphics()->Register(element, [element](TssChartPlotArea* plotArea) {
                return std::make_unique<TTestChartGroup>(plotArea, element);
            });
        }
    }
    ~TTestChartFactory() { RemoveChartGraphics(); }
    TTestChartFactory(const TTestChartFactory&) = delete;
    TTestChartFactory& operator=(const TTestChartFactory&) = delete;
};

// A plot area of `chart` read from the text of a "plotArea" element (namespace prefixes allowed).
inline std::unique_ptr<TssChartPlotArea> ReadPlotArea(TssChart& chart, const QString& xml)
{
    auto plotArea = std::make_unique<TssChartPlotArea>(&chart);
    chart.SetPlotArea(plotArea.get());
    plotArea->LoadFromXml(*TssColorXmlElement::Parse(xml.toUtf8()));
    return plotArea;
}

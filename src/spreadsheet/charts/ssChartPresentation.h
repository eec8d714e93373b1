#pragma once
// How a chart, which is data only, comes to be drawn: the room that paints
// charts installs a factory here, and a chart asked for its renderer or hints
// the first time has the factory make its presentation, which it then owns.
// Without a factory (a program that draws no charts) a chart answers none, as
// a drawing left out of painting does.

#include "spreadsheet/model/sheet/ssSheetDrawing.h"

#include <functional>
#include <memory>

class TssChart;

class IssChartPresentation {
public:
    virtual ~IssChartPresentation() = default;

    virtual IssDrawingRenderer& Renderer() = 0;
    virtual IssDrawingHints& Hints() = 0;
};

// Made for `chart`, which outlives what it makes (the chart owns it).
using TssChartPresentationFactory = std::function<std::unique_ptr<IssChartPresentation>(TssChart& chart)>;

// Empty uninstalls.
void SetChartPresentationFactory(TssChartPresentationFactory factory);
TssChartPresentationFactory ChartPresentationFactory();

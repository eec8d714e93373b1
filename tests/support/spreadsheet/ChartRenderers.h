#pragma once
// A test's own renderer (or layout) as a chart's presentation: the chart owns
// it, the test keeps the reference to ask what it drew.

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/paint/charts/ssChartRenderer.h"

#include <memory>
#include <utility>

template <class TRenderer = TssChartRenderer, class... TArgs>
TRenderer& AttachRenderer(TssChart& chart, TArgs&&... args)
{
    auto made = std::make_unique<TRenderer>(chart, std::forward<TArgs>(args)...);
    TRenderer& renderer = *made;
    chart.SetPresentation(std::move(made));
    return renderer;
}

// The renderer laying `chart` out with a layout of the test's class.
template <class TLayout, class TRenderer = TssChartRenderer>
std::pair<TRenderer&, TLayout&> AttachLayout(TssChart& chart)
{
    auto layout = std::make_unique<TLayout>(chart);
    TLayout& kept = *layout;
    return {AttachRenderer<TRenderer>(chart, std::move(layout)), kept};
}

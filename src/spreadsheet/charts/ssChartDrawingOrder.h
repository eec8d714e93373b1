#pragma once
// The order a chart's shapes are drawn in, back to front. A shape's key is
// its layer's base; series shapes and data labels add their group's index
// (times 10,000) and their series' order, so that within a layer the first
// group and the first series go first. Shapes with equal keys are drawn in
// the order they were built.

#include <cstdint>

enum class TssChartLayer : std::int64_t {
    TangentLines = 0,  // the connectors of an of-pie chart
    Slices = 2,        // pie and doughnut slices
    Polygons = 4,      // areas and filled radars
    RadarAxes = 5,     // a radar's spokes and rings
    Bars = 6,
    Axes = 7,          // axis lines and tick marks
    Lines = 8,         // polylines and bubbles
    Markers = 10,
    VerticalLines = 11, // drop, high-low and series lines, over every series shape
    Labels = 12,
    Title = 13,
};

inline constexpr std::int64_t ChartLayerStep = 100000000;
inline constexpr std::int64_t ChartGroupStep = 10000;

constexpr std::int64_t ChartDrawingKey(TssChartLayer layer, int groupIndex = 0, int seriesOrder = 0)
{
    return static_cast<std::int64_t>(layer) * ChartLayerStep + static_cast<std::int64_t>(groupIndex) * ChartGroupStep +
           seriesOrder;
}

inline constexpr std::int64_t TitleDrawingKey = ChartDrawingKey(TssChartLayer::Title);
inline constexpr std::int64_t LabelDrawingKey = ChartDrawingKey(TssChartLayer::Labels);

#pragma once
// What the chart draws of its axes beside the series: the shape of an axis
// line (also a radar spoke or a tick mark), the label layout of every axis
// of a plot area (measured, the plot shrunk to make room, the pixel maps set,
// the labels placed) and the drawing of the placed labels.

#include "spreadsheet/charts/ssChartAxis.h"
#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/paint/charts/ssChartShapes.h"

#include "common/base/Rect.h"

#include <QPoint>

#include <cstdint>
#include <vector>

class TssChartBackendGdip;
class TssChartPlotArea;

class TssAxisLineShape final : public TssShape {
public:
    static constexpr std::int64_t RadarKey = 500000000;
    static constexpr std::int64_t PlainKey = 700000000;
    // Drawn with `axis`' line properties.
    TssAxisLineShape(TssChartAxis* axis, const QPoint& from, const QPoint& to, bool radar);
    bool ClipToPlotArea() const override { return false; }
    void Draw(TssChartBackendGdip& backend) override;
    TssChartAxis* Axis() const { return m_axis; }
    const QPoint& From() const { return m_from; }
    const QPoint& To() const { return m_to; }

private:
    TssChartAxis* m_axis;
    QPoint m_from;
    QPoint m_to;
};

// A text's size in the axis font at `zoom`, wrapped within `limit`.
QSizeF MeasureAxisText(const QString& text, const TssChartFont& font, const QSizeF& limit, double zoom);

// One label set per axis of `plotArea` (deleted axes' sets stay empty). Measures
// the labels against `working`, takes the room they need beyond `plot` from it
// (not with a manual layout), hands the plot to every axis and places the labels.
// Answers the plot rectangle.
TRect LayOutAxisLabels(TssChartPlotArea& plotArea, const TRect& working, TRect plot, bool manualLayout,
                       std::vector<TssAxisLabelInfos>& labelSets, const TssChartAxis::TTextMeasure& measure);
// The plot handed to every axis again and the labels placed there.
void PlaceAxisLabels(TssChartPlotArea& plotArea, const TRect& plot, std::vector<TssAxisLabelInfos>& labelSets);

// The labels of every set, each on its axis' fill, turned by its set's rotation.
void DrawAxisLabels(TssChartBackendGdip& backend, TssChartPlotArea& plotArea,
                    std::vector<TssAxisLabelInfos>& labelSets, double zoom);

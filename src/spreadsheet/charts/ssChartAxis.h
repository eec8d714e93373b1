#pragma once
// A category or value axis of the plot area: its XML fields, the range it
// takes from the groups that use it, where it crosses its partner, the pixel
// map every group layout uses, and (ssChartAxisLayout) its labels, line and
// tick marks. One class serves both kinds: what only one kind has is read,
// written and used under `AxisKind()`.

#include "spreadsheet/charts/ssChartAxisScale.h"
#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include "spreadsheet/charts/ssChartStyles.h"

#include "common/base/Rect.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IssChartXmlWriter;
class IssChartShapeSink;
class TNumberFormat;
class TssChart;
class TssChartPlotArea;
class TssChartSeries;
class TssColorXmlElement;

class TssChartAxis : public IDefaultBorderStyleProvider {
public:
    enum Kind : std::uint8_t { Category, Value };
    enum CrossBetween : std::uint8_t { Between, MidCat };

    TssChartAxis(TssChartPlotArea* plotArea, Kind kind);
    ~TssChartAxis() override;
    TssChartAxis(const TssChartAxis&) = delete;
    TssChartAxis& operator=(const TssChartAxis&) = delete;

    std::unique_ptr<TssChartAxis> Clone(TssChartPlotArea* plotArea) const;
    // Every field but the computed ones; the source must be of the same kind.
    void Assign(const TssChartAxis& source);
    // Back to the defaults of a fresh axis.
    void Clear();
    // "catAx" or "valAx".
    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;
    QString ElementName() const;

    float GetDefaultBorderWidth() override { return 0.75f; }
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Flat; }

    TssChartPlotArea* PlotArea() const { return m_plotArea; }
    TssChart* Chart() const;
    // Absent unless the axis has them.
    TssShapeProperties* MajorGridlines() const { return m_majorGridlines.get(); }
    TssShapeProperties* MinorGridlines() const { return m_minorGridlines.get(); }
    TssShapeProperties& LineProperties() const { return *m_line; }
    TssChartFont& Font() const { return *m_font; }
    // The axis' own format; the linked series' cells give theirs while source-linked.
    TNumberFormat* OwnNumberFormat() const { return m_numberFormat; }
    bool SourceLinked() const { return m_sourceLinked; }
    void ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat);
    TNumberFormat* GetNumberFormat(int point) const;
    // The series whose data the labels show and the dimension it shows; null (-1) without one.
    TssChartSeries* GetFirstLinkedSeries(int& dimension) const;
    Kind AxisKind() const { return m_kind; }
    bool IsValueAxis() const { return m_kind == Value; }
    std::uint32_t Id() const { return m_id; }
    void SetId(std::uint32_t id) { m_id = id; }
    std::uint32_t CrossAxisId() const { return m_crossAxisId; }
    void SetCrossAxisId(std::uint32_t id) { m_crossAxisId = id; }
    bool Deleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; }
    TssAxisPosition Position() const { return m_position; }
    void SetPosition(TssAxisPosition position) { m_position = position; }
    CrossBetween CrossesBetween() const { return m_crossBetween; }
    void SetCrossBetween(CrossBetween between) { m_crossBetween = between; }
    const TssAxisScaling& Scaling() const { return m_scaling; }
    TssAxisScaling& Scaling() { return m_scaling; }
    TssAxisCrosses Crosses() const { return m_crosses; }
    double CrossesAt() const { return m_crossesAt; }
    TssTickMark MajorTickMark() const { return m_majorTickMark; }
    TssTickMark MinorTickMark() const { return m_minorTickMark; }
    TssTickLabelPosition TickLabelPosition() const { return m_tickLabelPosition; }
    // Category axes: every n-th tick mark and label, at least 1.
    std::int32_t TickMarkSkip() const { return m_tickMarkSkip; }
    std::int32_t TickLabelSkip() const { return m_tickLabelSkip; }
    bool Auto() const { return m_auto; }
    // Value axes: 0 means automatic.
    double MajorUnitSetting() const { return m_majorUnit; }
    double MinorUnitSetting() const { return m_minorUnit; }
    bool IsPercent() const { return m_percent; }
    void SetPercent(bool percent) { m_percent = percent; }
    bool IsPercentScaled() const { return m_percentScaled; }
    void SetPercentScaled(bool scaled) { m_percentScaled = scaled; }

    // Computed at every layout.
    const TssAxisRange& Range() const { return m_range; }
    void SetRange(const TssAxisRange& range) { m_range = range; }
    double CrossValue() const { return m_crossValue; }
    void SetCrossValue(double value) { m_crossValue = value; }
    // The range this axis takes from the groups of its plot area that use it.
    void ComputeRange();
    // From the crossing axis' range; 0 without a crossing axis.
    void ComputeCrossValue();
    double GetMajorUnit() const;
    double GetMinorUnit() const;
    double GetMinorOffset() const;
    bool IsHorizontal() const
    {
        return m_position == TssAxisPosition::Top || m_position == TssAxisPosition::Bottom;
    }
    void SetPixelRange(const QRectF& rect);
    const TssAxisPixelMap& PixelMap() const { return m_pixelMap; }
    double ToPixel(double value) const { return m_pixelMap.ToPixel(value); }
    int ToPixelRounded(double value) const { return m_pixelMap.ToPixelRounded(value); }
    double LengthToPixels(double length) const { return m_pixelMap.LengthToPixels(length); }
    double PixelsToLength(double pixels) const { return m_pixelMap.PixelsToLength(pixels); }

    // Labels, line and tick marks (ssChartAxisLayout.cpp).
    // Measures a text with the axis font within a size limit (pixels).
    using TTextMeasure = std::function<QSizeF(const QString& text, const TssChartFont& font, const QSizeF& limit)>;
    // Builds and measures the labels; `margins` says how far they reach beyond
    // `plot` (left and top negative, right and bottom positive).
    void MeasureLabels(const TRect& working, const TRect& plot, TRect& margins, TssAxisLabelInfos& labels,
                       bool manualLayout, const TTextMeasure& measure);
    void PositionLabels(const TRect& plot, TssAxisLabelInfos& labels) const;
    void GetCategoryLabel(int index, std::uint32_t& color, QString& text) const;
    // What the labels need across the axis, rotation included.
    static QSizeF GetLabelBox(const TssAxisLabelInfos& labels);
    void PlaceRadarLabels(const TRect& rect, TssAxisLabelInfos& labels) const;
    void AddAxisLineShapes(IssChartShapeSink& sink);
    void AddTickMarkShapes(IssChartShapeSink& sink);
    // From the axis font at the chart's zoom, in pixels.
    int MajorTickLength() const;
    int MinorTickLength() const;
    double LabelGap() const;

    // Set by the plot area's linking.
    TssChartAxis* CrossAxis() const { return m_crossAxis; }
    void SetCrossAxis(TssChartAxis* axis) { m_crossAxis = axis; }
    bool IsPrimary() const { return m_primary; }
    void SetPrimary(bool primary) { m_primary = primary; }
    bool IsRadar() const { return m_radar; }
    void SetRadar(bool radar) { m_radar = radar; }

private:
    double Zoom() const;
    bool CrossingMirrored() const;
    void CreateCategoryLabels(TssAxisLabelInfos& labels) const;
    void CreateValueLabels(TssAxisLabelInfos& labels) const;
    QSizeF LabelSizeLimit(const TRect& working, const TRect& plot, bool manualLayout, TssAxisPosition side) const;
    void AddPlainTickMarks(IssChartShapeSink& sink, TssTickMark kind, int length, double step);
    void AddRadarTickMarks(IssChartShapeSink& sink, TssTickMark kind, int length, double step);
    void ReadCrossesAt(const TssColorXmlElement& element);
    void ComputeCategoryRange();
    void ComputeValueRange();
    // Bounds, units and the crossing point of an axis showing percentages count in hundreds.
    void ScaleForPercent();
    // The elements only one kind of axis has.
    void ReadAxisElement(const TssColorXmlElement& element);

    TssChartPlotArea* m_plotArea;
    Kind m_kind;
    std::uint32_t m_id = 0;
    std::uint32_t m_crossAxisId = 0;
    bool m_deleted = false;
    TssAxisPosition m_position = TssAxisPosition::Bottom;
    CrossBetween m_crossBetween = Between;
    TssAxisScaling m_scaling;
    TssAxisCrosses m_crosses = TssAxisCrosses::At;
    double m_crossesAt = 0;
    TssTickMark m_majorTickMark = TssTickMark::Out;
    TssTickMark m_minorTickMark = TssTickMark::None;
    TssTickLabelPosition m_tickLabelPosition = TssTickLabelPosition::NextTo;
    std::int32_t m_tickMarkSkip = 1;
    std::int32_t m_tickLabelSkip = 1;
    bool m_auto = true;
    double m_majorUnit = 0;
    double m_minorUnit = 0;
    bool m_percent = false;
    bool m_percentScaled = false;
    TssAxisRange m_range;
    double m_crossValue = 0;
    TssAxisPixelMap m_pixelMap;
    TssChartAxis* m_crossAxis = nullptr;
    bool m_primary = false;
    bool m_radar = false;
    std::unique_ptr<TssShapeProperties> m_majorGridlines;
    std::unique_ptr<TssShapeProperties> m_minorGridlines;
    std::unique_ptr<TssShapeProperties> m_line;
    std::unique_ptr<TssChartFont> m_font;
    TNumberFormat* m_numberFormat = nullptr;
    QString m_formatCode;
    bool m_sourceLinked = true;
};

// An unsigned 32-bit "val" attribute, a negative number read as its
// magnitude; anything else raises EConvertError.
std::uint32_t ReadUInt32Val(const TssColorXmlElement& element);

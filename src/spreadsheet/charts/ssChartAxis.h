#pragma once
// What the plot area's linking reads of an axis: its id, the id of the axis
// it crosses, whether it is deleted, where it stands, and for value axes
// where it crosses between categories. The axes' own layout and drawing grow
// on this class.

#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include <QString>

#include <cstdint>
#include <memory>

class IChartXmlWriter;
class TssChartPlotArea;
class TssColorXmlElement;

class TssChartAxis {
public:
    enum Kind : std::uint8_t { Category, Value };
    enum CrossBetween : std::uint8_t { Between, MidCat };

    TssChartAxis(TssChartPlotArea* plotArea, Kind kind) : m_plotArea(plotArea), m_kind(kind) {}
    virtual ~TssChartAxis() = default;
    TssChartAxis(const TssChartAxis&) = delete;
    TssChartAxis& operator=(const TssChartAxis&) = delete;

    std::unique_ptr<TssChartAxis> Clone(TssChartPlotArea* plotArea) const;
    // "catAx" or "valAx".
    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IChartXmlWriter& writer) const;
    QString ElementName() const;

    TssChartPlotArea* PlotArea() const { return m_plotArea; }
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

    // Set by the plot area's linking.
    TssChartAxis* CrossAxis() const { return m_crossAxis; }
    void SetCrossAxis(TssChartAxis* axis) { m_crossAxis = axis; }
    bool IsPrimary() const { return m_primary; }
    void SetPrimary(bool primary) { m_primary = primary; }
    bool IsRadar() const { return m_radar; }
    void SetRadar(bool radar) { m_radar = radar; }

private:
    TssChartPlotArea* m_plotArea;
    Kind m_kind;
    std::uint32_t m_id = 0;
    std::uint32_t m_crossAxisId = 0;
    bool m_deleted = false;
    TssAxisPosition m_position = TssAxisPosition::Bottom;
    CrossBetween m_crossBetween = Between;
    TssAxisScaling m_scaling;
    TssChartAxis* m_crossAxis = nullptr;
    bool m_primary = false;
    bool m_radar = false;
};

// An unsigned 32-bit "val" attribute; anything else raises EConvertError.
std::uint32_t ReadUInt32Val(const TssColorXmlElement& element);

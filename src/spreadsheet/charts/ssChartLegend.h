#pragma once
// The legend of a chart: its XML with its entries, and the arithmetic that
// arranges the measured items inside the legend box. Entries are read, copied
// and written back; the layout shows every item whatever they say.

#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/charts/ssChartStyles.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include "common/base/Rect.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IssChartXmlWriter;
class TssChart;
class TssChartGraphic;
class TssColorXmlElement;

class TssLegend;

class TssLegendEntry {
public:
    explicit TssLegendEntry(TssLegend* legend) : m_legend(legend) {}
    // An entry without its index fails with the assertion.
    void LoadFromXml(const TssColorXmlElement& element);
    // "idx", "delete" only when deleted, the font's "txPr".
    void SaveToXml(IssChartXmlWriter& writer) const;
    std::unique_ptr<TssLegendEntry> Clone(TssLegend* legend) const;

    std::int32_t Index() const { return m_index; }
    bool Deleted() const { return m_deleted; }
    TssChartFont* Font() const { return m_font.get(); }

private:
    TssLegend* m_legend;
    std::int32_t m_index = -1;
    bool m_deleted = false;
    std::unique_ptr<TssChartFont> m_font;
};

// One key and text of the legend, as the layout measured and placed it, with
// the styles its key is drawn with (the item frees the copies it owns).
struct TssLegendItem {
    QString Text;
    QRectF Box;
    QSizeF TextSize;
    TssChartGraphic* Group = nullptr;
    TssResolvedStyles Styles;
    TssResolvedStyles MarkerStyles;
    TssMarkerSymbol Marker = TssMarkerSymbol::None;
};

// Marker keys of the legend: thin lines with square ends.
class TMarkerBorderStyleProvider final : public IDefaultBorderStyleProvider {
public:
    float GetDefaultBorderWidth() override { return 0.75f; }
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Square; }
};

class TssLegend : public TssObjectWithShapeProperties {
public:
    explicit TssLegend(TssChart* chart);
    ~TssLegend() override;

    void LoadFromXml(const TssColorXmlElement& element);
    // Own form: layout, shape, font, position, overlay, entries; the XLSX
    // form in the schema's sequence.
    void SaveToXml(IssChartXmlWriter& writer) const;
    // Overlay off, entries, shape properties, font and manual layout gone; the position stays.
    void Clear();
    std::unique_ptr<TssLegend> Clone(TssChart* chart) const;

    TssChart* Chart() const { return m_chart; }
    TssLegendPosition Position() const { return m_position; }
    bool Overlay() const { return m_overlay; }
    TssChartFont* Font() const { return m_font.get(); }
    TssManualLayout* ManualLayout() const { return m_manualLayout.get(); }
    const std::map<std::int32_t, std::unique_ptr<TssLegendEntry>>& Entries() const { return m_entries; }

    // Appends the items of one chart group: one per series, or one per
    // category when the group varies its colours and is alone in its plot area.
    void GatherLegendItems(TssChartGraphic* group);
    // Gathers and measures the items and places the legend box in `rect`
    // (the room left for legend and plot); `automatic` places it by its
    // position even when it has a manual layout. `box` answers the legend's
    // box, empty when there is nothing to show.
    void BuildLegend(const TRect& rect, bool automatic, TRect& box);

    // What the last BuildLegend gave.
    const std::vector<TssLegendItem>& Items() const { return m_items; }
    const TRect& Box() const { return m_box; }
    bool HasLineKeys() const { return m_lineKeys; }
    const QSizeF& KeySize() const { return m_keySize; }
    double MarkerKeySize() const { return m_markerKeySize; }
    double Spacing() const { return m_spacing; }
    // The items' text font at the chart's zoom (a 10-point font without one of the legend's own).
    QFont ItemFont() const;

private:
    void SaveBoxAndFont(IssChartXmlWriter& writer) const;
    void SaveEntries(IssChartXmlWriter& writer) const;

    TssChart* m_chart;
    std::map<std::int32_t, std::unique_ptr<TssLegendEntry>> m_entries;
    TssLegendPosition m_position = TssLegendPosition::Bottom;
    std::unique_ptr<TssManualLayout> m_manualLayout;
    bool m_overlay = false;
    std::unique_ptr<TssChartFont> m_font;
    std::vector<TssLegendItem> m_items;
    TRect m_box{};
    bool m_lineKeys = false;
    QSizeF m_keySize;
    double m_markerKeySize = 0;
    double m_spacing = 0;
};

// The widest and highest item and the items' total width, as measured.
struct TssLegendMeasure {
    double MaxWidth = 0;
    double MaxHeight = 0;
    double TotalWidth = 0;
};

// Columns and rows of a legend whose items do not fit in one row: as many
// whole item widths as fit, at least one column and one row, also when an
// item is wider or higher than the room.
int LegendColumns(double room, double maxWidth);
int LegendRows(int items, int columns, double height, double maxHeight, bool limitToHeight);

// Places the measured items inside `box` (their boxes are set): in a grid
// when they do not fit in one row, else in one row with equal gaps. Items
// beyond the grid's cells keep their measured boxes (drawing clips them).
void ArrangeLegendItems(std::vector<TssLegendItem>& items, const QRectF& box, const TssLegendMeasure& measure,
                        bool manualLayout);

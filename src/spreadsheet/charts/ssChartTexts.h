#pragma once
// The text-bearing elements of the chart model: rich text, the text element
// titles and labels share, the chart title, data-label settings and labels,
// per-point overrides and markers. The text shapes they give are plain
// records (`TssChartTextShape`) that the chart's shapes are made from.

#include "spreadsheet/charts/ssChartDrawingOrder.h"
#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/charts/ssChartStyles.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class IssChartXmlWriter;
class TNumberFormat;
class TssChart;
class TssChartGraphic;
class TssChartSeries;
class TssColorXmlElement;

inline constexpr std::uint32_t ChartAutoColor = 0x1FFFFFFF;
inline constexpr std::int32_t TitleFontSize = 1800;
inline constexpr std::int32_t LabelFontSize = 1000;

// What one text of the chart shows and where: the chart's shapes are made from it.
struct TssChartTextShape {
    QString Text;
    TRect Bounds;
    std::int64_t DrawingKey = 0;
    std::uint32_t Color = ChartAutoColor;
    TssLabelPosition Position = TssLabelPosition::NotSet;
    std::int32_t DefaultSize = LabelFontSize;
    const TssManualLayout* Layout = nullptr;
    TssShapeProperties* ShapeProperties = nullptr;
    TssChartFont* Font = nullptr;
};

// The chart's names of these classes differ from the comments' rich text and
// the server's data couple: both keep their names in one program.
namespace charts {

class TssRichText {
public:
    explicit TssRichText(TssChart* chart) : m_chart(chart) {}
    std::unique_ptr<TssRichText> Clone(TssChart* chart) const;
    // The "rich" element.
    void LoadFromXml(const TssColorXmlElement& element, std::int32_t defaultSize);
    void SaveToXml(IssChartXmlWriter& writer) const;

    const QString& Text() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    TssChartFont* Font() const { return m_font.get(); }

private:
    TssChart* m_chart;
    QString m_text;
    std::unique_ptr<TssChartFont> m_font;
};

} // namespace charts

class TssChartText : public TssObjectWithShapeProperties {
public:
    TssChartText(TssChart* chart, std::int32_t defaultSize) : m_chart(chart), m_defaultSize(defaultSize) {}
    void Clear();
    void Assign(const TssChartText& source);
    void LoadFromXml(const TssColorXmlElement& element);
    // Own form: layout, font, shape properties, text.
    void SaveToXml(IssChartXmlWriter& writer) const;
    // The XLSX form's pieces, each where its enclosing element's sequence puts it.
    void SaveLayout(IssChartXmlWriter& writer) const;
    void SaveTx(IssChartXmlWriter& writer) const;
    void SaveShapeProperties(IssChartXmlWriter& writer) const;
    void SaveFont(IssChartXmlWriter& writer) const;

    bool HasText() const { return m_rich || m_hasReference; }
    QString GetText(std::uint32_t& color) const;
    TssChartFont* GetFont() const;
    void RenameSheet(const QString& oldName, const QString& newName);
    bool IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const;
    bool ShiftRows(const TssSheet* sheet, const TssRect& range, int count);

    TssChart* Chart() const { return m_chart; }
    charts::TssRichText* RichText() const { return m_rich.get(); }
    const TssChartDependency& Reference() const { return m_reference; }
    const TssManualLayout* Layout() const { return m_layout.get(); }
    std::int32_t DefaultSize() const { return m_defaultSize; }

private:
    TssChart* m_chart;
    std::unique_ptr<charts::TssRichText> m_rich;
    TssChartDependency m_reference;
    bool m_hasReference = false;
    std::unique_ptr<TssManualLayout> m_layout;
    std::unique_ptr<TssChartFont> m_font;
    std::int32_t m_defaultSize;
};

class TssTitle {
public:
    explicit TssTitle(TssChart* chart) : m_chart(chart), m_text(chart, TitleFontSize) {}
    void Assign(const TssTitle& source);
    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;
    QString GetText(std::uint32_t& color) const;
    // Measured in the plot area's inner rectangle; `inner` and `outer` as the last layout left them.
    TRect GetRect(bool useManualLayout, const TRect& inner, const TRect& outer) const;
    TssChartTextShape BuildShape(const TRect& inner, const TRect& outer) const;
    void RenameSheet(const QString& oldName, const QString& newName) { m_text.RenameSheet(oldName, newName); }

    TssChartText& Text() { return m_text; }
    const TssChartText& Text() const { return m_text; }
    bool Overlay() const { return m_overlay; }

private:
    TssChart* m_chart;
    TssChartText m_text;
    bool m_overlay = false;
};

class TssDataLabelInfo {
public:
    explicit TssDataLabelInfo(TssChartGraphic* group);
    void Reset();
    void Assign(const TssDataLabelInfo& source);
    void LoadFromXml(const TssColorXmlElement& element);
    // Own form: the children in the order they were always written.
    void SaveToXml(IssChartXmlWriter& writer) const;
    // The XLSX form's pieces: "numFmt"; "dLblPos" to "separator"; the extension list.
    void SaveNumFmt(IssChartXmlWriter& writer) const;
    void SaveSettings(IssChartXmlWriter& writer) const;
    void SaveExtensions(IssChartXmlWriter& writer) const;
    QString GetDefaultSeparator() const;
    QString GetSeparator() const { return SeparatorSet ? Separator : GetDefaultSeparator(); }
    void ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat);
    // Deletes its labels or sets a show flag.
    bool Decides() const;

    TssChartGraphic* Group;
    TNumberFormat* NumberFormat = nullptr;
    QString FormatCode;
    bool SourceLinked = true;
    QString Separator;
    TssLabelPosition Position = TssLabelPosition::NotSet;
    bool ShowValue = false;
    bool ShowCategoryName = false;
    bool ShowSeriesName = false;
    bool ShowPercent = false;
    bool ShowLegendKey = false;
    bool ShowBubbleSize = false;
    bool ShowLabelRange = false;
    bool Defaults = true;
    bool PositionSet = false;
    bool SeparatorSet = false;
    bool NumberFormatSet = false;
    bool Delete = false;
};

class TssDataLabel {
public:
    TssDataLabel(TssChartGraphic* group, TssChartSeries* series);
    std::unique_ptr<TssDataLabel> Clone(TssChartSeries* series) const;
    // A label without a non-negative "idx" raises the assertion.
    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;

    TssChartSeries* Series() const { return m_series; }
    std::int32_t PointIndex() const { return m_pointIndex; }
    TssDataLabelInfo& Info() { return m_info; }
    const TssDataLabelInfo& Info() const { return m_info; }
    TssChartText& Text() { return m_text; }
    const TssChartText& Text() const { return m_text; }

private:
    TssChartSeries* m_series;
    TssDataLabelInfo m_info;
    std::int32_t m_pointIndex = -1;
    TssChartText m_text;
};

class TssDataLabels : public TssObjectWithShapeProperties {
public:
    // `series` null for the labels of a whole group.
    TssDataLabels(TssChartGraphic* group, TssChartSeries* series);
    std::unique_ptr<TssDataLabels> Clone(TssChartGraphic* group, TssChartSeries* series) const;
    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;
    TssDataLabel* GetLabel(std::int32_t pointIndex) const;
    void RenameSheet(const QString& oldName, const QString& newName);
    bool IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const;
    bool ShiftRows(const TssSheet* sheet, const TssRect& range, int count);
    void ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat);

    TssDataLabelInfo& Info() { return m_info; }
    const TssDataLabelInfo& Info() const { return m_info; }
    bool ShowLeaderLines() const { return m_showLeaderLines; }
    TssChartFont* Font() const { return m_font.get(); }
    const std::map<std::int32_t, std::unique_ptr<TssDataLabel>>& Labels() const { return m_labels; }

private:
    TssChartGraphic* m_group;
    TssChartSeries* m_series;
    std::map<std::int32_t, std::unique_ptr<TssDataLabel>> m_labels;
    TssDataLabelInfo m_info;
    bool m_showLeaderLines = false;
    std::unique_ptr<TssShapeProperties> m_leaderLines;
    std::unique_ptr<TssChartFont> m_font;
};

class TssMarker : public TssObjectWithShapeProperties {
public:
    static constexpr std::int32_t MinSize = 2;
    static constexpr std::int32_t MaxSize = 72;
    explicit TssMarker(TssChart* chart) : m_chart(chart) {}
    std::unique_ptr<TssMarker> Clone(TssChart* chart) const;
    // False when the element has no child (no marker).
    bool LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;

    TssMarkerSymbol Symbol() const { return m_symbol; }
    void SetSymbol(TssMarkerSymbol symbol) { m_symbol = symbol; }
    // Points, -1 automatic.
    std::int32_t Size() const { return m_size; }

private:
    TssChart* m_chart;
    TssMarkerSymbol m_symbol = TssMarkerSymbol::Auto;
    std::int32_t m_size = -1;
};

class TssDataPoint : public TssObjectWithShapeProperties {
public:
    explicit TssDataPoint(TssChartSeries* series) : m_series(series) {}
    std::unique_ptr<TssDataPoint> Clone(TssChartSeries* series) const;
    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;

    std::int32_t Index() const { return m_index; }
    std::int32_t Explosion() const { return m_explosion; }
    bool Bubble3D() const { return m_bubble3D; }
    TssMarker* Marker() const { return m_marker.get(); }

private:
    TssChartSeries* m_series;
    std::int32_t m_index = 0;
    std::int32_t m_explosion = -1;
    bool m_bubble3D = false;
    std::unique_ptr<TssMarker> m_marker;
};

// Reads and writes a "numFmt" child (format code and source link). The code is en-US text in the part
// and becomes a format of the workbook's own locale; a linked format (the default) keeps only its code.
// A code the workbook cannot take is logged as an error and gives no format.
void ReadChartNumFmt(TssChart* chart, const TssColorXmlElement& element, TNumberFormat*& format, QString& code,
                     bool& sourceLinked);
void WriteChartNumFmt(IssChartXmlWriter& writer, const QString& code, bool sourceLinked);
// Writes the format's en-US code, or the code as read when there is no format.
void WriteChartNumFmt(IssChartXmlWriter& writer, const TNumberFormat* format, const QString& readCode,
                      bool sourceLinked);
// The shape properties of a "spPr" child, without fill and line fill when it gives none.
std::unique_ptr<TssShapeProperties> ReadTextShapeProperties(TssChart* chart, const TssColorXmlElement& element);
// The chart's list separator followed by a space (the format settings' separator).
QString ChartListSeparator();

#pragma once
// A chart series: the worksheet references of its name, categories (or X
// values), values (or Y values), bubble sizes and label range, resolved
// before every layout into value copies paired with their cells, and what a
// group draws a series with: automatic colours, marker symbols and sizes,
// explosions, point styles and label texts.

#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/charts/ssChartStyles.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TssChartSeries;

namespace charts {

// One value of a series and the cell it was read from: its position on the
// data's sheet (a null point for made-up values). The handle itself is made
// when asked for, so that a series of many values stays small.
struct TDataCouple {
    TssValue Value;
    TssPoint Cell;
};

} // namespace charts

class TssSeriesDatas {
public:
    // Cells a whole-column or whole-row reference reads at most (the used range clips first).
    static constexpr std::int64_t MaxCells = 4 * 1024 * 1024;

    explicit TssSeriesDatas(TssChartSeries* series) : m_series(series) {}
    void Clear();
    int Count() const { return int(m_items.size()); }
    // One made-up text value.
    void SetText(const QString& text);
    // The made-up numbers 0, 1, ... `count` - 1.
    void SetGenerated(int count);
    void LoadFromReference(const TssChartDependency& reference, TssSheet* sheet, bool visibleOnly);
    void LoadFromDependency(const TSheetDependency& reference, TssSheet* sheet, bool visibleOnly);
    // The cells a load from `reference` reads (hidden ones included).
    static std::int64_t CellsRead(const TssChartDependency& reference, TssSheet* sheet);
    const TssValue* GetValue(int index) const;
    // The cell behind a value; none for made-up values or outside the data.
    std::optional<TssCell> GetCell(int index) const;

    double Minimum = 0;
    double Maximum = 0;
    bool Numeric = false;
    bool Generated = false;

private:
    // The sheet and the range a load reads: the longer side of a rectangle,
    // whole columns or rows clipped to what the sheet uses, at most
    // MaxCells. False when it reads nothing (`target` null when no sheet).
    static bool RangeRead(const TSheetDependency& reference, TssSheet* sheet, TssSheet*& target, TssRect& range);

    TssChartSeries* m_series;
    TssSheet* m_sheet = nullptr;
    std::vector<charts::TDataCouple> m_items;
};

// Which of the elements a series may hold that not every kind of series holds.
enum TssSeriesElement : std::uint8_t {
    SeriesInvertIfNegative = 1,
    SeriesSmooth = 2,
    SeriesMarker = 4,
    SeriesExplosion = 8,
    SeriesPictureOptions = 16,
};

class TssChartSeries : public TssObjectWithShapeProperties {
public:
    explicit TssChartSeries(TssChartGraphic* group);
    ~TssChartSeries() override;
    TssChartSeries(const TssChartSeries&) = delete;
    TssChartSeries& operator=(const TssChartSeries&) = delete;

    virtual void Clear();
    virtual bool LoadDataElement(const TssColorXmlElement& element);
    virtual void SaveData(IssChartXmlWriter& writer) const = 0;
    virtual void Assign(const TssChartSeries& source);
    virtual void RenameSheet(const QString& oldName, const QString& newName);
    virtual bool IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const;
    virtual bool ShiftRows(const TssSheet* sheet, const TssRect& range, int count);
    virtual bool IsComplete() const;
    virtual QString GetSeriesFormula() const;
    // 0 categories or X, 1 values or Y (a bubble series adds 2, the sizes).
    virtual TssSeriesDatas& GetSeriesValues(int dimension);
    // The cells the series' references read from the sheets of `sheet`'s workbook.
    virtual std::int64_t DataCells(TssSheet* sheet);
    // True when the series is hidden (no values).
    virtual bool Prepare();
    virtual QString ClassName() const = 0;
    // What the series reads: categories and values, X and Y, or X, Y and sizes.
    enum class TKind : std::uint8_t { CatVal, XY, Bubble };
    virtual TKind Kind() const = 0;
    virtual std::unique_ptr<TssChartSeries> CreateEmpty(TssChartGraphic* group) const = 0;

    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;
    std::unique_ptr<TssChartSeries> Clone(TssChartGraphic* group) const;

    QString GetSeriesName(bool withPrefix) const;
    QString GetLabelRangeText(int point, std::uint32_t& color) const;
    TNumberFormat* GetPointNumberFormat(int dimension, int point);
    std::int32_t GetExplosion(int point) const;
    TssMarkerSymbol GetMarkerSymbol(int point, bool ignorePoint) const;
    double GetMarkerRadius(int point) const;
    void GetPointStyle(int point, TssResolvedStyles& style, bool ignorePoint);
    void GetMarkerStyle(int point, TssResolvedStyles& style, bool ignorePoint);
    // GetPointStyle for points drawn one after another: a point without formatting of its own answers `shared`,
    // resolved at its first use and kept (the group's defaults differ between points only when colours vary),
    // any other point `own`. Either record lives as long as the caller keeps it.
    const TssResolvedStyles& GetSharedPointStyle(int point, TssResolvedStyles& shared, TssResolvedStyles& own);
    static void ReleaseStyle(TssResolvedStyles& style) { ClearResolvedStyles(style); }
    TssShapeLineStyle* GetLineStyle(int point) const;
    float GetLineWidth(int point) const;
    TColor GetAutoColor(int point) const;
    void FormatDataValue(TssSeriesDatas& data, int point, const TNumberFormat* format, QString& text,
                         std::uint32_t& color, bool numeric, bool useNumber, double number) const;
    TssDataPoint* GetDataPoint(int index) const;
    TssDataLabel* GetPointLabel(int index) const;
    void ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat);
    // The text of one data label; nothing when no label shows there.
    std::optional<TssChartTextShape> BuildLabelShape(int point, bool isOther, bool useNumber, double number,
                                                     double percent);
    TssShapeProperties* GetLabelShapeProperties(int point) const;
    TssChartFont* GetLabelFont(int point) const;

    TssChartGraphic* Group() const { return m_group; }
    TssChart* Chart() const;
    std::int32_t Order() const { return m_order; }
    std::int32_t Index() const { return m_index; }
    bool Hidden() const { return m_hidden; }
    bool NameIsLiteral() const { return m_nameIsLiteral; }
    bool CategoriesAbsent() const { return m_categoriesAbsent; }
    bool Smooth() const { return m_smooth; }
    bool InvertIfNegative() const { return m_invertIfNegative; }
    bool Bubble3D() const { return m_bubble3D; }
    TssMarker* Marker() const { return m_marker.get(); }
    TssDataLabels* DataLabels() const { return m_labels.get(); }
    const std::map<std::int32_t, std::unique_ptr<TssDataPoint>>& Points() const { return m_points; }
    TssChartDependency& NameReference() { return m_nameReference; }
    TssChartDependency& CategoryReference() { return m_categoryReference; }
    TssChartDependency& ValueReference() { return m_valueReference; }
    TssChartDependency& LabelRangeReference() { return m_labelRangeReference; }
    TssSeriesDatas& NameData() { return m_nameData; }
    TssSeriesDatas& LabelRangeData() { return m_labelRangeData; }

protected:
    // Whether the group's kind of series holds the element in the XLSX form.
    bool Allows(TssSeriesElement element) const;
    void SaveReference(IssChartXmlWriter& writer, const TssChartDependency& reference, bool numeric,
                       const QString& elementName) const;

    TssChartGraphic* m_group;
    std::int32_t m_order = -1;
    QString m_name;
    TssChartDependency m_nameReference;
    bool m_nameIsLiteral = true;
    TssChartDependency m_categoryReference;
    TssChartDependency m_valueReference;
    TssChartDependency m_labelRangeReference;
    bool m_categoriesAbsent = true;
    bool m_invertIfNegative = true;
    std::map<std::int32_t, std::unique_ptr<TssDataPoint>> m_points;
    std::int32_t m_index = -1;
    std::int32_t m_explosion = 0;
    std::unique_ptr<TssMarker> m_marker;
    bool m_smooth = false;
    std::unique_ptr<TssDataLabels> m_labels;
    TssSeriesDatas m_nameData;
    TssSeriesDatas m_categoryData;
    TssSeriesDatas m_valueData;
    TssSeriesDatas m_labelRangeData;
    bool m_hidden = false;
    bool m_bubble3D = false;
};

class TssChartSeriesCatVal : public TssChartSeries {
public:
    using TssChartSeries::TssChartSeries;
    bool LoadDataElement(const TssColorXmlElement& element) override;
    void SaveData(IssChartXmlWriter& writer) const override;
    QString ClassName() const override { return QStringLiteral("TssChartSeriesCatVal"); }
    TKind Kind() const override { return TKind::CatVal; }
    std::unique_ptr<TssChartSeries> CreateEmpty(TssChartGraphic* group) const override;
};

class TssChartSeriesXY : public TssChartSeries {
public:
    using TssChartSeries::TssChartSeries;
    bool LoadDataElement(const TssColorXmlElement& element) override;
    void SaveData(IssChartXmlWriter& writer) const override;
    bool Prepare() override;
    QString ClassName() const override { return QStringLiteral("TssChartSeriesXY"); }
    TKind Kind() const override { return TKind::XY; }
    std::unique_ptr<TssChartSeries> CreateEmpty(TssChartGraphic* group) const override;
};

class TssChartSeriesBubble final : public TssChartSeriesXY {
public:
    explicit TssChartSeriesBubble(TssChartGraphic* group) : TssChartSeriesXY(group), m_sizeData(this) {}
    void Clear() override;
    bool LoadDataElement(const TssColorXmlElement& element) override;
    void SaveData(IssChartXmlWriter& writer) const override;
    void Assign(const TssChartSeries& source) override;
    void RenameSheet(const QString& oldName, const QString& newName) override;
    bool IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const override;
    bool ShiftRows(const TssSheet* sheet, const TssRect& range, int count) override;
    bool IsComplete() const override;
    QString GetSeriesFormula() const override;
    TssSeriesDatas& GetSeriesValues(int dimension) override;
    std::int64_t DataCells(TssSheet* sheet) override;
    bool Prepare() override;
    QString ClassName() const override { return QStringLiteral("TssChartSeriesBubble"); }
    TKind Kind() const override { return TKind::Bubble; }
    std::unique_ptr<TssChartSeries> CreateEmpty(TssChartGraphic* group) const override;
    TssChartDependency& SizeReference() { return m_sizeReference; }

private:
    TssChartDependency m_sizeReference;
    TssSeriesDatas m_sizeData;
};

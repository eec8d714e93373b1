#pragma once
// Small value records of the chart model that several chart elements share:
// the worksheet reference of a series or label range, an axis's scaling, the
// manual layout of the plot area and of text elements, the label boxes the
// axes lay out, and the three values of a vertical line between series.

#include "spreadsheet/model/references/SheetDependency.h"

#include "common/base/Rect.h"
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class IssChartXmlWriter;
class IssCellExportContext;
class TssColorXmlElement;
class TssSheet;

class TssChartDependency {
public:
    void Clear();
    void Assign(const TssChartDependency& source) { *this = source; }

    // The element's "f" child: a sheet-qualified cell, range, column or row
    // reference (read absolute), or a sheet part, "!" and a defined name
    // ("[0]" for the workbook's scope).
    void ReadFormula(const TssColorXmlElement& element);
    // The first of "strRef", "numRef", "multiLvlStrRef" among the children.
    void ReadDataSource(const TssColorXmlElement& element);
    // "numRef" when numeric, else `elementName`, else "strRef"; nothing when
    // not set. With a context, sheet names are written as the package names them.
    void SaveToXml(IssChartXmlWriter& writer, bool numeric, const QString* elementName,
                   const IssCellExportContext* context) const;

    void RenameSheet(const QString& oldName, const QString& newName);
    bool IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const;
    bool ShiftRows(const TssSheet* sheet, const TssRect& range, int count);

    bool IsNameForm() const { return !m_name.isEmpty(); }
    bool IsSet() const { return IsNameForm() || m_reference.IsValid(); }
    QString ToString() const;
    // The reference the chart reads; a name is evaluated at cell (1, 1) of `sheet`.
    void ToSheetDependency(TssSheet* sheet, TSheetDependency& reference) const;

    const TSheetDependency& Reference() const { return m_reference; }
    const QString& Name() const { return m_name; }
    const QString& Scope() const { return m_scope; }
    void SetReference(const TSheetDependency& reference);
    void SetName(const QString& name, const QString& scope);

private:
    QString FormulaText(const IssCellExportContext* context) const;

    TSheetDependency m_reference;
    QString m_name;
    QString m_scope;
};

class TssAxisScaling {
public:
    enum Orientation : std::uint8_t { MinMax, MaxMin };

    void Clear() { *this = TssAxisScaling(); }
    void Assign(const TssAxisScaling& source) { *this = source; }
    // The "scaling" element; any "logBase" raises "log scale not supported".
    void LoadFromXml(const TssColorXmlElement& element);
    // Minimum and maximum divided by 100 for an axis that shows percentages.
    void SaveToXml(IssChartXmlWriter& writer, bool asPercent) const;

    Orientation orientation = MinMax;
    double Minimum = 0;
    double Maximum = 0;
    double LogBase = 0;
    bool MinimumSet = false;
    bool MaximumSet = false;
    bool LogBaseSet = false;
};

class TssManualLayout {
public:
    enum Entry : std::uint8_t { X, Y, W, H };
    enum Mode : std::uint8_t { Factor, Edge };
    struct TEntry {
        double Value = 0;
        Mode mode = Factor;
        bool ModeSet = false;
        bool ValueSet = false;
    };

    void Clear() { *this = TssManualLayout(); }
    std::unique_ptr<TssManualLayout> Clone() const { return std::make_unique<TssManualLayout>(*this); }
    void LoadFromXml(const TssColorXmlElement& element);
    void SaveToXml(IssChartXmlWriter& writer) const;
    void SetValue(Entry entry, double value);
    void SetMode(Entry entry, Mode mode);

    // X, Y, W, H in pixels of the outer rectangle (as left, top, right, bottom).
    TRect ScaleTo(const TRect& outer) const;
    // Edges of the plot area inside `outer` (edge modes measure W and H from
    // the outer rectangle's origin, wherever the canvas puts it).
    TRect PlotRect(const TRect& outer) const;
    // Edges of a title, legend or label placed from its default rectangle.
    TRect PlaceElement(const TRect& outer, const TRect& defaultRect) const;

    const TEntry& Get(Entry entry) const { return m_entries[entry]; }
    bool InnerTarget() const { return m_innerTarget; }

private:
    std::array<TEntry, 4> m_entries{};
    bool m_innerTarget = false;
};

struct TssAxisLabelInfo {
    QString Text;
    std::uint32_t Color = 0x1FFFFFFF;
    double Value = 0;
    double AnchorValue = 0;
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    float TextWidth = 0;
    float TextHeight = 0;
    // The width the text was wrapped in when measured (0: not wrapped), so
    // that it is drawn on the same lines.
    double WrapWidth = 0;
};

struct TssAxisLabelInfos {
    std::vector<std::unique_ptr<TssAxisLabelInfo>> Labels;
    std::uint8_t AxisPosition = 0;
    std::int32_t Rotation = 0;
};

struct TssVecticalLineF {
    double X = 1e300;
    double Y1 = 1e300;
    double Y2 = -1e300;
    // None of the three values is the unset 1e300.
    bool IsComplete() const;
};
using TssVecticalLineArrayF = std::vector<TssVecticalLineF>;

#pragma once
// Conditional formats of a sheet: each format applies an ordered set of rules
// (a condition with a differential style, an icon set, a data bar or a colour
// scale) to a list of ranges. The sheet's table precomputes, per covered cell,
// the rules that reach it sorted by priority, so that painting a cell walks
// only its own rules; statistics over a format's values are made once and
// kept until values change.

#include "spreadsheet/model/geometry/ssBoundedRectList.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCellStores.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TssCell;
class TssFormula;
class TssMFC;
class TssMFCTable;
class TssSheet;
class TssWorkbook;
class TSAXElement;
class TSimpleXMLWriter;

class TssMFCStyle;
// The workbook's differential styles as the XLSX styles part numbers them:
// the styles writer fills it; -1 when a style is not listed.
class IssMFCDxfIndex {
public:
    virtual ~IssMFCDxfIndex() = default;
    virtual int IndexOf(const TssMFCStyle& style) const = 0;
};

// The differential style of a classic rule: only flagged attributes apply.
enum : uint8_t {
    mfcFontColor = 0x01,
    mfcFontBoldItalic = 0x02,
    mfcFontUnderlineStrike = 0x04,
    mfcPatternType = 0x08,
    mfcPatternColor = 0x10,
    mfcBackColor = 0x20,
    mfcAllAttributes = 0x3F,
};

class TssMFCStyle {
public:
    void Clear() { *this = TssMFCStyle{}; }
    void Assign(const TssMFCStyle& source) { *this = source; }
    uint8_t Flags() const { return m_flags; }
    bool HasAttributes() const { return m_flags != 0; }

    bool HasFontColor() const { return m_flags & mfcFontColor; }
    TssColor FontColor() const { return m_fontColor; }
    void SetFontColor(TssColor c) { m_fontColor = c; m_flags |= mfcFontColor; }
    // Bold and italic are one attribute, underline and strike-out another.
    bool HasBoldItalic() const { return m_flags & mfcFontBoldItalic; }
    bool HasUnderlineStrike() const { return m_flags & mfcFontUnderlineStrike; }
    uint8_t FontStyle() const { return m_fontStyle; }
    void SetBoldItalic(uint8_t bits);
    void SetUnderlineStrike(uint8_t bits);
    bool HasPatternType() const { return m_flags & mfcPatternType; }
    uint8_t PatternType() const { return m_patternType; }
    void SetPatternType(uint8_t t) { m_patternType = t; m_flags |= mfcPatternType; }
    bool HasPatternColor() const { return m_flags & mfcPatternColor; }
    TssColor PatternColor() const { return m_patternColor; }
    void SetPatternColor(TssColor c) { m_patternColor = c; m_flags |= mfcPatternColor; }
    bool HasBackColor() const { return m_flags & mfcBackColor; }
    TssColor BackColor() const { return m_backColor; }
    void SetBackColor(TssColor c) { m_backColor = c; m_flags |= mfcBackColor; }

    bool Equals(const TssMFCStyle& other) const;
    uint32_t GetHashCode() const;

private:
    uint8_t m_flags = 0;
    TssColor m_fontColor = ssBlack;
    uint8_t m_fontStyle = 0;
    uint8_t m_patternType = 0;
    TssColor m_patternColor = ssAutoColor;
    TssColor m_backColor = ssAutoColor;
};

enum class TssMFCRuleKind : uint8_t { Classic, IconSet, DataBar, ColorScale };

// Threshold kinds, named as documents name them.
enum TssMFCValueKind : uint8_t {
    mvNum = 0, mvPercent, mvFormula, mvPercentile, mvMin, mvMax, mvAutoMin, mvAutoMax, mvKindCount
};
QString MFCValueKindName(uint8_t kind);
int MFCValueKindFromName(const QString& name);

struct TssIconSetInfo {
    const char* Name;
    int IconCount;
};
inline constexpr int ssIconSetCount = 20;
const TssIconSetInfo& IconSetInfo(int set); // the set must exist
int IconSetFromName(const QString& name);   // -1 when unknown
int IconCountOf(int set);                   // 0 when unknown

class TssMFCRule;

// One threshold (cfvo) of an icon set, a data bar or a colour scale.
class TssMFCRuleObject {
public:
    explicit TssMFCRuleObject(TssMFCRule* rule);
    virtual ~TssMFCRuleObject();
    TssMFCRuleObject(const TssMFCRuleObject&) = delete;
    TssMFCRuleObject& operator=(const TssMFCRuleObject&) = delete;

    TssMFCRule* Rule() const { return m_rule; }
    uint8_t Kind = mvNum;
    double Number = 0;
    TssFormula* Formula() const { return m_formula.get(); }
    void SetFormula(TssFormula* formula);
    // A cfvo element; `ext` for the extension form (value in a child "f").
    virtual bool LoadFromXml(const TSAXElement& cfvo, bool ext, QString& error);
    // The formula's text without "=", or the number in en-US form.
    QString ValueText() const;
    virtual std::unique_ptr<TssMFCRuleObject> Clone(TssMFCRule* rule) const;

    // The base number: the stored one, or the formula's numeric result. False
    // when the formula gives no number or the number is not finite.
    bool TryGetNumber(const TssCell& cell, double& x) const;
    // The threshold for `cell`, after the format's statistics; 0 without a number.
    double GetThreshold(const TssCell& cell) const;
    bool GetThreshold(const TssCell& cell, double& t) const;

protected:
    void CopyTo(TssMFCRuleObject& target) const;

private:
    TssMFCRule* m_rule;
    std::unique_ptr<TssFormula> m_formula;
};

class TssMFCRuleIconSetObject : public TssMFCRuleObject {
public:
    explicit TssMFCRuleIconSetObject(TssMFCRule* rule) : TssMFCRuleObject(rule) { Kind = mvPercent; }
    bool Gte = true;
    uint8_t CustomIconSet = 0;
    int32_t CustomIconId = -1; // -1: no icon
    std::unique_ptr<TssMFCRuleObject> Clone(TssMFCRule* rule) const override;
    bool LoadFromXml(const TSAXElement& cfvo, bool ext, QString& error) override;
};

class TssMFCRule {
public:
    explicit TssMFCRule(TssMFC* format) : m_format(format) {}
    virtual ~TssMFCRule() = default;
    TssMFCRule(const TssMFCRule&) = delete;
    TssMFCRule& operator=(const TssMFCRule&) = delete;

    virtual TssMFCRuleKind Kind() const = 0;
    virtual bool GetStopIfTrue() const { return false; }
    virtual void SetStopIfTrue(bool) {}
    virtual void Assign(const TssMFCRule& source);
    virtual QString GetDescription() const { return {}; }
    // Formulas of the rule after rows were inserted or removed at `area`.
    virtual void ShiftReferences(int rowCount, const TssRect& area) = 0;
    std::unique_ptr<TssMFCRule> Clone(TssMFC* format) const;
    // The cfRule element in the base or the extension form; `dxfs` are the
    // document's differential styles by index. The caller writes the cfRule
    // element, the rule its attributes and children.
    virtual bool LoadFromXml(const TSAXElement& rule, bool ext, QString& error, const std::vector<TssMFCStyle>& dxfs) = 0;
    virtual void SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const = 0;
    virtual void SaveToXmlExt(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const = 0;
    // False for a rule that can never apply (a classic rule whose condition
    // lacks an operand): it has no form in a file and is left out of it.
    virtual bool CanApply() const { return true; }

    TssMFC* Format() const { return m_format; }
    int32_t Priority = -1;
    bool Extension = false;

private:
    TssMFC* m_format;
};

class TssMFCRuleClassic : public TssMFCRule {
public:
    explicit TssMFCRuleClassic(TssMFC* format);
    TssMFCRuleKind Kind() const override { return TssMFCRuleKind::Classic; }
    bool LoadFromXml(const TSAXElement& rule, bool ext, QString& error, const std::vector<TssMFCStyle>& dxfs) override;
    void SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const override;
    void SaveToXmlExt(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const override;
    bool CanApply() const override;
    bool GetStopIfTrue() const override { return m_stopIfTrue; }
    void SetStopIfTrue(bool value) override { m_stopIfTrue = value; }
    void Assign(const TssMFCRule& source) override;
    QString GetDescription() const override;
    void ShiftReferences(int rowCount, const TssRect& area) override;

    TssMFCStyle Style;
    TssConditionalFormula& Condition() { return *m_condition; }
    const TssConditionalFormula& Condition() const { return *m_condition; }

private:
    bool m_stopIfTrue = false;
    std::unique_ptr<TssConditionalFormula> m_condition;
};

// The result of evaluating one cell lives in ssMFCCellResult.h; these fill it.
struct TssMFCCellResult;
struct TssMFCDataBarInfo;

class TssMFCRuleWithThresholds : public TssMFCRule {
public:
    using TssMFCRule::TssMFCRule;
    void ShiftReferences(int rowCount, const TssRect& area) override;
    std::vector<std::unique_ptr<TssMFCRuleObject>> Thresholds;

protected:
    void CloneThresholds(const TssMFCRuleWithThresholds& source);
};

class TssMFCRuleIconSet : public TssMFCRuleWithThresholds {
public:
    using TssMFCRuleWithThresholds::TssMFCRuleWithThresholds;
    TssMFCRuleKind Kind() const override { return TssMFCRuleKind::IconSet; }
    bool LoadFromXml(const TSAXElement& rule, bool ext, QString& error, const std::vector<TssMFCStyle>& dxfs) override;
    void SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const override;
    void SaveToXmlExt(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const override;
    void Assign(const TssMFCRule& source) override;
    QString GetDescription() const override;
    TssMFCRuleIconSetObject* AddThreshold(uint8_t kind, double number);
    TssMFCRuleIconSetObject* Threshold(int i) const { return static_cast<TssMFCRuleIconSetObject*>(Thresholds[size_t(i)].get()); }

    // Fills the icon of `x` into the result; its icon index is -1 when the
    // cell gets none.
    void SelectIcon(const TssCell& cell, double x, TssMFCCellResult& result) const;

    uint8_t IconSet = 3;
    bool Reverse = false;
    bool ShowValue = true;
    bool Custom = false;
};

enum : uint8_t { mbAxisAutomatic = 0, mbAxisMiddle = 1, mbAxisNone = 2 };
enum : uint8_t { mbDirContext = 0, mbDirLeftToRight = 1, mbDirRightToLeft = 2 };

class TssMFCRuleDataBar : public TssMFCRuleWithThresholds {
public:
    explicit TssMFCRuleDataBar(TssMFC* format);
    TssMFCRuleKind Kind() const override { return TssMFCRuleKind::DataBar; }
    bool LoadFromXml(const TSAXElement& rule, bool ext, QString& error, const std::vector<TssMFCStyle>& dxfs) override;
    void SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const override;
    void SaveToXmlExt(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const override;
    void Assign(const TssMFCRule& source) override;
    QString GetDescription() const override;
    TssMFCRuleObject& Low() const { return *Thresholds[0]; }
    TssMFCRuleObject& High() const { return *Thresholds[1]; }

    void ComputeBar(const TssCell& cell, double x, TssMFCDataBarInfo& bar) const;

    TssColor FillColor = ssAutoColor;
    TssColor BorderColor = ssAutoColor;
    TssColor NegativeFillColor = ssAutoColor;
    TssColor NegativeBorderColor = ssAutoColor;
    TssColor AxisColor = ssAutoColor;
    int32_t MinLength = 10;
    int32_t MaxLength = 90;
    QString ExtensionId;
    bool ShowValue = true;
    bool Border = false;
    bool Gradient = true;
    bool NegativeBarColorSameAsPositive = false;
    bool NegativeBarBorderColorSameAsPositive = true;
    uint8_t AxisPosition = mbAxisAutomatic;
    uint8_t Direction = mbDirContext;
};

class TssMFCRuleColorScale : public TssMFCRuleWithThresholds {
public:
    using TssMFCRuleWithThresholds::TssMFCRuleWithThresholds;
    TssMFCRuleKind Kind() const override { return TssMFCRuleKind::ColorScale; }
    bool LoadFromXml(const TSAXElement& rule, bool ext, QString& error, const std::vector<TssMFCStyle>& dxfs) override;
    void SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const override;
    void SaveToXmlExt(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const override;
    void Assign(const TssMFCRule& source) override;
    QString GetDescription() const override;
    void AddThreshold(uint8_t kind, double number, TssColor color);

    // ssAutoColor when the scale gives no colour.
    TssColor ComputeColor(const TssCell& cell, double x) const;
    std::vector<TssColor> Colors;
};

class TssMFC {
public:
    explicit TssMFC(TssSheet* sheet);
    ~TssMFC();
    TssMFC(const TssMFC&) = delete;
    TssMFC& operator=(const TssMFC&) = delete;

    TssSheet* Sheet() const { return m_sheet; }
    TssMFCTable& Table() const;
    TssBoundedRectList& Ranges() { return m_ranges; }
    const TssBoundedRectList& Ranges() const { return m_ranges; }

    void Assign(const TssMFC& source);
    int RuleCount() const { return int(m_rules.size()); }
    TssMFCRule* GetRule(int index) const;
    template <typename R>
    R* AddRule()
    {
        m_rules.push_back(std::make_unique<R>(this));
        return static_cast<R*>(m_rules.back().get());
    }
    void AddRule(std::unique_ptr<TssMFCRule> rule) { m_rules.push_back(std::move(rule)); }

    void ResetStatistics() { m_statsValid = false; }
    void ComputeStatistics();
    double Minimum() { ComputeStatistics(); return m_min; }
    double Maximum() { ComputeStatistics(); return m_max; }
    // p in [0, 1]: linear interpolation between the sorted numbers.
    double Percentile(double p);
    static double PercentileOf(std::vector<double>& sorted, double p);

    QString GetRangesText(QChar separator, bool absolute) const;
    // A conditionalFormatting element; false with the reason in `error`.
    bool LoadFromXml(const TSAXElement& element, bool ext, QString& error, const std::vector<TssMFCStyle>& dxfs);
    // `needsExtension`: some rule must also be written in the extension form.
    void SaveToXml(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs, bool& needsExtension) const;
    void SaveToXmlExt(TSimpleXMLWriter& writer, const IssMFCDxfIndex* dxfs) const;
    void ShiftRows(const TssRect& band, int count, bool keepBelow);
    // Rows were just inserted under repetition `after` of the block for
    // repetitions after + 1 .. after + count (the insertion grew the ranges
    // ending on the row above it). A range over part of an item's rows ends
    // again where it did, and one over part of the block's rows gets a copy in
    // each new repetition: a format ends where the items end.
    void FollowRepeatedBlock(const TssRect& block, int after, int count);
    void ExpandToMergedCells();
    bool HasExtRules() const;
    bool HasDataBar() const;

private:
    TssSheet* m_sheet;
    TssBoundedRectList m_ranges;
    std::vector<std::unique_ptr<TssMFCRule>> m_rules;
    bool m_statsValid = false;
    bool m_numbersSorted = false;
    double m_min = 0;
    double m_max = 0;
    std::vector<double> m_numbers;
};

// The legacy per-cell conditional format of older documents.
struct TssOldMFCItem {
    explicit TssOldMFCItem(TssWorkbook* workbook);
    TssMFCStyle Style;
    std::unique_ptr<TssConditionalFormula> Condition;
    bool StopIfTrue = false;
};
struct TssOldMFC {
    std::vector<std::unique_ptr<TssOldMFCItem>> Items;
};

// Its sheet's row insertions, deletions and repetitions move its ranges.
class TssMFCTable : public IssRowShiftTarget {
public:
    explicit TssMFCTable(TssSheet* sheet);
    ~TssMFCTable() override;
    TssMFCTable(const TssMFCTable&) = delete;
    TssMFCTable& operator=(const TssMFCTable&) = delete;

    QString ClassName() const { return QStringLiteral("TssMFCTable"); }
    TssSheet* Sheet() const { return m_sheet; }
    TssMFC* Add(std::unique_ptr<TssMFC> format);
    int Count() const { return int(m_formats.size()); }
    TssMFC* GetItem(int index) const;
    void Clear();
    void Assign(const TssMFCTable& source);
    void ResetStatistics();
    // Ranges above this many cells keep their rules on the table instead of
    // on each cell: a whole column or the whole sheet would otherwise mean a
    // list per cell.
    static constexpr int64_t ssLargeRangeCells = 1 << 16;
    void RebuildRuleStorage();
    // The rules reaching a cell, by ascending priority; false when none.
    // `scratch` holds the list when large ranges take part.
    const TssMFCRuleList* RulesAt(int col, int row, TssMFCRuleList& scratch) const;
    void ExpandToMergedCells();
    void ShiftRows(const TssRect& band, int count, bool keepBelow);
    void FollowRepeatedBlock(const TssRect& block, int after, int count);
    void ShiftRows(TssSheet& changedSheet, const TssRect& band, int delta) override;
    void RowsShifted(TssSheet& changedSheet) override;
    void AddFromOldMFC(const TssCell& cell, const TssOldMFC& legacy);
    void AssignPriorities();
    TssMFCRuleDataBar* FindDataBarById(const QString& id) const;

private:
    struct TLargeRange {
        TssRect Range;
        TssMFC* Format;
    };
    TssSheet* m_sheet;
    std::vector<std::unique_ptr<TssMFC>> m_formats;
    std::vector<TLargeRange> m_large;
};

void SortRulesByPriority(TssMFCRuleList& rules);

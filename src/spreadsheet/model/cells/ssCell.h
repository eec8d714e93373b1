#pragma once
// A light handle on one cell of a sheet: the sheet and a packed point, and
// nothing else. A cell is not an object: every accessor goes straight to the
// sheet's per-cell stores, so handles are cheap to make and to drop, and two
// handles on the same cell are interchangeable.

#include "common/base/FormatSettings.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/cells/ssMFCCellResult.h"
#include "spreadsheet/model/storage/ssCellStores.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/workbook/IssWorkbookEngine.h"

#include <QString>

class TssSheet;
class TssWorkbook;
class TssCellStorage;
class TssValue;
class TssFormula;

class TssCell {
public:
    // 1-based column and row.
    TssCell(TssSheet* sheet, int col, int row);
    TssCell(const TssCell& other) = default;
    TssCell& operator=(const TssCell& other) = default;
    virtual ~TssCell() = default;

    virtual QString ClassName() const { return QStringLiteral("TssCell"); }

    TssSheet* GetSheet() const { return m_sheet; }
    TssWorkbook* GetWorkbook() const;
    TssPoint GetPoint() const { return m_point; }
    int GetCol() const { return m_point.GetCol(); }
    int GetRow() const { return m_point.GetRow(); }
    // A1 text without "$"; the sheet-qualified text quotes the sheet name when needed.
    QString GetRefText() const;
    QString GetSheetRefText() const;
    void GetMergeAnchor(int& col, int& row) const;

    // Attributes. Getters answer null when the cell has none; setters given
    // null remove the entry. Values, formulas, cell information and
    // conditionings are owned by their stores (a replaced one is freed).
    TssValue* GetValue() const;
    void SetValue(TssValuePtr value);
    TssFormula* GetFormula() const;
    void SetFormula(TssFormula* formula);
    TNumberFormat* GetNumberFormat() const;
    void SetNumberFormat(TNumberFormat* format);
    TssMFCRuleList* GetMFCRules() const;
    TssConditionalLock* GetConditionalLock() const;
    void SetConditionalLock(TssConditionalLock* lock);
    TssComment* GetComment() const;
    void SetComment(TssComment* comment);
    TssValidationConstraint* GetValidationConstraint() const;
    void SetValidationConstraint(TssValidationConstraint* rule);
    TssDataSource* GetDataSource() const;
    void SetDataSource(TssDataSource* source);
    TssHyperlink* GetHyperlink() const;
    void SetHyperlink(TssHyperlink* link);
    TssCustomCellInfo* GetCellInfo() const;
    void SetCellInfo(TssCustomCellInfo* info);
    TssConditioningList* GetConditionings() const;
    void SetConditionings(TssConditioningList* list);
    // The stored record, or the style cache's default record.
    TssCellStyleRec* GetStyleRec() const;
    // Stores the record and adds one reference to it.
    void SetStyleRec(TssCellStyleRec* rec);

    // Tests.
    bool HasFormula() const { return GetFormula() != nullptr; }
    // No formula, and no value or a blank one.
    bool IsEmpty() const;
    bool IsText() const;
    bool HasTextFormat() const;
    // Not one of the covered cells of a merged area.
    bool IsMergeAnchorOrSingle() const;
    bool IsHiddenByCondition() const;
    // 0 left, 1 centre, 2 right, 3 fill, 4 justify; "general" goes by the value.
    int GetHorzAlignment() const;

    // Text input. False for a formula text (two characters or more starting
    // with "=", in a cell without text format); otherwise true and the value,
    // null for the empty text.
    bool TryParseValue(const QString& text, const TFormatSettings& settings, TssFnctLanguage language,
                       TssValuePtr& value) const;
    bool TryParseValue(const QString& text, TssValuePtr& value) const;
    // What a typed text gives the cell: a new formula (compiled or not) or a
    // value. The caller takes the formula over and frees it as the cell's
    // formula store does.
    using TInput = TssCellInput;
    TInput ParseInput(const QString& text) const;
    // Stores what ParseInput gives, without registering or recalculating the
    // formula (user input goes through TssSheet::SetInput); returns the formula.
    TssFormula* SetText(const QString& text);
    QString GetEditText() const;

    // Display: the cell's record after conditional formats, and the text it
    // shows with the colour the number format gives it (ssAutoColor for none).
    TssCellStyleRec* GetEffectiveStyleRec() const;
    void GetDisplayTextAndColor(uint32_t& color, QString& text) const;
    // The cell's look after conditional formats and the text it shows: the
    // edit text when the sheet shows formulas; a colour of the number format
    // (never on an error) over the font colour.
    void GetDisplayInfo(TssMFCCellResult& result, QString& text) const;
    // Fills `result` from the cell's conditional formats (its own style and
    // nothing else without rules); false when no rule reaches the cell.
    bool EvaluateConditionalFormats(TssMFCCellResult& result) const;
    // A data source other than a fixed list: its items change with the cells.
    bool HasDynamicDataSource() const;

protected:
    TssCellStorage& Cells() const;

private:
    void FormatValue(uint32_t& color, QString& text) const;

    TssSheet* m_sheet;
    TssPoint m_point;
};

#pragma once
// A sheet's bundle of per-cell stores and its merged areas. Nothing is kept
// per cell in a grid: each attribute pays only for the cells that have it.

#include "spreadsheet/model/storage/ssCellStores.h"
#include "spreadsheet/model/storage/ssMergedCellsStorage.h"
#include "spreadsheet/model/storage/ssValueStorage.h"

#include <algorithm>

class TssCellStorage {
public:
    // Every store starts at growth level 7. A null sheet is refused
    // ("TssCellStorage.Create: ASheet <> TssSheet").
    explicit TssCellStorage(TssSheet* sheet);
    TssCellStorage(const TssCellStorage&) = delete;
    TssCellStorage& operator=(const TssCellStorage&) = delete;

    TssSheet* Sheet() const { return m_sheet; }

    TssFormulaStorage& Formulas() { return m_formulas; }
    TssValueStorage& Values() { return m_values; }
    TssMergedCellsStorage& MergedCells() { return m_merged; }
    TssStylePtrStorage& Styles() { return m_styles; }
    TssNumberFormatStorage& NumberFormats() { return m_numberFormats; }
    TssConditionalLockStorage& ConditionalLocks() { return m_conditionalLocks; }
    TssCommentStorage& Comments() { return m_comments; }
    TssValidationConstraintStorage& ValidationConstraints() { return m_validation; }
    TssDataSourceStorage& DataSources() { return m_dataSources; }
    TssHyperlinkStorage& Hyperlinks() { return m_hyperlinks; }
    TssCustomCellInfoStorage& CellInfos() { return m_cellInfos; }
    TssConditioningStorage& Conditionings() { return m_conditionings; }
    TssMFCRulesStorage& MFCRules() { return m_mfcRules; }

    // The stored record, or the default record of the workbook's style cache.
    TssCellStyleRec* GetStyleRec(int col, int row) const;
    // The default record is never stored: setting it removes the cell's entry.
    void SetStyleRec(int col, int row, TssCellStyleRec* rec);

    // What a calculated value can come from, a formula or a value, lies in no
    // column right of DataColumnBound(), and in columns `left` to `right` in
    // no row below DataRowBound(left, right) (-1: none of them holds
    // anything): the cells beyond are empty, and a range read skips them.
    // Answered from the stores' bounds, without a scan.
    int DataColumnBound() const { return std::max(m_formulas.ColumnBound(), m_values.ColumnBound()); }
    int DataRowBound(int left, int right) const
    {
        return std::max(m_formulas.RowBoundInColumns(left, right), m_values.RowBoundInColumns(left, right));
    }

    // The largest extent over every store but hyperlinks and merged areas.
    int GetMaxCol();
    int GetMaxRow();
    // Clears the merged areas and every store, each keeping its growth level.
    void Clear();

    // Iteration over the style store.
    void BeginIterateStyles() { m_styles.BeginIterate(); }
    bool NextStyle(TssPoint& p, TssCellStyleRec*& rec) { return m_styles.HasNext(p, rec); }
    void EndIterateStyles() { m_styles.EndIterate(); }

    // 0-based point; the 0-based inclusive rectangle of the first merged area
    // containing it, or false and the point's own one-cell rectangle.
    bool GetMergedRectAt(const TPoint& p, TRect& rect) const;

private:
    TssCellStyleRec* DefaultStyleRec() const;
    template <typename F>
    int MaxOverStores(F&& extent);

    TssSheet* m_sheet;
    TssFormulaStorage m_formulas{7};
    // Its charged texts count in the workbook's total.
    TssValueStorage m_values;
    TssMergedCellsStorage m_merged{this};
    TssStylePtrStorage m_styles{7};
    TssNumberFormatStorage m_numberFormats{7};
    TssConditionalLockStorage m_conditionalLocks{7};
    TssCommentStorage m_comments{7};
    TssValidationConstraintStorage m_validation{7};
    TssDataSourceStorage m_dataSources{7};
    TssHyperlinkStorage m_hyperlinks{7};
    TssCustomCellInfoStorage m_cellInfos{7};
    TssConditioningStorage m_conditionings{7};
    TssMFCRulesStorage m_mfcRules{7};
};

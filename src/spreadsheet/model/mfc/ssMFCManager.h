#pragma once
// Evaluation of conditional formats for one cell, and the records it hands
// out: every cell that ends with the same merged look shares one interned
// style record and one font record, kept until the workbook is cleared.

#include "spreadsheet/model/cells/ssMFCCellResult.h"
#include "spreadsheet/model/storage/ssCellStores.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <memory>
#include <unordered_set>
#include <vector>

class TssCell;
class TssMFCStyle;
class TssWorkbook;

class TssMFCStyleCache {
public:
    explicit TssMFCStyleCache(TssWorkbook* workbook) : m_workbook(workbook) {}
    ~TssMFCStyleCache();
    TssMFCStyleCache(const TssMFCStyleCache&) = delete;
    TssMFCStyleCache& operator=(const TssMFCStyleCache&) = delete;

    // `base` with the conditional style's attributes that are still free in
    // `free` (a set of the style's flag bits); the merged ones leave it.
    PssCellStyleRec MergeStyle(PssCellStyleRec base, const TssMFCStyle& style, uint8_t& free);
    PssCellStyleRec ApplyBackColor(PssCellStyleRec rec, TssColor color, uint8_t& free);
    PssFontRec FindOrAddFont(const TssFontRec& entry);
    int FontCount() const { return int(m_fonts.size()); }
    int StyleCount() const { return int(m_records.size()); }

private:
    PssCellStyleRec Intern(const TssCellStyleRec& rec);
    struct THash {
        size_t operator()(const TssCellStyleRec* r) const { return StyleHash(*r); }
    };
    struct TEqual {
        bool operator()(const TssCellStyleRec* a, const TssCellStyleRec* b) const { return SameStyle(*a, *b); }
    };
    TssWorkbook* m_workbook;
    std::vector<std::unique_ptr<TssFontRec>> m_fonts;
    std::unordered_set<TssCellStyleRec*, THash, TEqual> m_records;
};

class TssMFCManager {
public:
    explicit TssMFCManager(TssWorkbook* workbook);
    ~TssMFCManager();

    TssMFCStyleCache& StyleCache() { return *m_cache; }
    void ResetStyleCache();
    void ResetStatistics();
    void RebuildRuleStorages();
    // True when a classic rule matched. `rules` is the cell's list by
    // ascending priority.
    bool EvaluateCell(const TssCell& cell, const TssMFCRuleList& rules, TssMFCCellResult& result);

private:
    TssWorkbook* m_workbook;
    std::unique_ptr<TssMFCStyleCache> m_cache;
};

#pragma once
// Snapshots of cell contents that the host keeps for its undo and redo. A
// snapshot owns copies only: the sheet may change or lose the cells
// afterwards without affecting it. Putting a snapshot back is the host's job.

#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/values/ssValue.h"

#include <memory>
#include <vector>

class TssSheet;
class TssFormula;
class TssCustomCellInfo;
class TssCellList;

// One saved cell: a copy of its formula, else of its value, else nothing,
// and a copy of its cell information.
class TssUndoRedoDataItem {
public:
    // Copies what it is given; `sheet` is the sheet a formula copy belongs to.
    TssUndoRedoDataItem(TssSheet* sheet, const TssFormula* formula, const TssValue* value, const TssPoint& point,
                        const TssCustomCellInfo* info);
    ~TssUndoRedoDataItem();
    TssUndoRedoDataItem(const TssUndoRedoDataItem&) = delete;
    TssUndoRedoDataItem& operator=(const TssUndoRedoDataItem&) = delete;

    std::unique_ptr<TssUndoRedoDataItem> Clone(TssSheet* sheet) const;

    const TssFormula* GetFormula() const { return m_formula; }
    const TssValue* GetValue() const { return m_value.get(); }
    const TssCustomCellInfo* GetCellInfo() const { return m_info.get(); }
    TssPoint GetPoint() const { return m_point; }
    bool HasContent() const { return m_formula || m_value; }

private:
    TssFormula* m_formula = nullptr;
    TssValuePtr m_value;
    std::unique_ptr<TssCustomCellInfo> m_info;
    TssPoint m_point;
};

class TssUndoRedoData {
public:
    explicit TssUndoRedoData(TssSheet* sheet) : m_sheet(sheet) {}

    // Every cell of the 1-based range, column by column and top down within
    // a column; empty cells are saved too.
    static std::unique_ptr<TssUndoRedoData> FromRect(TssSheet* sheet, const TssRect& range);
    // The listed cells in list order; an empty or missing list is a broken invariant.
    static std::unique_ptr<TssUndoRedoData> FromCells(TssSheet* sheet, const TssCellList* cells);
    std::unique_ptr<TssUndoRedoData> Clone() const;

    TssSheet* GetSheet() const { return m_sheet; }
    int GetCount() const { return int(m_items.size()); }
    const TssUndoRedoDataItem& GetItem(int index) const { return *m_items.at(size_t(index)); }
    void Add(std::unique_ptr<TssUndoRedoDataItem> item) { m_items.push_back(std::move(item)); }

private:
    void AddCell(int col, int row);

    std::vector<std::unique_ptr<TssUndoRedoDataItem>> m_items;
    TssSheet* m_sheet;
};

/*
 * Builds independent snapshots of cells. AddCell reads a cell's formula, value and information
 * from the sheet's stores and hands them to the item constructor, which makes the copies. FromRect
 * and FromCells only choose the cells and their order, and Clone runs each item through the same
 * constructor again.
 */
#include "spreadsheet/model/selection/ssUndoRedoData.h"

#include "common/base/HxException.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"

namespace {

const QString kModule = QStringLiteral("Spreadsheet\\UssSheet");

TssFormula* CopyFormula(const TssFormula* formula, TssSheet* sheet, const TssPoint& p)
{
    if (!formula)
        return nullptr;
    return CopyFormulaToCell(*formula, sheet, p.GetCol(), p.GetRow());
}

} // namespace

TssUndoRedoDataItem::TssUndoRedoDataItem(TssSheet* sheet, const TssFormula* formula, const TssValue* value,
                                         const TssPoint& point, const TssCustomCellInfo* info)
    : m_point(point)
{
    // A formula cell also has its last result in the value store; the formula wins and that result
    // is not saved.
    if (formula)
        m_formula = CopyFormula(formula, sheet, point);
    else if (value)
        m_value = TssValue::Clone(value);
    if (info)
        m_info.reset(info->Clone(true));
}

// The formula copy is a raw pointer owned by the item, so it is released by hand, and copying an
// item is forbidden to keep one owner.
TssUndoRedoDataItem::~TssUndoRedoDataItem()
{
    DisposeFormula(m_formula);
}

std::unique_ptr<TssUndoRedoDataItem> TssUndoRedoDataItem::Clone(TssSheet* sheet) const
{
    return std::make_unique<TssUndoRedoDataItem>(sheet, m_formula, m_value.get(), m_point, m_info.get());
}

void TssUndoRedoData::AddCell(int col, int row)
{
    TssCellStorage& cells = m_sheet->Cells();
    const TssPoint p = ssPoint(col, row);
    m_items.push_back(std::make_unique<TssUndoRedoDataItem>(m_sheet, cells.Formulas().GetItemAt(p),
                                                            cells.Values().GetValueAt(p), p,
                                                            cells.CellInfos().GetItemAt(p)));
}

std::unique_ptr<TssUndoRedoData> TssUndoRedoData::FromRect(TssSheet* sheet, const TssRect& range)
{
    auto data = std::make_unique<TssUndoRedoData>(sheet);
    for (int col = range.GetLeft(); col <= range.GetRight(); ++col)
        for (int row = range.GetTop(); row <= range.GetBottom(); ++row)
            data->AddCell(col, row);
    return data;
}

std::unique_ptr<TssUndoRedoData> TssUndoRedoData::FromCells(TssSheet* sheet, const TssCellList* cells)
{
    // Checked before the list is dereferenced below. A cell listed twice is saved twice.
    HX_ASSERT(cells && cells->GetCount() > 0, kModule, 1);
    auto data = std::make_unique<TssUndoRedoData>(sheet);
    for (const TssCell* cell : *cells)
        data->AddCell(cell->GetCol(), cell->GetRow());
    return data;
}

std::unique_ptr<TssUndoRedoData> TssUndoRedoData::Clone() const
{
    auto copy = std::make_unique<TssUndoRedoData>(m_sheet);
    for (const auto& item : m_items)
        copy->m_items.push_back(item->Clone(m_sheet));
    return copy;
}

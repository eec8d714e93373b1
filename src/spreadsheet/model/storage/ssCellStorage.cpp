/*
 * Ties a sheet's separate attribute stores together where one answer needs several of them or the
 * workbook. Style lookups fall back to the workbook's default record, extents are the maximum over
 * a list of stores, and clearing runs through them all. Merged areas are looked up with 1-based
 * points while callers pass 0-based ones.
 */
#include "spreadsheet/model/storage/ssCellStorage.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>

namespace {

TssSheet* CheckedSheet(TssSheet* sheet)
{
    if (!sheet)
        throw Exception(QStringLiteral("TssCellStorage.Create: ASheet <> TssSheet"));
    return sheet;
}

} // namespace

// The null check runs first because m_sheet is declared before m_values, whose initializer already
// goes through the sheet; keep that declaration order.
TssCellStorage::TssCellStorage(TssSheet* sheet)
    : m_sheet(CheckedSheet(sheet)), m_values(7, &m_sheet->Workbook()->ChargedTextTotal())
{
}

TssCellStyleRec* TssCellStorage::DefaultStyleRec() const
{
    TssWorkbook* workbook = m_sheet->Workbook();
    if (!workbook)
        throw Exception(QStringLiteral("TssStyleCache: the sheet has no workbook"));
    return workbook->StyleCache().GetDefaultRec();
}

TssCellStyleRec* TssCellStorage::GetStyleRec(int col, int row) const
{
    if (TssCellStyleRec* rec = m_styles.GetStyleRec(col, row))
        return rec;
    return DefaultStyleRec();
}

void TssCellStorage::SetStyleRec(int col, int row, TssCellStyleRec* rec)
{
    // The default becomes null, and GetStyleRec turns the missing entry back into the default
    // record.
    m_styles.SetStyleRec(col, row, rec == DefaultStyleRec() ? nullptr : rec);
}

template <typename F>
int TssCellStorage::MaxOverStores(F&& extent)
{
    // A store with a stale extent rescans by iterating itself, so asking for the extent while that
    // store is being iterated throws.
    TssPointStorage* stores[] = {&m_values,      &m_formulas,   &m_styles,      &m_numberFormats,
                                 &m_conditionalLocks, &m_comments, &m_validation, &m_dataSources,
                                 &m_cellInfos,   &m_conditionings, &m_mfcRules};
    int result = 0;
    for (TssPointStorage* store : stores)
        result = std::max(result, extent(*store));
    return result;
}

int TssCellStorage::GetMaxCol()
{
    return MaxOverStores([](TssPointStorage& s) { return s.GetMaxCol(); });
}

int TssCellStorage::GetMaxRow()
{
    return MaxOverStores([](TssPointStorage& s) { return s.GetMaxRow(); });
}

void TssCellStorage::Clear()
{
    m_merged.Clear();
    TssPointStorage* stores[] = {&m_formulas,   &m_values,      &m_styles,      &m_numberFormats,
                                 &m_conditionalLocks, &m_comments, &m_validation, &m_dataSources,
                                 &m_hyperlinks, &m_cellInfos,   &m_conditionings, &m_mfcRules};
    // A store under iteration throws here, when the merged areas and the stores listed before it
    // are already empty.
    for (TssPointStorage* store : stores)
        store->Clear();
}

bool TssCellStorage::GetMergedRectAt(const TPoint& p, TRect& rect) const
{
    rect = TRect{p.X, p.Y, p.X, p.Y};
    if (!IsValidColRow(p.X + 1, p.Y + 1))
        return false;
    TssRect merged;
    if (!m_merged.FindRectContaining(ssPoint(p.X + 1, p.Y + 1), merged))
        return false;
    // Back to 0-based: point (2, 4) is looked up as column 3, row 5, and an area of columns 3 to
    // 4, rows 5 to 6 returns as 2, 4, 3, 5.
    rect = TRect{merged.GetLeft() - 1, merged.GetTop() - 1, merged.GetRight() - 1, merged.GetBottom() - 1};
    return true;
}

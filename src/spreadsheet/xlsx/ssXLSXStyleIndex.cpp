/*
 * Gives each distinct combination of style record, number format, quote prefix and locked state
 * one index. The constructor gathers the cells that may differ from the default, has KeyOf build
 * their keys and numbers new keys in the order it meets them. A later lookup builds the key of a
 * cell with the same KeyOf, so both sides agree; a key that was not gathered gives -1.
 */
#include "spreadsheet/xlsx/ssXLSXStyleIndex.h"

#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

namespace {
// The cells of `sheet` that may need a format other than the default, in
// storage order; a cell may come more than once (its key is then one already
// met: a set of every input cell cost more than the keys it spared).
std::vector<TssPoint> FormattedCells(TssSheet& sheet, const TssCellStyleRec* defaultRec)
{
    // Whatever makes KeyOf differ from the default key needs a pass here, or the later lookup of
    // that cell returns -1.
    TssCellStorage& cells = sheet.Cells();
    std::vector<TssPoint> points;
    const auto note = [&](const TssPoint& p) { points.push_back(p); };
    cells.Values().BeginIterate();
    {
        TssPoint p;
        TssValue* v = nullptr;
        while (cells.Values().HasNext(p, v))
            if (v->QuotePrefix() || (v->IsNumber() && v->NumberKind() >= TssNumberKind::Percent))
                note(p);
    }
    cells.Values().EndIterate();
    ForEachFormattedCell(cells, defaultRec, note);
    // An unlocked input cell needs its own xf even when nothing else marks it.
    cells.CellInfos().BeginIterate();
    {
        TssPoint p;
        TssCustomCellInfo* info = nullptr;
        while (cells.CellInfos().HasNext(p, info))
            if (!info->IsLocked())
                note(p);
    }
    cells.CellInfos().EndIterate();
    return points;
}
} // namespace

TssXLSXStyleIndex::TssXLSXStyleIndex(TssWorkbook& workbook, const std::vector<TssSheet*>& sheets,
                                     TssXLSXProgressTicker* ticker)
{
    const TssCellStyleRec* defaultRec = workbook.StyleCache().GetDefaultRec();
    m_defaultKey.rec = defaultRec;
    m_cellXfs.emplace(m_defaultKey, 0);
    for (TssSheet* sheet : sheets)
        for (const TssPoint& p : FormattedCells(*sheet, defaultRec)) {
            if (ticker)
                ticker->Tick();
            const TssXLSXStyleKey key = KeyOf(workbook, *sheet, p);
            // Index 0 belongs to the default key, which is not in m_keys. The first new key finds
            // m_keys empty and gets 1, so m_keys[i] has index i + 1; a key already known changes
            // nothing.
            if (m_cellXfs.emplace(key, int(m_keys.size()) + 1).second)
                m_keys.push_back(key);
        }
}

TssXLSXStyleKey TssXLSXStyleIndex::KeyOf(TssWorkbook& workbook, TssSheet& sheet, const TssPoint& p)
{
    TssCellStorage& cells = sheet.Cells();
    const int col = p.GetCol();
    const int row = p.GetRow();
    TssXLSXStyleKey key;
    key.format = cells.NumberFormats().GetNumberFormat(col, row);
    const TssValue* value = cells.Values().GetValueAt(p);
    // An explicit format wins. The implicit one is only for numbers of kind Percent or later in
    // the enum, and a cell with a formula gets none.
    if (!key.format && value && value->IsNumber() && value->NumberKind() >= TssNumberKind::Percent
        && !cells.Formulas().GetFormula(col, row))
        key.format = workbook.NumberFormatter().GetImplicitFormat(value);
    key.rec = cells.GetStyleRec(col, row);
    key.quotePrefix = value && value->QuotePrefix();
    if (const TssCustomCellInfo* info = cells.CellInfos().GetCellInfo(col, row))
        key.locked = info->IsLocked();
    return key;
}

int TssXLSXStyleIndex::IndexOf(const TssXLSXStyleKey& key) const
{
    const auto it = m_cellXfs.find(key);
    return it == m_cellXfs.end() ? -1 : it->second;
}

int TssXLSXStyleLookup::IndexOf(const TssPoint& p)
{
    const TssXLSXStyleKey key = TssXLSXStyleIndex::KeyOf(m_workbook, m_sheet, p);
    // A negative m_lastIndex means that no key is remembered yet. A key that is not found is not
    // remembered either, so the earlier pair stays usable.
    if (m_lastIndex >= 0 && key == m_lastKey)
        return m_lastIndex;
    const int index = m_index.IndexOf(key);
    if (index < 0)
        return -1;
    m_lastKey = key;
    m_lastIndex = index;
    return index;
}

/*
 * Keeps the ordered list of selected rectangles and classifies it: each change to the list ends in
 * UpdateKind, so the kind reflects the ranges and the merged areas of that moment. The rectangles
 * are 0-based, while packed points, cell handles and reference texts are 1-based, hence the added
 * 1 where one becomes the other. The containment queries look at the rectangles alone; UpdateKind,
 * IsSingleCell and GetCells also ask the sheet for its merged areas.
 */
#include "spreadsheet/model/selection/ssSelection.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QStringList>

namespace {

void CheckIndex(int index, int count)
{
    // Checked here because neither operator[] nor erase checks, and a negative index would turn
    // into a huge size_t.
    if (index < 0 || index >= count)
        throw EArgumentOutOfRangeException(QStringLiteral("TssSelection: index %1 out of range").arg(index));
}

bool Holds(const TRect& r, int col, int row)
{
    return col >= r.Left && col <= r.Right && row >= r.Top && row <= r.Bottom;
}

} // namespace

const TRect& TssSelection::GetItem(int index) const
{
    CheckIndex(index, GetCount());
    return m_ranges[size_t(index)];
}

void TssSelection::SetItem(int index, const TRect& rect)
{
    CheckIndex(index, GetCount());
    m_ranges[size_t(index)] = rect;
    UpdateKind();
}

void TssSelection::Add(const TRect& rect)
{
    m_ranges.push_back(rect);
    UpdateKind();
}

void TssSelection::Delete(int index)
{
    CheckIndex(index, GetCount());
    m_ranges.erase(m_ranges.begin() + index);
    UpdateKind();
}

void TssSelection::Clear()
{
    m_ranges.clear();
    UpdateKind();
}

bool TssSelection::IsExactlyMergedArea(const TRect& r) const
{
    // Corners off the grid answer false before ssRect has to pack them.
    if (r.Left < 0 || r.Top < 0 || !IsValidColRow(r.Right + 1, r.Bottom + 1))
        return false;
    return m_sheet->Cells().MergedCells().Contains(ssRect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1));
}

void TssSelection::UpdateKind()
{
    if (m_ranges.empty()) {
        m_kind = skNone;
        return;
    }
    if (m_ranges.size() > 1) {
        m_kind = skCells;
        return;
    }
    const TRect& r = m_ranges.front();
    if (r.Left == r.Right && r.Top == r.Bottom) {
        m_kind = skSingleCell;
        return;
    }
    TRect merged;
    // The merged area at the top-left corner decides: with A1:B2 merged, the range (0, 0, 1, 1)
    // equals it and is skMergedArea, while (0, 0, 2, 1) only contains it and is skCells.
    const bool inMerge = r.Left >= 0 && r.Top >= 0 &&
                         m_sheet->Cells().GetMergedRectAt(TPoint{r.Left, r.Top}, merged);
    m_kind = inMerge && merged == r ? skMergedArea : skCells;
}

bool TssSelection::ContainsCell(int col, int row) const
{
    for (const TRect& r : m_ranges)
        if (Holds(r, col, row))
            return true;
    return false;
}

bool TssSelection::ContainsRect(const TRect& rect) const
{
    // Two opposite corners in the same range are enough for a rectangle; one covered only by two
    // ranges together answers false.
    for (const TRect& r : m_ranges)
        if (Holds(r, rect.Left, rect.Top) && Holds(r, rect.Right, rect.Bottom))
            return true;
    return false;
}

bool TssSelection::ContainsCol(int col) const
{
    for (const TRect& r : m_ranges)
        if (col >= r.Left && col <= r.Right)
            return true;
    return false;
}

bool TssSelection::ContainsRow(int row) const
{
    for (const TRect& r : m_ranges)
        if (row >= r.Top && row <= r.Bottom)
            return true;
    return false;
}

bool TssSelection::EqualsRects(const std::vector<TRect>& rects) const { return rects == m_ranges; }

bool TssSelection::IsSingleCell() const
{
    if (m_ranges.size() != 1)
        return false;
    const TRect& r = m_ranges.front();
    // Asks for the merged areas afresh instead of reading m_kind, which dates from the last
    // UpdateKind.
    return (r.Left == r.Right && r.Top == r.Bottom) || IsExactlyMergedArea(r);
}

TPoint TssSelection::GetActiveCell() const
{
    if (m_ranges.empty())
        return TPoint{-1, -1};
    return TPoint{m_ranges.front().Left, m_ranges.front().Top};
}

int TssSelection::GetCells(TssCellList& cells, int& col, int& row) const
{
    cells.Clear();
    col = -1;
    row = -1;
    TssCellStorage& storage = m_sheet->Cells();
    for (const TRect& r : m_ranges) {
        for (int c = r.Left + 1; c <= r.Right + 1; ++c) {
            for (int w = r.Top + 1; w <= r.Bottom + 1; ++w) {
                TssPoint p;
                if (!TryPackPoint(c, w, p) || p.IsNull())
                    continue;
                const TssCellStyleRec* rec = storage.Styles().GetItemAt(p);
                // The style's merged flag is tested first, so the merge look-up runs for flagged
                // cells only.
                if (rec && rec->IsMerged() && !storage.MergedCells().IsMergeOrigin(p))
                    continue;
                // The position comes from the first cell kept, not from the first range's corner,
                // which may be a covered cell that was skipped.
                if (cells.GetCount() == 0) {
                    col = c - 1;
                    row = w - 1;
                }
                cells.Add(new TssCell(m_sheet, c, w));
            }
        }
    }
    return cells.GetCount();
}

QString TssSelection::RangeToText(const TRect& rect)
{
    // For example (1, 1, 2, 3) becomes "B2:C4".
    QString text = CellRefToStr(rect.Left + 1, rect.Top + 1, false, false);
    if (rect.Left != rect.Right || rect.Top != rect.Bottom)
        text += QLatin1Char(':') + CellRefToStr(rect.Right + 1, rect.Bottom + 1, false, false);
    return text;
}

QString TssSelection::ToString() const
{
    QStringList parts;
    for (const TRect& r : m_ranges)
        parts << RangeToText(r);
    return parts.join(QLatin1Char(','));
}

/*
 * Keeps a list of cell ranges together with one range that encloses them all. Adding or inserting
 * only widens that range, while replacing or deleting recomputes it from the whole list, since it
 * may shrink. Between BeginUpdate and EndUpdate neither happens, so a bulk edit pays for one
 * recomputation at the end.
 */
#include "spreadsheet/model/geometry/ssBoundedRectList.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

#include <algorithm>

namespace {
}

void TssBoundedRectList::CheckIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        throw EArgumentOutOfRangeException(Format("List index out of bounds (%d)", index));
}

const TssRect& TssBoundedRectList::GetItem(int index) const
{
    CheckIndex(index, Count());
    return m_items[index];
}

void TssBoundedRectList::SetItem(int index, const TssRect& range)
{
    CheckIndex(index, Count());
    m_items[index] = range;
    RecalcBounds();
}

void TssBoundedRectList::Delete(int index)
{
    CheckIndex(index, Count());
    m_items.removeAt(index);
    RecalcBounds();
}

void TssBoundedRectList::Add(const TssRect& range)
{
    m_items.append(range);
    ExtendBounds(range);
}

void TssBoundedRectList::Insert(int index, const TssRect& range)
{
    // One more than Count, so that an index equal to Count appends.
    CheckIndex(index, Count() + 1);
    m_items.insert(index, range);
    ExtendBounds(range);
}

void TssBoundedRectList::Clear()
{
    HX_CHECK(m_updateCount == 0);
    m_items.clear();
    m_bounds.Clear();
}

void TssBoundedRectList::BeginUpdate()
{
    HX_CHECK(m_updateCount == 0);
    ++m_updateCount;
}

void TssBoundedRectList::EndUpdate()
{
    HX_CHECK(m_updateCount > 0);
    --m_updateCount;
    // The count must be back at 0 by now, or RecalcBounds would return at once and leave the old
    // bounds.
    RecalcBounds();
}

void TssBoundedRectList::ExtendBounds(const TssRect& range)
{
    if (m_updateCount > 0)
        return;
    // Cleared bounds have 0 corners; a minimum taken with them would hold left and top at 0.
    if (m_bounds.IsEmpty()) {
        m_bounds = range;
        return;
    }
    m_bounds = ssRect(std::min(m_bounds.GetLeft(), range.GetLeft()), std::min(m_bounds.GetTop(), range.GetTop()),
                      std::max(m_bounds.GetRight(), range.GetRight()),
                      std::max(m_bounds.GetBottom(), range.GetBottom()));
}

void TssBoundedRectList::RecalcBounds()
{
    if (m_updateCount > 0)
        return;
    m_bounds.Clear();
    for (const TssRect& r : m_items)
        ExtendBounds(r);
}

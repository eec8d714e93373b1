#pragma once
// A list of ranges that keeps the range bounding all of them.

#include "spreadsheet/model/geometry/ssRect.h"

#include <QList>

class TssBoundedRectList {
public:
    TssBoundedRectList() = default;

    int Count() const { return int(m_items.size()); }
    // Raises EArgumentOutOfRangeException for an index outside the list.
    const TssRect& GetItem(int index) const;
    void SetItem(int index, const TssRect& range);
    void Delete(int index);
    void Add(const TssRect& range);
    void Insert(int index, const TssRect& range);
    // Clearing during an update is a broken invariant.
    void Clear();
    // While an update runs the bounds are not maintained; the end recomputes
    // them. Nested updates and unbalanced ends are broken invariants.
    void BeginUpdate();
    void EndUpdate();
    // Empty when the list is empty.
    const TssRect& Bounds() const { return m_bounds; }
    int UpdateCount() const { return m_updateCount; }

    void ExtendBounds(const TssRect& range);
    void RecalcBounds();

private:
    void CheckIndex(int index, int count) const;

    QList<TssRect> m_items;
    TssRect m_bounds;
    int m_updateCount = 0;
};

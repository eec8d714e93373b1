/*
 * Keeps raw cell pointers in insertion order, with checked access by index and a readable chain of
 * their references.
 */
#include "spreadsheet/model/cells/ssCellList.h"

#include "common/base/HxException.h"

#include <QStringList>

TssCell* TssCellList::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EArgumentOutOfRangeException(QStringLiteral("TssCellList.GetItem: index %1 out of range").arg(index));
    return m_items[size_t(index)];
}

void TssCellList::Clear()
{
    // The member is emptied before the deletes, so the list never holds a freed pointer; without
    // ownership the pointers are just dropped.
    std::vector<TssCell*> items;
    items.swap(m_items);
    if (m_owns)
        for (TssCell* cell : items)
            delete cell;
}

QString TssCellList::ToString() const
{
    QStringList parts;
    for (const TssCell* cell : m_items)
        parts << cell->GetSheetRefText();
    return parts.join(QStringLiteral(" -> "));
}

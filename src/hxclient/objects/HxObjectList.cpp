/*
 * Implements the indexed access, adding and removal of an owning list; each method checks its
 * index or item before touching the vector, so a refused call changes nothing.
 */
#include "hxclient/objects/HxObjectList.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

void THxObjectList::CheckIndex(int index, const char* operation) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(
            Format(QStringLiteral("THxObjectList.%s: index %d out of bounds"), operation, index));
}

THxObject* THxObjectList::GetItem(int index) const
{
    CheckIndex(index, "GetItem");
    return m_items[static_cast<std::size_t>(index)].get();
}

int THxObjectList::Add(std::unique_ptr<THxObject> item)
{
    if (!item)
        throw EArgumentNullException(QStringLiteral("THxObjectList.Add: no item"));
    m_items.push_back(std::move(item));
    return Count() - 1;
}

void THxObjectList::Delete(int index)
{
    CheckIndex(index, "Delete");
    // Erasing frees the item, so pointers obtained from GetItem for it dangle, and later items
    // move down by one index.
    m_items.erase(m_items.begin() + index);
}

std::unique_ptr<THxObject> THxObjectList::Extract(int index)
{
    CheckIndex(index, "Extract");
    // Ownership is taken first; the erase then removes only the emptied slot.
    std::unique_ptr<THxObject> item = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    return item;
}

#pragma once
// The owning list behind the object lists that carry no server identifier
// (axis values and their sets): items are freed with the list.

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

#include <memory>
#include <vector>

template <typename T>
class THxOwnedList {
public:
    // `className` names the list in its index errors.
    explicit THxOwnedList(const char* className) : m_className(className) {}

    int Count() const { return static_cast<int>(m_items.size()); }
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    T* GetItem(int index) const
    {
        if (index < 0 || index >= Count())
            throw EArgumentOutOfRangeException(
                Format(QStringLiteral("%s.GetItem: index %d out of bounds"), m_className, index));
        return m_items[static_cast<std::size_t>(index)].get();
    }
    // Appends and returns the index; raises EArgumentNullException for none.
    int Add(std::unique_ptr<T> item)
    {
        if (!item)
            throw EArgumentNullException(Format(QStringLiteral("%s.Add: no item"), m_className));
        m_items.push_back(std::move(item));
        return Count() - 1;
    }
    void Clear() { m_items.clear(); }

    std::vector<std::unique_ptr<T>>& Items() { return m_items; }
    const std::vector<std::unique_ptr<T>>& Items() const { return m_items; }

private:
    const char* m_className;
    std::vector<std::unique_ptr<T>> m_items;
};

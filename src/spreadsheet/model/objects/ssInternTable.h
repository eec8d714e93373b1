#pragma once
// A workbook's table of shared items (comments, conditional locks): one
// instance per distinct item, cells pointing at the instances. Interning
// stores a copy; the table owns and frees what it holds.

#include "common/base/HxException.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

template <typename T>
class TssInternTable {
public:
    // `hash` and `equals` define when two items are the same item.
    TssInternTable(std::function<uint32_t(const T&)> hash, std::function<bool(const T&, const T&)> equals)
        : m_hash(std::move(hash)), m_equals(std::move(equals))
    {
    }

    T* Find(const T& item) const
    {
        auto [first, last] = m_items.equal_range(m_hash(item));
        for (auto it = first; it != last; ++it) {
            if (m_equals(*it->second, item))
                return it->second.get();
        }
        return nullptr;
    }
    // The stored equal item, or `copy()` stored and returned.
    template <typename MakeCopy>
    T* Intern(const T& item, MakeCopy&& copy)
    {
        if (T* found = Find(item))
            return found;
        std::unique_ptr<T> stored = copy();
        T* result = stored.get();
        const uint32_t hash = m_hash(*result);
        m_items.emplace(hash, std::move(stored));
        return result;
    }
    int Count() const { return int(m_items.size()); }
    std::vector<T*> GetAll() const
    {
        std::vector<T*> all;
        all.reserve(m_items.size());
        for (const auto& entry : m_items)
            all.push_back(entry.second.get());
        return all;
    }
    void Clear() { m_items.clear(); }
    // Frees every stored item missing from `used`; an item the table cannot
    // find again raises `notInTable`.
    void RemoveUnused(std::vector<T*> used, const QString& notInTable)
    {
        std::sort(used.begin(), used.end());
        for (T* item : GetAll()) {
            if (std::binary_search(used.begin(), used.end(), item))
                continue;
            if (!Remove(item))
                throw Exception(notInTable);
        }
    }

private:
    bool Remove(T* item)
    {
        auto [first, last] = m_items.equal_range(m_hash(*item));
        for (auto it = first; it != last; ++it) {
            if (it->second.get() == item) {
                m_items.erase(it);
                return true;
            }
        }
        return false;
    }

    std::function<uint32_t(const T&)> m_hash;
    std::function<bool(const T&, const T&)> m_equals;
    std::unordered_multimap<uint32_t, std::unique_ptr<T>> m_items;
};

// The distinct items a store kind holds over a list of sheets, sorted by address.
template <typename T>
void SortUnique(std::vector<T*>& items)
{
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
}

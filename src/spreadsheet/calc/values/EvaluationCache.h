#pragma once
// The store behind the value manager's caches (criteria, their match arrays,
// the values of ranges), which live through a whole recalculation.
//
// An entry is filled while cells are evaluated, and one of those cells may be
// a formula that reads the same range (a range holding its own formula): its
// evaluation runs the same function again, fills and stores the same key
// first and hands that entry out. So an entry, once stored, stays where it is
// until the cache is emptied, and storing a key that is already there keeps
// the stored entry and gives it back, dropping the late one. A caller uses
// what Keep returns, never the pointer it passed in.

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>

template <class Key, class T, class Hash, class Equal = std::equal_to<Key>>
class TEvaluationCache {
public:
    // Null when absent. `key` may be any type that Hash and Equal take.
    template <class K>
    T* Find(const K& key) const
    {
        const auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : it->second.get();
    }

    // The entry held under `key`: `entry` when the key was free, else the one
    // stored meanwhile (`entry` is then freed).
    T* Keep(const Key& key, std::unique_ptr<T> entry)
    {
        const auto [it, stored] = m_items.try_emplace(key, std::move(entry));
        (void)stored;
        return it->second.get();
    }

    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::unordered_map<Key, std::unique_ptr<T>, Hash, Equal> m_items;
};

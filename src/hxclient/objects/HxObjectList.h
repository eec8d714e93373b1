#pragma once
// An owning list of server objects: clearing or destroying the list, or
// deleting an item, frees the items; Extract hands one back to the caller.

#include "hxclient/objects/HxObject.h"

#include <memory>
#include <vector>

class THxObjectList {
public:
    THxObjectList() = default;
    virtual ~THxObjectList() = default;
    THxObjectList(const THxObjectList&) = delete;
    THxObjectList& operator=(const THxObjectList&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    THxObject* GetItem(int index) const;
    // Appends and returns the index; raises EArgumentNullException for none.
    int Add(std::unique_ptr<THxObject> item);
    void Delete(int index);
    std::unique_ptr<THxObject> Extract(int index);
    void Clear() { m_items.clear(); }
    // Exchanges the items: a load fills a new list and swaps it in on success.
    void Swap(THxObjectList& other) noexcept { m_items.swap(other.m_items); }

private:
    void CheckIndex(int index, const char* operation) const;

    std::vector<std::unique_ptr<THxObject>> m_items;
};

// Typed access for a list whose items are all of class T (derived lists:
// class THxModelList : public THxObjectListOf<THxModel, THxNamedObjectList>).
template <typename T, typename Base = THxObjectList>
class THxObjectListOf : public Base {
public:
    T* GetItem(int index) const { return static_cast<T*>(Base::GetItem(index)); }
    T* operator[](int index) const { return GetItem(index); }
    int Add(std::unique_ptr<T> item) { return Base::Add(std::move(item)); }
    std::unique_ptr<T> Extract(int index)
    {
        return std::unique_ptr<T>(static_cast<T*>(Base::Extract(index).release()));
    }
};

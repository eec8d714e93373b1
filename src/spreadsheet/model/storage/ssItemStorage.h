#pragma once
// A per-cell store of object pointers (never null). An owning store frees a
// replaced or removed item unless a move is under way; a non-owning store
// only points at items that belong to workbook or sheet tables.

#include "spreadsheet/model/storage/ssPointStorage.h"

template <typename T>
class TssItemStorage : public TssPointStorageOf<T*> {
    using Base = TssPointStorageOf<T*>;

public:
    // `freeItem`: how an owned item is freed; null for a non-owning store.
    TssItemStorage(int growthLevel, void (*freeItem)(T*&)) : Base(growthLevel, freeItem) {}

    bool OwnsItems() const override { return this->m_release != nullptr; }

    // Null for a cell without an entry, or a position off the grid.
    T* GetItem(int col, int row) const
    {
        TssPoint p;
        return TryPackPoint(col, row, p) ? GetItemAt(p) : nullptr;
    }
    T* GetItemAt(const TssPoint& p) const
    {
        T* const* slot = this->FindSlot(p);
        return slot ? *slot : nullptr;
    }

    // A null item removes the entry. A position off the grid is refused.
    void SetItem(int col, int row, T* item) { SetItemAt(ssPoint(col, row), item); }
    void SetItemAt(const TssPoint& p, T* item)
    {
        if (!item) {
            this->PrepareRemove(p);
            this->RemoveSlot(p);
            return;
        }
        this->PrepareStore(p);
        T*& slot = this->SlotFor(p);
        if (slot && slot != item && this->m_release && !this->m_moving)
            this->m_release(slot);
        slot = item;
    }

    bool HasNext(TssPoint& p, T*& item)
    {
        auto* n = this->NextEntry();
        if (!n)
            return false;
        p = TssPoint{n->key};
        item = n->item;
        return true;
    }

    void Move(const TssPoint& from, const TssPoint& to) override
    {
        if (from == to)
            return;
        T* item = GetItemAt(from);
        SetItemAt(to, item);
        this->m_moving = true;
        try {
            SetItemAt(from, nullptr);
        } catch (...) {
            this->m_moving = false;
            throw;
        }
        this->m_moving = false;
    }

protected:
    // Replaces this store's entries by the source's, each item given by
    // copy(point, item) (the same pointer for a store that shares its items).
    template <typename FCopy>
    void AssignFrom(TssItemStorage<T>& source, FCopy&& copy)
    {
        this->Clear(source.GetGrowthLevel());
        source.BeginIterate();
        try {
            TssPoint p;
            T* item = nullptr;
            while (source.HasNext(p, item))
                SetItemAt(p, copy(p, item));
        } catch (...) {
            source.EndIterate();
            throw;
        }
        source.EndIterate();
    }
};

// Freeing rule of stores whose items are plain objects of this model.
template <typename T>
void DeleteStoredItem(T*& item)
{
    delete item;
    item = nullptr;
}

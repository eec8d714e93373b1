#pragma once
// Base of the sparse per-cell stores of a sheet: one store per attribute,
// keyed by cell point. A store is idle or iterated; while iterated it refuses
// changes and never grows. The extent of the stored points is cached and only
// rescanned after the outermost cell was removed.

#include "spreadsheet/model/HashPointMap.h"

#include <QString>

#include <memory>

class TssPointStorage {
public:
    explicit TssPointStorage(int growthLevel) : m_initialLevel(growthLevel) {}
    virtual ~TssPointStorage() = default;
    TssPointStorage(const TssPointStorage&) = delete;
    TssPointStorage& operator=(const TssPointStorage&) = delete;

    // The class name that starts the store's messages.
    virtual QString ClassName() const = 0;
    virtual bool OwnsItems() const = 0;
    virtual int GetCount() const = 0;
    virtual int GetGrowthLevel() const = 0;
    // Highest column and row of any entry, 0 when empty. A stale extent is
    // rescanned with an iteration, so not while the store is iterated.
    int GetMaxCol();
    int GetMaxRow();
    // Drops every entry (owned items with them); the new map starts at
    // `level`, or at the current level when `level` is 0.
    void Clear(int level = 0);
    virtual void BeginIterate() = 0;
    virtual void EndIterate() = 0;
    // Moves the entry at `from` (possibly none) to `to`.
    virtual void Move(const TssPoint& from, const TssPoint& to) = 0;

    bool ExtentValid() const { return m_colValid && m_rowValid; }
    bool Moving() const { return m_moving; }

protected:
    virtual bool IsLocked() const = 0;
    virtual void ResetMap(int level) = 0;
    virtual void ScanExtent(int& maxCol, int& maxRow) = 0;

    // Raises the map's message when a change comes during an iteration.
    void CheckNotLocked() const;
    void NoteStored(int col, int row);
    void NoteRemoved(int col, int row);

    int m_initialLevel;
    bool m_moving = false;

private:
    void Rescan();

    bool m_colValid = true;
    bool m_rowValid = true;
    int m_maxCol = 0;
    int m_maxRow = 0;
};

// A store over one slot type. `release` frees what a slot owns before the
// slot is destroyed (null: the slot's own destructor is enough).
template <typename TSlot>
class TssPointStorageOf : public TssPointStorage {
public:
    using Map = THashPointMap<TSlot>;
    using Node = typename Map::Node;
    using ReleaseFn = void (*)(TSlot& slot);

    TssPointStorageOf(int growthLevel, ReleaseFn release)
        : TssPointStorage(growthLevel), m_release(release), m_map(std::make_unique<Map>(growthLevel))
    {
    }
    ~TssPointStorageOf() override { ReleaseAll(*m_map); }

    int GetCount() const override { return m_map->Count(); }
    int GetGrowthLevel() const override { return m_map->Level(); }
    void BeginIterate() override { m_map->BeginIterate(); }
    void EndIterate() override { m_map->EndIterate(); }
    const Map& GetMap() const { return *m_map; }

protected:
    bool IsLocked() const override { return m_map->Locked(); }

    void ResetMap(int level) override
    {
        auto fresh = std::make_unique<Map>(level);
        std::swap(m_map, fresh);
        ReleaseAll(*fresh);
    }

    void ScanExtent(int& maxCol, int& maxRow) override
    {
        maxCol = 0;
        maxRow = 0;
        m_map->BeginIterate();
        while (Node* n = m_map->NextNode()) {
            const TssPoint p{n->key};
            maxCol = std::max(maxCol, p.GetCol());
            maxRow = std::max(maxRow, p.GetRow());
        }
        m_map->EndIterate();
    }

    // The entry of `p`, or null.
    TSlot* FindSlot(const TssPoint& p) const
    {
        Node* n = m_map->Find(p.Value);
        return n ? &n->item : nullptr;
    }

    // Removes the entry, freeing what it owns unless a move is under way.
    void RemoveSlot(const TssPoint& p)
    {
        Node* n = m_map->Unlink(p.Value);
        if (!n)
            return;
        if (m_release && !m_moving)
            m_release(n->item);
        m_map->Destroy(n);
    }

    // The slot for `p`, created (default-constructed) when absent. The caller
    // has checked the lock and let the map grow.
    TSlot& SlotFor(const TssPoint& p)
    {
        if (Node* n = m_map->Find(p.Value))
            return n->item;
        return m_map->Insert(p.Value, TSlot())->item;
    }

    // Prepares a store of a non-empty item at `p`: lock check, growth, extent.
    void PrepareStore(const TssPoint& p)
    {
        CheckNotLocked();
        m_map->Grow();
        NoteStored(p.GetCol(), p.GetRow());
    }

    void PrepareRemove(const TssPoint& p)
    {
        CheckNotLocked();
        NoteRemoved(p.GetCol(), p.GetRow());
    }

    // The next entry of the running iteration, or null at the end.
    Node* NextEntry() { return m_map->NextNode(); }

    ReleaseFn m_release;

private:
    void ReleaseAll(Map& map)
    {
        if (!m_release)
            return;
        map.ForEachNode([this](Node* n) { m_release(n->item); });
    }

    std::unique_ptr<Map> m_map;
};

#pragma once
// Base of the sparse per-cell stores of a sheet: one store per attribute,
// keyed by cell point. A store is idle or iterated; while iterated it refuses
// changes and never grows. The extent of the stored points is kept as each
// entry comes and goes, with the number of entries on the highest column and
// row, so it is only rescanned once the last entry of either was removed.

#include "spreadsheet/model/storage/HashPointMap.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class TssPointStorage {
public:
    explicit TssPointStorage(int growthLevel) : m_initialLevel(growthLevel), m_identity(NewIdentity()) {}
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

    // Moves on with every store, removal and clearing, and is never the same
    // for two stores: whoever kept what an iteration gave knows from it that
    // iterating again would give the same entries in the same order.
    struct TChangeStamp {
        uint64_t store = 0;
        uint64_t changes = 0;
        bool operator==(const TChangeStamp&) const = default;
    };
    TChangeStamp ChangeStamp() const { return {m_identity, m_changes}; }

    bool ExtentValid() const { return m_colValid && m_rowValid; }
    // No entry lies right of column ColumnBound() nor below row RowBound(),
    // answered without a scan: the bounds follow every entry stored, and fall
    // back to the extent only when it is scanned again, so after removals
    // they may lie past the last entry (never short of it). A walk over a
    // range need not look up the cells beyond them.
    int ColumnBound() const { return m_colBound; }
    int RowBound() const { return m_rowBound; }
    // The same for the columns `left` to `right` alone: no entry of theirs
    // lies below the answer; -1 when none of them ever had one.
    int RowBoundInColumns(int left, int right) const
    {
        int bound = -1;
        const int last = std::min(right, int(m_columnRowBounds.size()) - 1);
        for (int col = std::max(left, 0); col <= last; ++col)
            bound = std::max(bound, m_columnRowBounds[size_t(col)]);
        return std::min(bound, m_rowBound);
    }
    bool Moving() const { return m_moving; }

    // False only when the store counts its entries by column and column
    // `col` has none: a walk down that column can skip the look-ups. A store
    // that does not count answers true for every column.
    bool MayHaveEntriesInColumn(int col) const
    {
        if (!m_countsColumns)
            return true;
        return size_t(col) < m_columnCounts.size() && m_columnCounts[size_t(col)] != 0;
    }
    // The same for any column from `left` to `right`: false only when none
    // of them has an entry.
    bool MayHaveEntriesInColumns(int left, int right) const
    {
        if (!m_countsColumns)
            return true;
        const int last = std::min(right, int(m_columnCounts.size()) - 1);
        for (int col = std::max(left, 0); col <= last; ++col)
            if (m_columnCounts[size_t(col)] != 0)
                return true;
        return false;
    }

protected:
    // Keeps a count of entries per column from now on; the store must be empty.
    void CountEntriesByColumn() { m_countsColumns = true; }

    virtual bool IsLocked() const = 0;
    virtual void ResetMap(int level) = 0;
    // The extent of every entry, with how many entries lie on the highest column and row.
    virtual void ScanExtent(int& maxCol, int& colCount, int& maxRow, int& rowCount) = 0;

    void NoteChange() { ++m_changes; }
    // The map's message for a change that comes during an iteration.
    [[noreturn]] static void ThrowLocked();
    // Extent bookkeeping of an entry that appeared or went away; replacing
    // the item of an entry changes neither.
    void NoteStored(int col, int row);
    void NoteRemoved(int col, int row);
    // One more entry at column (row) `at`, against the highest one and its count.
    static void RaiseExtent(int at, int& max, int& count)
    {
        if (at > max) {
            max = at;
            count = 1;
        } else if (at == max) {
            ++count;
        }
    }

    int m_initialLevel;
    bool m_moving = false;

private:
    void Rescan();
    static uint64_t NewIdentity();

    uint64_t m_identity;
    uint64_t m_changes = 0;
    bool m_colValid = true;
    bool m_rowValid = true;
    bool m_countsColumns = false;
    // Entries per column, indexed by column, up to the highest column ever stored.
    std::vector<uint32_t> m_columnCounts;
    int m_maxCol = 0;
    int m_maxRow = 0;
    int m_colBound = 0;
    int m_rowBound = 0;
    // Per column, indexed by column: the row bound of its entries so far, -1
    // for none (lowered only by Clear; the store's RowBound caps it).
    std::vector<int> m_columnRowBounds;
    // Entries on the highest column and row (meaningful while that extent is valid).
    int m_maxColCount = 0;
    int m_maxRowCount = 0;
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

    void ScanExtent(int& maxCol, int& colCount, int& maxRow, int& rowCount) override
    {
        maxCol = colCount = maxRow = rowCount = 0;
        m_map->BeginIterate();
        while (Node* n = m_map->NextNode()) {
            const TssPoint p{n->key};
            RaiseExtent(p.GetCol(), maxCol, colCount);
            RaiseExtent(p.GetRow(), maxRow, rowCount);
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
        RemoveSlot(p, [](const TSlot&) {});
    }
    // The same, `leaving(slot)` told of the entry's slot before it goes.
    template <typename F>
    void RemoveSlot(const TssPoint& p, F&& leaving)
    {
        const typename Map::Handle n = m_map->Unlink(p.Value);
        if (!n)
            return;
        NoteRemoved(p.GetCol(), p.GetRow());
        leaving(static_cast<const TSlot&>(m_map->NodeOf(n).item));
        if (m_release && !m_moving)
            m_release(m_map->NodeOf(n).item);
        m_map->Destroy(n);
    }

    // The slot for `p`, created (default-constructed) when absent. The caller
    // has checked the lock and let the map grow.
    TSlot& SlotFor(const TssPoint& p)
    {
        if (Node* n = m_map->Find(p.Value))
            return n->item;
        NoteStored(p.GetCol(), p.GetRow());
        return m_map->Insert(p.Value, TSlot())->item;
    }

    // Prepares a store of a non-empty item at `p`: lock check and growth.
    // The map is asked directly: every stored formula result passes here.
    void PrepareStore(const TssPoint&)
    {
        if (m_map->Locked())
            ThrowLocked();
        NoteChange();
        m_map->Grow();
    }

    void PrepareRemove(const TssPoint&)
    {
        if (m_map->Locked())
            ThrowLocked();
        NoteChange();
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

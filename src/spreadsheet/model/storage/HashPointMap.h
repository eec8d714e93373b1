#pragma once
// The chained hash map under every per-cell store: keys are packed cell
// points, the bucket of a point is (column + row x 83) mod the bucket count,
// a new entry goes to the head of its chain, and iteration walks the buckets
// in index order. The order is observable (it is the order in which stores
// are copied and written), so growth keeps the relative order of each chain.
//
// The map does not own what its slots point at: the store around it decides
// that. Nodes come from the table's pool; a slot may hold a small value inline.
// Nodes are linked by 32-bit indices: a numeric cell is then a node of 20
// bytes and 4 bytes of bucket at most, where 8-byte links would add 8 to 12.

#include "common/base/HxException.h"
#include "common/containers/ChainedHashTable.h"
#include "common/containers/HashIndexPool.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

template <typename TSlot>
class THashPointMap {
public:
    struct Node {
        uint32_t next;
        uint32_t key;
        TSlot item;
    };
    // A node taken out of the map and not yet destroyed.
    using Handle = uint32_t;

    explicit THashPointMap(int level) : m_table(level) {}
    THashPointMap(const THashPointMap&) = delete;
    THashPointMap& operator=(const THashPointMap&) = delete;
    // Slots are destroyed with their nodes; what they point at is the store's business.
    ~THashPointMap()
    {
        if constexpr (!std::is_trivially_destructible_v<TSlot>)
            ForEachNode([](Node* n) { n->~Node(); });
    }

    static uint32_t BucketHash(uint32_t key) { return (key & 0xFFFu) + (key >> 12) * 83u; }

    Node* Find(uint32_t key) const
    {
        const Handle link = *LinkOf(key);
        return link != Table::Nil ? &m_table.NodeAt(link) : nullptr;
    }

    // The nodes of `count` keys (at most FindBatchLimit), null for a key
    // absent: the same answers as Find. The chains of all keys are walked in
    // step, one node of each per round, with the next node of each fetched
    // ahead: the cache misses of different chains overlap instead of coming
    // one after the other.
    //
    // Column walks of overlapping ranges (a window sliding down a column)
    // ask for mostly the same keys again, and a key sits ~ 8 nodes deep in a
    // full table: so each answer is remembered, one per slot of a small
    // table, and a key answered there costs no chain walk. A key is forgotten
    // as soon as it is linked or unlinked, so a remembered answer is always
    // the one a walk would give.
    static constexpr int FindBatchLimit = 32;
    void FindBatch(const uint32_t* keys, int count, Node** found) const
    {
        if (!m_remembered)
            m_remembered = std::make_unique<TRemembered[]>(RememberedSlots);
        const Handle* heads[FindBatchLimit];
        int walking[FindBatchLimit];
        int asked = 0;
        for (int i = 0; i < count; ++i) {
            const TRemembered& r = m_remembered[RememberedSlot(keys[i])];
            if (r.known && r.key == keys[i]) {
                found[i] = r.node;
                continue;
            }
            heads[i] = m_table.HeadLink(BucketHash(keys[i]));
            __builtin_prefetch(heads[i]);
            walking[asked++] = i;
        }
        Handle links[FindBatchLimit];
        int active = 0;
        for (int k = 0; k < asked; ++k) {
            const int i = walking[k];
            found[i] = nullptr;
            links[i] = *heads[i];
            if (links[i] != Table::Nil) {
                __builtin_prefetch(&m_table.NodeAt(links[i]));
                walking[active++] = i;
            } else {
                Remember(keys[i], nullptr);
            }
        }
        while (active > 0) {
            int still = 0;
            for (int k = 0; k < active; ++k) {
                const int i = walking[k];
                Node& node = m_table.NodeAt(links[i]);
                if (node.key == keys[i]) {
                    found[i] = &node;
                    Remember(keys[i], &node);
                    continue;
                }
                links[i] = node.next;
                if (links[i] == Table::Nil) {
                    Remember(keys[i], nullptr);
                    continue;
                }
                __builtin_prefetch(&m_table.NodeAt(links[i]));
                walking[still++] = i;
            }
            active = still;
        }
    }

    // A window sliding down a column asks each row ten times or more: the
    // slots of a run of consecutive rows of one column are kept together, so
    // that a walk inside the run reads them in order, with no key to make
    // and none to compare. Like a remembered answer, the run is dropped as
    // soon as a key in it is linked or unlinked.
    static constexpr int RunRows = 256;

    // The slots of the `count` rows from `firstKey` down its column (null
    // for a row absent) when the kept run holds them all; else null.
    TSlot* const* RunSlots(uint32_t firstKey, int count) const
    {
        if (!RunHolds(firstKey))
            return nullptr;
        const uint32_t offset = (firstKey - m_run->firstKey) >> 12;
        if (offset + uint32_t(count) > uint32_t(m_run->count))
            return nullptr;
        return m_run->items + offset;
    }
    // True when the kept run is of the column of `key` and holds its row.
    bool RunHolds(uint32_t key) const { return m_run && RunContains(*m_run, key); }
    // Keeps the slots of the `count` rows (at most RunRows) from `firstKey`
    // down its column, in place of the run kept so far.
    void KeepRun(uint32_t firstKey, int count) const
    {
        if (!m_run)
            m_run = std::make_unique<TRun>();
        m_run->count = 0;
        for (int i = 0; i < count; ++i) {
            Node* node = Find(firstKey + (uint32_t(i) << 12));
            m_run->items[i] = node ? &node->item : nullptr;
        }
        m_run->firstKey = firstKey;
        m_run->count = count;
    }

    // True when FindBatch would answer `key` without a walk.
    bool Remembers(uint32_t key) const
    {
        if (!m_remembered)
            return false;
        const TRemembered& r = m_remembered[RememberedSlot(key)];
        return r.known && r.key == key;
    }

    // The key must be absent.
    Node* Insert(uint32_t key, TSlot&& item)
    {
        const Handle link = m_table.Pool().Create(Table::Nil, key, std::move(item));
        m_table.LinkAtHead(link);
        Forget(key);
        return &m_table.NodeAt(link);
    }

    // Unlinks the node of the key and hands it to the caller (0 when
    // absent), who must give it back through Destroy.
    Handle Unlink(uint32_t key)
    {
        Handle* link = LinkOf(key);
        const Handle node = *link;
        if (node != Table::Nil) {
            m_table.Unlink(link);
            Forget(key);
        }
        return node;
    }

    Node& NodeOf(Handle node) const { return m_table.NodeAt(node); }
    void Destroy(Handle node) { m_table.Pool().Destroy(node); }

    // Load factor 1: grows one level once the count reaches the bucket count,
    // never past level 18 and never while iterated.
    void Grow()
    {
        if (!m_table.Iterating())
            m_table.Grow();
    }

    void BeginIterate()
    {
        if (m_table.Iterating())
            throw Exception(QStringLiteral("THashPointMap.BeginIterate: already locked"));
        m_table.BeginIterate();
    }

    // The next node in bucket order, or null at the end.
    Node* NextNode()
    {
        if (!m_table.Iterating())
            throw Exception(QStringLiteral("THashPointMap.HasNext: not locked"));
        return m_table.NextNode();
    }

    void EndIterate() { m_table.EndIterate(); }

    // Visits every node without the iteration lock (for freeing and copying).
    template <typename F>
    void ForEachNode(F&& f) const
    {
        m_table.ForEachNode(f);
    }

    bool Locked() const { return m_table.Iterating(); }
    int Count() const { return m_table.Count(); }
    int Level() const { return m_table.Level(); }
    uint32_t Capacity() const { return m_table.BucketCount(); }
    // Memory held by the bucket array (the nodes are counted by their pool).
    size_t BucketBytes() const { return m_table.BucketBytes(); }
    // Memory held by the nodes, used or free.
    size_t NodeBytes() const { return m_table.Pool().HeldBytes(); }

private:
    // A node's bucket comes from its key; the key is all it keeps.
    struct TKeyHash {
        static uint32_t Of(const Node& node) { return BucketHash(node.key); }
    };

    using Table = TChainedHashTable<Node, TKeyHash, THashIndexPool<Node>>;

    // FindBatch's answer for a key: its node, or null for a key absent.
    // (Nodes never move while they live.)
    struct TRemembered {
        Node* node = nullptr;
        uint32_t key = 0;
        bool known = false;
    };
    // Rows of one column take consecutive slots, so a window of up to 256
    // rows is remembered whole; a column's run starts 16 rows on from the
    // one before, for ranges of a few columns.
    static constexpr uint32_t RememberedSlots = 256;
    static uint32_t RememberedSlot(uint32_t key) { return ((key >> 12) + (key & 0xFFFu) * 16u) & (RememberedSlots - 1); }
    void Remember(uint32_t key, Node* node) const { m_remembered[RememberedSlot(key)] = TRemembered{node, key, true}; }
    void Forget(uint32_t key)
    {
        if (m_run && RunContains(*m_run, key))
            m_run->count = 0;
        if (!m_remembered)
            return;
        TRemembered& r = m_remembered[RememberedSlot(key)];
        if (r.key == key)
            r.known = false;
    }

    Handle* LinkOf(uint32_t key) const
    {
        return m_table.FindLink(BucketHash(key), [key](const Node& n) { return n.key == key; });
    }

    // The slots of `count` consecutive rows of one column from `firstKey`;
    // none while count is 0.
    struct TRun {
        uint32_t firstKey = 0;
        int count = 0;
        TSlot* items[RunRows];
    };
    static bool RunContains(const TRun& run, uint32_t key)
    {
        return run.count > 0 && (key & 0xFFFu) == (run.firstKey & 0xFFFu) && key >= run.firstKey &&
               ((key - run.firstKey) >> 12) < uint32_t(run.count);
    }

    Table m_table;
    // Made by the first FindBatch: maps only looked up one key at a time never need it.
    mutable std::unique_ptr<TRemembered[]> m_remembered;
    // Made by the first column walk that slides.
    mutable std::unique_ptr<TRun> m_run;
};

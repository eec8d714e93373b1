#pragma once
// A chained hash set of references: the cells waiting for recalculation and
// the visited set of the dependency walk. Iteration visits the buckets in
// index order and each chain from its head; adding while iterating is refused.

#include "common/containers/ChainedHashTable.h"
#include "spreadsheet/model/references/Reference.h"

#include <cstdint>

class TssWorkbook;

class TReferenceHashSet {
public:
    // The level is clamped to 7..18.
    TReferenceHashSet(TssWorkbook* workbook, int level);
    ~TReferenceHashSet();
    TReferenceHashSet(const TReferenceHashSet&) = delete;
    TReferenceHashSet& operator=(const TReferenceHashSet&) = delete;

    // False when an equal reference is already present.
    bool Add(const TReference& ref);
    // Adds the one-cell reference; `ref` receives it. False when it was present.
    bool AddCell(TssSheet* sheet, const TssPoint& p, TReference& ref);
    bool Contains(const TReference& ref) const;
    void Clear();
    int Count() const { return m_table.Count(); }
    int Level() const { return m_table.Level(); }
    uint32_t Capacity() const { return m_table.BucketCount(); }
    TssWorkbook* Workbook() const { return m_workbook; }

    void BeginIterate();
    // False at the end.
    bool Next(TReference& ref);
    void EndIterate();
    bool Iterating() const { return m_table.Iterating(); }

private:
    struct Node {
        TReference ref;
        Node* next;
        uint32_t hash;
    };

    Node** FindLink(const TReference& ref, uint32_t hash) const;

    TssWorkbook* m_workbook;
    TChainedHashTable<Node> m_table;
};

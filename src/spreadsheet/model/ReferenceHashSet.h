#pragma once
// A chained hash set of references: the cells waiting for recalculation and
// the visited set of the dependency walk. Iteration visits the buckets in
// index order and each chain from its head; adding while iterating is refused.

#include "spreadsheet/model/NodePool.h"
#include "spreadsheet/model/Reference.h"

#include <cstdint>
#include <memory>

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
    int Count() const { return m_count; }
    int Level() const { return m_level; }
    uint32_t Capacity() const { return m_capacity; }
    TssWorkbook* Workbook() const { return m_workbook; }

    void BeginIterate();
    // False at the end.
    bool Next(TReference& ref);
    void EndIterate();
    bool Iterating() const { return m_iterating; }

private:
    struct Node {
        TReference ref;
        Node* next;
        uint32_t hash;
    };

    void Grow();
    void FreeNodes();

    TssWorkbook* m_workbook;
    int m_level;
    uint32_t m_capacity;
    std::unique_ptr<Node*[]> m_buckets;
    int m_count = 0;
    bool m_iterating = false;
    uint32_t m_cursorBucket = 0;
    Node* m_cursorNode = nullptr;
    TssNodePool<Node> m_pool;
};

#pragma once
// The dependency index proper: a chained hash from reference keys (cells,
// ranges, the volatile mark) to the formulas registered under them, with a
// list of the range keys in the order they were added for the spatial search.
// A workbook registers a key per formula it reads, so the nodes, with their
// lists inside, come from a pool in blocks rather than from one allocation each.

#include "common/containers/BulkMemory.h"
#include "spreadsheet/model/NodePool.h"
#include "spreadsheet/model/Reference.h"
#include "spreadsheet/model/dependencies/DichotomicList.h"

#include <cstdint>
#include <memory>
#include <vector>

class TssWorkbook;

class TReferenceListDictionary {
public:
    // The level is clamped to 7..18.
    TReferenceListDictionary(TssWorkbook* workbook, int32_t level);
    ~TReferenceListDictionary();
    TReferenceListDictionary(const TReferenceListDictionary&) = delete;
    TReferenceListDictionary& operator=(const TReferenceListDictionary&) = delete;

    // The list held under `key`: `list`'s formulas when the key was free,
    // else the list already there (`list` is then dropped). Callers use what
    // it returns.
    TDichotomicList* Add(const TReference& key, std::unique_ptr<TDichotomicList> list);
    // The list of the key, added empty when absent.
    TDichotomicList& FindOrAdd(const TReference& key);
    void Remove(const TReference& key);
    // Null when absent.
    TDichotomicList* Find(const TReference& key) const;
    void Clear();

    int32_t Count() const { return m_count; }
    int32_t Level() const { return m_level; }
    uint32_t BucketCount() const { return m_bucketCount; }
    const std::vector<TReference>& RangeKeys() const { return m_rangeKeys; }
    // The estimate of the index's memory; `listBytes` receives the part of the formula lists.
    int64_t GetMemorySize(int64_t& listBytes) const;

private:
    struct Node {
        TReference key;
        Node* next;
        uint32_t hash;
        TDichotomicList list;
    };

    Node* Insert(const TReference& key, uint32_t hash, TDichotomicList&& list);
    void Grow();
    Node** FindLink(const TReference& key, uint32_t hash) const;
    void FreeNodes();

    TssWorkbook* m_workbook;
    int32_t m_level;
    uint32_t m_bucketCount;
    HxBulkMemory::TBlockArray<Node*> m_buckets;
    int32_t m_count = 0;
    std::vector<TReference> m_rangeKeys;
    TssNodePool<Node> m_pool;
};

#pragma once
// The dependency index proper: a chained hash from reference keys (cells,
// ranges, the volatile mark) to the formulas registered under them, with a
// list of the range keys in the order they were added for the spatial search.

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

    // The list held under `key`: `list` when the key was free, else the one
    // already there (`list` is then freed). Callers use what it returns.
    TDichotomicList* Add(const TReference& key, std::unique_ptr<TDichotomicList> list);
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
        std::unique_ptr<TDichotomicList> list;
    };

    void Grow();
    Node** FindLink(const TReference& key, uint32_t hash) const;
    void FreeNodes();

    TssWorkbook* m_workbook;
    int32_t m_level;
    uint32_t m_bucketCount;
    std::unique_ptr<Node*[]> m_buckets;
    int32_t m_count = 0;
    std::vector<TReference> m_rangeKeys;
};

#include "spreadsheet/model/dependencies/ReferenceListDictionary.h"

#include "common/base/HxException.h"

#include <algorithm>

namespace {

// An object's estimate: its size plus 4, raised to the next multiple of 8.
int64_t ObjectSize(int64_t size) { return (size + 4 + 7) / 8 * 8; }

// The estimate counts each formula list as the object of its own it used to be.
constexpr int64_t kListObjectSize = 32;
} // namespace

TReferenceListDictionary::TReferenceListDictionary(TssWorkbook* workbook, int32_t level)
    : m_workbook(workbook), m_table(level)
{
}

TReferenceListDictionary::~TReferenceListDictionary() { FreeNodes(); }

void TReferenceListDictionary::FreeNodes()
{
    m_table.ClearNodes([](Node*) {}, [this](Node* node) { m_table.Pool().Destroy(node); }, true);
}

TReferenceListDictionary::Node** TReferenceListDictionary::FindLink(const TReference& key, uint32_t hash) const
{
    return m_table.FindLink(hash, [&](const Node& n) { return n.hash == hash && n.key == key; });
}

TDichotomicList* TReferenceListDictionary::Add(const TReference& key, std::unique_ptr<TDichotomicList> list)
{
    const uint32_t hash = key.Hash();
    if (Node* present = *FindLink(key, hash))
        return &present->list;
    HX_CHECK(list != nullptr);
    m_table.Grow();
    return &Insert(key, hash, std::move(*list))->list;
}

TDichotomicList& TReferenceListDictionary::FindOrAdd(const TReference& key)
{
    m_table.Grow();
    const uint32_t hash = key.Hash();
    if (Node* node = *FindLink(key, hash))
        return node->list;
    return Insert(key, hash, TDichotomicList())->list;
}

TReferenceListDictionary::Node* TReferenceListDictionary::Insert(const TReference& key, uint32_t hash,
                                                                 TDichotomicList&& list)
{
    Node* node = m_table.Pool().Create<Node>(key, nullptr, hash, std::move(list));
    m_table.LinkAtHead(node);
    if (key.IsRange())
        m_rangeKeys.push_back(key);
    return node;
}

void TReferenceListDictionary::Remove(const TReference& key)
{
    Node** link = FindLink(key, key.Hash());
    Node* node = *link;
    if (!node)
        return;
    m_table.Unlink(link);
    if (key.IsRange()) {
        const auto it = std::find(m_rangeKeys.begin(), m_rangeKeys.end(), key);
        if (it != m_rangeKeys.end())
            m_rangeKeys.erase(it);
    }
    m_table.Pool().Destroy(node);
}

TDichotomicList* TReferenceListDictionary::Find(const TReference& key) const
{
    Node* node = *FindLink(key, key.Hash());
    return node ? &node->list : nullptr;
}

void TReferenceListDictionary::Clear()
{
    FreeNodes();
    m_rangeKeys.clear();
}

int64_t TReferenceListDictionary::GetMemorySize(int64_t& listBytes) const
{
    listBytes = 0;
    m_table.ForEachNode(
        [&](const Node* node) { listBytes += ObjectSize(kListObjectSize) + 4 * int64_t(node->list.Count()); });
    return ObjectSize(sizeof(*this)) + 32 * int64_t(m_table.Count()) + 4 * int64_t(m_table.BucketCount())
        + ObjectSize(sizeof(m_rangeKeys)) + 12 * int64_t(m_rangeKeys.capacity()) + listBytes;
}

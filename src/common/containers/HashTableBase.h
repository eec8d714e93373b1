#pragma once
// What the four common hash containers add to the chained table: the
// comparer's inline fast path and the rules of their begin/next/end
// iteration, during which insertions, removals and clearing are refused.

#include "common/base/HxException.h"
#include "common/containers/ChainedHashTable.h"
#include "common/containers/EqualityComparer.h"
#include "common/containers/SharedComparers.h"

#include <QString>

#include <cstdint>

#define HX_DICTIONARY_ASSERT(cond) HX_ASSERT(cond, QStringLiteral("Common\\UDictionary"), __LINE__)

// True when the comparer behaves exactly as the default comparer of K (equality
// with ==, hash DefaultHashOf): the container then compares and hashes inline.
template <typename K>
bool ComparesLikeDefault(const IEqualityComparer<K>* comparer)
{
    if (dynamic_cast<const TDefaultEqualityComparer<K>*>(comparer))
        return true;
    if constexpr (std::is_same_v<K, void*>)
        return dynamic_cast<const TPointerComparer*>(comparer) != nullptr;
    if constexpr (std::is_same_v<K, QString>)
        return dynamic_cast<const TCaseSensitiveStringComparer*>(comparer) != nullptr;
    return false;
}

// The comparer of a container of K; the default comparer's work is done inline.
template <typename K>
class TKeyComparer {
public:
    explicit TKeyComparer(IEqualityComparerPtr<K> comparer)
        : m_comparer(comparer ? std::move(comparer) : DefaultEqualityComparer<K>()),
          m_inline(ComparesLikeDefault<K>(m_comparer.get()))
    {
    }

    uint32_t Hash(const K& key) const
    {
        return m_inline ? TDefaultEqualityComparer<K>::HashValue(key) : m_comparer->GetHashCode(key);
    }
    bool Inline() const { return m_inline; }
    const IEqualityComparer<K>& Comparer() const { return *m_comparer; }

private:
    IEqualityComparerPtr<K> m_comparer;
    bool m_inline;
};

// TNode has the members `next` (TNode*) and `hash` (uint32_t). TContainer may
// declare NotifyRemove(const TNode&), called for every node that leaves (it may
// throw), and DestroyNode(TNode*), for nodes that are not of one fixed size.
template <typename TNode, typename TContainer>
class THashTableBase : protected TChainedHashTable<TNode> {
    using Table = TChainedHashTable<TNode>;

public:
    using Table::BucketCount;
    using Table::Count;
    using Table::Level;

    void BeginIterate()
    {
        HX_DICTIONARY_ASSERT(!this->Iterating());
        Table::BeginIterate();
    }
    using Table::EndIterate;

    void Clear()
    {
        CheckNotIterating();
        ClearAll(false);
    }

protected:
    explicit THashTableBase(int32_t level) : Table(level) {}
    ~THashTableBase() = default;

    // Start of every insertion: refused while iterating, then the growth step.
    void PrepareInsert()
    {
        HX_DICTIONARY_ASSERT(!this->Iterating());
        this->Grow();
    }

    // Removal and clearing would free the node that an iteration stands on.
    void CheckNotIterating() const { HX_DICTIONARY_ASSERT(!this->Iterating()); }

    TNode* NextNode()
    {
        HX_DICTIONARY_ASSERT(this->Iterating());
        return Table::NextNode();
    }

    // The link of the node whose key (`keyOf(node)`) equals `key`, or the end of its chain.
    template <typename K, typename TKeyOf>
    TNode** FindKeyLink(const TKeyComparer<K>& keys, const K& key, uint32_t hash, TKeyOf&& keyOf) const
    {
        if (keys.Inline())
            return this->FindLink(hash, [&](const TNode& n) { return TDefaultEqualityComparer<K>::EqualsValue(key, keyOf(n)); });
        return this->FindLink(hash, [&](const TNode& n) { return keys.Comparer().Equals(key, keyOf(n)); });
    }

    // Removes the node `link` points at, if any; the caller has checked the iteration.
    bool RemoveAt(TNode** link)
    {
        TNode* node = *link;
        if (!node)
            return false;
        Self().NotifyRemove(*node);
        this->Unlink(link);
        Self().DestroyNode(node);
        return true;
    }

    // Frees every node (see ClearNodes), then the pool's memory. Containers
    // call it from their destructor with `dropOnError`.
    void ClearAll(bool dropOnError)
    {
        this->ClearNodes([this](TNode* node) { Self().NotifyRemove(*node); },
                         [this](TNode* node) { Self().DestroyNode(node); }, dropOnError);
        // No node is alive any more: give the memory back.
        this->Pool().ReleaseAll();
    }

    void NotifyRemove(const TNode&) {}
    void DestroyNode(TNode* node) { this->Pool().Destroy(node); }

private:
    TContainer& Self() { return static_cast<TContainer&>(*this); }
};

#pragma once
// A set of elements of any type. AddOrGet returns the stored element, so that a
// set interns values: equal values share the one instance stored first.

#include "common/containers/HashTableBase.h"

#include <functional>
#include <new>
#include <utility>

template <typename T>
struct THashSetNode {
    THashSetNode* next;
    uint32_t hash;
    T element;
};

template <typename T>
class TCustomHashSet : public THashTableBase<THashSetNode<T>> {
    using Node = THashSetNode<T>;
    using Base = THashTableBase<Node>;

public:
    // Called for every element that leaves the set.
    std::function<void(const T& element)> OnRemove;
    // Called with an element about to be stored for the first time; what it
    // returns is stored instead (owners store a copy here and free it in OnRemove).
    std::function<T(const T& element)> OnAdd;

    TCustomHashSet(int32_t level, IEqualityComparerPtr<T> comparer)
        : Base(level),
          m_comparer(comparer ? std::move(comparer) : DefaultEqualityComparer<T>()),
          m_inline(ComparesLikeDefault<T>(m_comparer.get()))
    {
    }
    explicit TCustomHashSet(IEqualityComparerPtr<T> comparer) : TCustomHashSet(0, std::move(comparer)) {}

    ~TCustomHashSet() { ClearAll(true); }

    void Clear()
    {
        this->CheckNotIterating();
        ClearAll(false);
    }

    T AddOrGet(const T& element)
    {
        this->PrepareInsert();
        const uint32_t hash = HashOf(element);
        if (const Node* found = *FindLink(element, hash))
            return found->element;
        void* memory = this->m_pool.Allocate(sizeof(Node));
        Node* node;
        try {
            node = OnAdd ? new (memory) Node{nullptr, hash, OnAdd(element)}
                         : new (memory) Node{nullptr, hash, element};
        } catch (...) {
            this->m_pool.Release(memory, sizeof(Node));
            throw;
        }
        this->LinkAtHead(node);
        return node->element;
    }

    bool Remove(const T& element)
    {
        this->CheckNotIterating();
        Node** link = FindLink(element, HashOf(element));
        Node* node = *link;
        if (!node)
            return false;
        if (OnRemove)
            OnRemove(node->element);
        this->Unlink(link);
        Destroy(node);
        return true;
    }

    bool Contains(const T& element) const { return *FindLink(element, HashOf(element)) != nullptr; }

    // Sets `stored` to the stored element equal to `element`; leaves it untouched
    // when there is none.
    bool TryGetValue(const T& element, T& stored) const
    {
        const Node* node = *FindLink(element, HashOf(element));
        if (!node)
            return false;
        stored = node->element;
        return true;
    }

    bool Next(T& element)
    {
        const Node* node = this->NextNode();
        if (!node)
            return false;
        element = node->element;
        return true;
    }

private:
    uint32_t HashOf(const T& element) const
    {
        return m_inline ? TDefaultEqualityComparer<T>::HashValue(element) : m_comparer->GetHashCode(element);
    }

    Node** FindLink(const T& element, uint32_t hash) const
    {
        Node** link = this->BucketLink(hash);
        if (m_inline) {
            while (*link && !TDefaultEqualityComparer<T>::EqualsValue(element, (*link)->element))
                link = &(*link)->next;
        } else {
            while (*link && !m_comparer->Equals(element, (*link)->element))
                link = &(*link)->next;
        }
        return link;
    }

    void Destroy(Node* node)
    {
        node->~Node();
        this->m_pool.Release(node, sizeof(Node));
    }

    void ClearAll(bool dropOnError)
    {
        this->ClearNodes(
            [this](Node* node) {
                if (OnRemove)
                    OnRemove(node->element);
            },
            [this](Node* node) { Destroy(node); }, dropOnError);
    }

    IEqualityComparerPtr<T> m_comparer;
    bool m_inline;
};

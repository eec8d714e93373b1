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
class TCustomHashSet : public THashTableBase<THashSetNode<T>, TCustomHashSet<T>> {
    using Node = THashSetNode<T>;
    using Base = THashTableBase<Node, TCustomHashSet>;
    friend Base;

public:
    // Called for every element that leaves the set.
    std::function<void(const T& element)> OnRemove;
    // Called with an element about to be stored for the first time; what it
    // returns is stored instead (owners store a copy here and free it in OnRemove).
    std::function<T(const T& element)> OnAdd;

    TCustomHashSet(int32_t level, IEqualityComparerPtr<T> comparer)
        : Base(level), m_keys(std::move(comparer))
    {
    }
    explicit TCustomHashSet(IEqualityComparerPtr<T> comparer) : TCustomHashSet(0, std::move(comparer)) {}

    ~TCustomHashSet() { this->ClearAll(true); }

    T AddOrGet(const T& element)
    {
        this->PrepareInsert();
        const uint32_t hash = HashOf(element);
        if (const Node* found = *FindLink(element, hash))
            return found->element;
        Node* node = OnAdd ? this->Pool().template Create<Node>(nullptr, hash, OnAdd(element))
                           : this->Pool().template Create<Node>(nullptr, hash, element);
        this->LinkAtHead(node);
        return node->element;
    }

    bool Remove(const T& element)
    {
        this->CheckNotIterating();
        return this->RemoveAt(FindLink(element, HashOf(element)));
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
    uint32_t HashOf(const T& element) const { return m_keys.Hash(element); }

    Node** FindLink(const T& element, uint32_t hash) const
    {
        return this->FindKeyLink(m_keys, element, hash, [](const Node& n) -> const T& { return n.element; });
    }

    void NotifyRemove(const Node& node)
    {
        if (OnRemove)
            OnRemove(node.element);
    }

    TKeyComparer<T> m_keys;
};

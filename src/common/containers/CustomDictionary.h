#pragma once
// A map from keys of any type to values, by separate chaining (see
// TChainedHashTable). The container never owns what keys or values point to: an
// owner frees such objects itself or in OnRemove.

#include "common/containers/HashTableBase.h"
#include "common/containers/HashTypeName.h"

#include <functional>
#include <new>
#include <utility>

template <typename K, typename V>
struct TDictionaryNode {
    TDictionaryNode* next;
    uint32_t hash;
    K key;
    V value;
};

template <typename K, typename V>
class TCustomDictionary : public THashTableBase<TDictionaryNode<K, V>, TCustomDictionary<K, V>> {
    using Node = TDictionaryNode<K, V>;
    using Base = THashTableBase<Node, TCustomDictionary>;
    friend Base;

public:
    // Called for every entry that leaves the container (Remove, Clear, destruction).
    std::function<void(const K& key, const V& value)> OnRemove;

    TCustomDictionary(int32_t level, IEqualityComparerPtr<K> comparer)
        : Base(level), m_keys(std::move(comparer))
    {
    }
    explicit TCustomDictionary(IEqualityComparerPtr<K> comparer) : TCustomDictionary(0, std::move(comparer)) {}
    TCustomDictionary() : TCustomDictionary(0, nullptr) {}

    ~TCustomDictionary() { this->ClearAll(true); }

    // Raises "<class>.Duplicate value" when the key is present (the table may
    // have grown by then).
    bool Add(const K& key, V value)
    {
        this->PrepareInsert();
        const uint32_t hash = HashOf(key);
        if (*FindLink(key, hash))
            throw Exception(ClassName() + QStringLiteral(".Duplicate value"));
        Insert(hash, key, std::move(value));
        return true;
    }

    // True when the key was added, false when its value was replaced (OnRemove
    // is not called for the old value).
    bool AddOrSetValue(const K& key, V value)
    {
        this->PrepareInsert();
        const uint32_t hash = HashOf(key);
        if (Node* found = *FindLink(key, hash)) {
            found->value = std::move(value);
            return false;
        }
        Insert(hash, key, std::move(value));
        return true;
    }

    bool Remove(const K& key)
    {
        this->CheckNotIterating();
        return this->RemoveAt(FindLink(key, HashOf(key)));
    }

    bool ContainsKey(const K& key) const { return *FindLink(key, HashOf(key)) != nullptr; }

    // Leaves `value` untouched when the key is absent.
    bool TryGetValue(const K& key, V& value) const
    {
        const Node* node = *FindLink(key, HashOf(key));
        if (!node)
            return false;
        value = node->value;
        return true;
    }

    V GetValue(const K& key) const
    {
        const Node* node = *FindLink(key, HashOf(key));
        if (!node)
            throw Exception(ClassName() + QStringLiteral(".GetValue: key not found"));
        return node->value;
    }

    V GetValueDef(const K& key, const V& defaultValue) const
    {
        const Node* node = *FindLink(key, HashOf(key));
        return node ? node->value : defaultValue;
    }

    bool Next(K& key, V& value)
    {
        const Node* node = this->NextNode();
        if (!node)
            return false;
        key = node->key;
        value = node->value;
        return true;
    }

    static QString ClassName()
    {
        return QStringLiteral("TCustomDictionary<") + HashTypeName<K>() + QLatin1Char(',')
               + HashTypeName<V>() + QLatin1Char('>');
    }

private:
    uint32_t HashOf(const K& key) const { return m_keys.Hash(key); }

    // The link that points at the node holding the key, or at the end of the chain.
    Node** FindLink(const K& key, uint32_t hash) const
    {
        return this->FindKeyLink(m_keys, key, hash, [](const Node& n) -> const K& { return n.key; });
    }

    void Insert(uint32_t hash, const K& key, V&& value)
    {
        this->LinkAtHead(this->Pool().template Create<Node>(nullptr, hash, key, std::move(value)));
    }

    void NotifyRemove(const Node& node)
    {
        if (OnRemove)
            OnRemove(node.key, node.value);
    }

    TKeyComparer<K> m_keys;
};

/*
 * Each keyed operation hashes the key and walks its chain with FindLink, which yields the link to
 * the matching node or the null link at the chain's end. Look-ups read that link, Remove passes it
 * to RemoveAt, and Add inserts only when it is null. The mode derived from the comparer at
 * construction decides how keys are hashed and compared, so it must stay the same for the
 * container's life. Add and Remove are refused during an iteration, while Next requires one.
 */
#pragma once
// A map from texts to values. Each node keeps its own NUL-terminated copy of
// the key's code units, stored right behind the node, so that a key costs no
// shared string of its own.

#include "common/base/HxFormat.h"
#include "common/containers/HashTableBase.h"
#include "common/containers/HashTypeName.h"
#include "common/containers/StringKeyMode.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

template <typename V>
struct TStringDictionaryNode {
    TStringDictionaryNode* next;
    uint32_t hash;
    int32_t length; // keys are limited to 2^31 - 1 code units, as the original's strings
    V value;

    // The key starts at the first byte after the node, so this is valid only for nodes placed in a
    // block of at least SizeFor(length) bytes.
    char16_t* Key() { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* Key() const { return reinterpret_cast<const char16_t*>(this + 1); }
    // The extra unit is the terminating NUL: a key of 3 units takes 8 bytes beyond the node
    // itself.
    static size_t SizeFor(qsizetype length)
    {
        return sizeof(TStringDictionaryNode) + size_t(length + 1) * sizeof(char16_t);
    }
    size_t Size() const { return SizeFor(length); }
};

template <typename V>
class TStringDictionary : public THashTableBase<TStringDictionaryNode<V>, TStringDictionary<V>> {
    using Node = TStringDictionaryNode<V>;
    using Base = THashTableBase<Node, TStringDictionary>;
    // The base reaches the private NotifyRemove and DestroyNode by casting itself to this class.
    friend Base;

public:
    // Called with the value of every entry that leaves the container.
    std::function<void(const V& value)> OnRemove;

    TStringDictionary(int32_t level, IEqualityComparerPtr<QString> comparer)
        : Base(level),
          m_comparer(comparer ? std::move(comparer) : DefaultEqualityComparer<QString>()),
          m_mode(StringKeyModeOf(m_comparer.get()))
    {
    }
    explicit TStringDictionary(IEqualityComparerPtr<QString> comparer) : TStringDictionary(0, std::move(comparer)) {}
    TStringDictionary() : TStringDictionary(0, nullptr) {}

    // Clearing has to happen here: once the base's own destructor runs, OnRemove and the other
    // members of this class are already destroyed.
    ~TStringDictionary() { this->ClearAll(true); }

    // Raises "<class>.Duplicate value: <key>" when the key is present.
    bool Add(const QString& key, V value)
    {
        // The growth step precedes the search, so it also runs when the key then proves to be a
        // duplicate.
        this->PrepareInsert();
        const uint32_t hash = HashStringKey(m_mode, *m_comparer, key);
        if (*FindLink(key, hash))
            throw Exception(Format(QStringLiteral("%s.Duplicate value: %s"), ClassName(), key));
        Insert(hash, key, std::move(value));
        return true;
    }

    bool Remove(const QString& key)
    {
        this->CheckNotIterating();
        return this->RemoveAt(FindLink(key, HashStringKey(m_mode, *m_comparer, key)));
    }

    bool ContainsKey(const QString& key) const { return Find(key) != nullptr; }

    // Leaves `value` untouched when the key is absent.
    bool TryGetValue(const QString& key, V& value) const
    {
        const Node* node = Find(key);
        if (!node)
            return false;
        value = node->value;
        return true;
    }

    V GetValue(const QString& key) const
    {
        const Node* node = Find(key);
        if (!node)
            throw Exception(ClassName() + QStringLiteral(".GetValue: key not found"));
        return node->value;
    }

    // At the end of the iteration it returns false with `key` empty and `value` unchanged. The key
    // handed out is a copy of the stored units, so it outlives the node.
    bool Next(QString& key, V& value)
    {
        key.clear();
        const Node* node = this->NextNode();
        if (!node)
            return false;
        key = QString(reinterpret_cast<const QChar*>(node->Key()), node->length);
        value = node->value;
        return true;
    }

    static QString ClassName()
    {
        return QStringLiteral("TStringDictionary<") + HashTypeName<V>() + QLatin1Char('>');
    }

private:
    const Node* Find(const QString& key) const { return *FindLink(key, HashStringKey(m_mode, *m_comparer, key)); }

    Node** FindLink(const QString& key, uint32_t hash) const
    {
        return Base::FindLink(
            hash, [&](const Node& n) { return SameStringKey(m_mode, *m_comparer, key, n.Key(), n.length); });
    }

    void Insert(uint32_t hash, const QString& key, V&& value)
    {
        // The node holds the length in 32 bits, so a longer key is refused before any memory is
        // taken.
        if (key.size() > INT32_MAX)
            throw EArgumentOutOfRangeException(ClassName() + QStringLiteral(".Add: key too long"));
        static_assert(alignof(Node) <= THashNodePool::Grain, "the pool aligns nodes on its grain only");
        const size_t size = Node::SizeFor(key.size());
        void* memory = this->Pool().Allocate(size);
        Node* node;
        // Moving the value into the node may throw. No node exists in the block then, so the raw
        // memory goes back to the pool without a destructor call.
        try {
            node = new (memory) Node{nullptr, hash, int32_t(key.size()), std::move(value)};
        } catch (...) {
            this->Pool().Release(memory, size);
            throw;
        }
        if (!key.isEmpty())
            std::memcpy(node->Key(), key.constData(), size_t(key.size()) * sizeof(char16_t));
        node->Key()[key.size()] = u'\0';
        // Linked last, when the key is complete and nothing after the allocation can fail any
        // more.
        this->LinkAtHead(node);
    }

    // Nodes differ in size with their key.
    void DestroyNode(Node* node)
    {
        // Read before the destructor runs, because the size is computed from the node's own length
        // and must match the size that was allocated.
        const size_t size = node->Size();
        node->~Node();
        this->Pool().Release(node, size);
    }

    // RemoveAt calls this before it unlinks the node, so an exception from OnRemove leaves the
    // entry in the container.
    void NotifyRemove(const Node& node)
    {
        if (OnRemove)
            OnRemove(node.value);
    }

    // Must stay declared before m_mode, whose initializer reads it.
    IEqualityComparerPtr<QString> m_comparer;
    TStringKeyMode m_mode;
};

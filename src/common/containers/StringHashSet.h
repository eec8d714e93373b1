#pragma once
// A set of texts; each node shares the caller's string.

#include "common/containers/HashTableBase.h"
#include "common/containers/StringKeyMode.h"

struct TStringHashSetNode {
    TStringHashSetNode* next;
    uint32_t hash;
    QString text;
};

class TStringHashSet : public THashTableBase<TStringHashSetNode, TStringHashSet> {
    using Node = TStringHashSetNode;
    using Base = THashTableBase<Node, TStringHashSet>;

public:
    TStringHashSet(int32_t level, IEqualityComparerPtr<QString> comparer);
    explicit TStringHashSet(IEqualityComparerPtr<QString> comparer);
    ~TStringHashSet();

    // False when an equal text is already present.
    bool Add(const QString& text);
    bool Remove(const QString& text);
    bool Contains(const QString& text) const;
    bool Next(QString& text);

private:
    Node** FindLink(const QString& text, uint32_t hash) const;
    uint32_t HashOf(const QString& text) const;

    IEqualityComparerPtr<QString> m_comparer;
    TStringKeyMode m_mode;
};

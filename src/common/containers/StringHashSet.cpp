#include "common/containers/StringHashSet.h"

#include <new>

TStringHashSet::TStringHashSet(int32_t level, IEqualityComparerPtr<QString> comparer)
    : Base(level),
      m_comparer(comparer ? std::move(comparer) : DefaultEqualityComparer<QString>()),
      m_mode(StringKeyModeOf(m_comparer.get()))
{
}

TStringHashSet::TStringHashSet(IEqualityComparerPtr<QString> comparer) : TStringHashSet(0, std::move(comparer))
{
}

TStringHashSet::~TStringHashSet()
{
    ClearAll(true);
}

void TStringHashSet::Clear()
{
    CheckNotIterating();
    ClearAll(false);
}

bool TStringHashSet::Add(const QString& text)
{
    PrepareInsert();
    const uint32_t hash = HashOf(text);
    if (*FindLink(text, hash))
        return false;
    void* memory = m_pool.Allocate(sizeof(Node));
    LinkAtHead(new (memory) Node{nullptr, hash, text});
    return true;
}

bool TStringHashSet::Remove(const QString& text)
{
    CheckNotIterating();
    Node** link = FindLink(text, HashOf(text));
    Node* node = *link;
    if (!node)
        return false;
    Unlink(link);
    Destroy(node);
    return true;
}

bool TStringHashSet::Contains(const QString& text) const
{
    return *FindLink(text, HashOf(text)) != nullptr;
}

bool TStringHashSet::Next(QString& text)
{
    text.clear();
    const Node* node = NextNode();
    if (!node)
        return false;
    text = node->text;
    return true;
}

uint32_t TStringHashSet::HashOf(const QString& text) const
{
    return HashStringKey(m_mode, *m_comparer, text);
}

TStringHashSet::Node** TStringHashSet::FindLink(const QString& text, uint32_t hash) const
{
    Node** link = BucketLink(hash);
    if (m_mode == TStringKeyMode::Custom) {
        while (*link && !m_comparer->Equals(text, (*link)->text))
            link = &(*link)->next;
        return link;
    }
    while (*link && !SameStringKey(m_mode, *m_comparer, text, StringUnits((*link)->text), (*link)->text.size()))
        link = &(*link)->next;
    return link;
}

void TStringHashSet::Destroy(Node* node)
{
    node->~Node();
    m_pool.Release(node, sizeof(Node));
}

void TStringHashSet::ClearAll(bool dropOnError)
{
    ClearNodes([](Node*) {}, [this](Node* node) { Destroy(node); }, dropOnError);
}

/*
 * Stores distinct texts in the chained table. Add, Remove and Contains share one path: HashOf
 * gives the hash, FindLink gives the link to an equal text or the chain's null end, and the caller
 * acts on that link. Next works only within an iteration, during which Add and Remove are refused.
 */
#include "common/containers/StringHashSet.h"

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
    // Done here because clearing calls back into this class for each node.
    ClearAll(true);
}

bool TStringHashSet::Add(const QString& text)
{
    PrepareInsert();
    const uint32_t hash = HashOf(text);
    if (*FindLink(text, hash))
        return false;
    LinkAtHead(Pool().Create<Node>(nullptr, hash, text));
    return true;
}

bool TStringHashSet::Remove(const QString& text)
{
    CheckNotIterating();
    return RemoveAt(FindLink(text, HashOf(text)));
}

bool TStringHashSet::Contains(const QString& text) const
{
    return *FindLink(text, HashOf(text)) != nullptr;
}

bool TStringHashSet::Next(QString& text)
{
    // Cleared first, so the end of the iteration leaves `text` empty.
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
    // A custom comparer can take the stored string itself; SameStringKey would build a new one for
    // every node compared.
    if (m_mode == TStringKeyMode::Custom)
        return Base::FindLink(hash, [&](const Node& n) { return m_comparer->Equals(text, n.text); });
    return Base::FindLink(
        hash, [&](const Node& n) { return SameStringKey(m_mode, *m_comparer, text, StringUnits(n.text), n.text.size()); });
}

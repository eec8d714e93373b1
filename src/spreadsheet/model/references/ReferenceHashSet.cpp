/*
 * Keeps each distinct reference once in a chained table, with its hash stored in the node. A visit
 * runs from BeginIterate through Next to EndIterate; Add, Clear and a second BeginIterate check
 * that none is open.
 */
#include "spreadsheet/model/references/ReferenceHashSet.h"

#include "common/base/HxException.h"

#include <type_traits>

static_assert(std::is_trivially_destructible_v<TReference>, "Clear forgets nodes without destroying them");

TReferenceHashSet::TReferenceHashSet(TssWorkbook* workbook, int level) : m_workbook(workbook), m_table(level) {}

TReferenceHashSet::~TReferenceHashSet() = default;

// Yields the link leading to the equal node, or a null link when there is none. Comparing the
// stored hash first spares most full comparisons.
TReferenceHashSet::Node** TReferenceHashSet::FindLink(const TReference& ref, uint32_t hash) const
{
    return m_table.FindLink(hash, [&](const Node& n) { return n.hash == hash && n.ref == ref; });
}

bool TReferenceHashSet::Contains(const TReference& ref) const
{
    return *FindLink(ref, ref.Hash()) != nullptr;
}

bool TReferenceHashSet::Add(const TReference& ref)
{
    HX_CHECK(!m_table.Iterating());
    m_table.Grow();
    const uint32_t hash = ref.Hash();
    if (*FindLink(ref, hash))
        return false;
    m_table.LinkAtHead(m_table.Pool().Create<Node>(ref, nullptr, hash));
    return true;
}

bool TReferenceHashSet::AddCell(TssSheet* sheet, const TssPoint& p, TReference& ref)
{
    // `ref` is filled before the lookup, so it holds the cell even when the answer is false.
    ref.InitCell(sheet, p);
    return Add(ref);
}

void TReferenceHashSet::Clear()
{
    // Emptying the set under a running visit would leave its cursor dangling.
    HX_CHECK(!m_table.Iterating());
    m_table.DropAll();
}

void TReferenceHashSet::BeginIterate()
{
    HX_CHECK(!m_table.Iterating());
    m_table.BeginIterate();
}

bool TReferenceHashSet::Next(TReference& ref)
{
    HX_CHECK(m_table.Iterating());
    const Node* n = m_table.NextNode();
    // At the end `ref` keeps the last reference delivered.
    if (!n)
        return false;
    ref = n->ref;
    return true;
}

void TReferenceHashSet::EndIterate() { m_table.EndIterate(); }

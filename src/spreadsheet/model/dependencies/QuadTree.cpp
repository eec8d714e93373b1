/*
 * Finds the references whose top-left cell lies in a rectangle, cutting the area into quarters
 * where references crowd. An insertion goes down from the root to a leaf; a full leaf that can
 * split answers with a new branch holding its references, which the parent, or the tree for the
 * root, puts in the leaf's place. A query goes down through the quarters that meet the rectangle,
 * and the leaves test sheet and cell. References of different sheets share the tree and count
 * together towards a split.
 */
#include "spreadsheet/model/dependencies/QuadTree.h"

#include "common/base/HxException.h"

namespace {

bool InRect(const TssPoint& p, int left, int top, int width, int height)
{
    // The right and bottom edges lie outside: left 5 and width 5 cover columns 5 to 9. The sums
    // are made in 64 bits because left + width may overflow an int.
    const int64_t col = p.GetCol();
    const int64_t row = p.GetRow();
    return col >= left && col < int64_t(left) + width && row >= top && row < int64_t(top) + height;
}
} // namespace

TQuadNode::TQuadNode(int left, int top, int width, int height)
    : m_left(left), m_top(top), m_width(width), m_height(height)
{
}

bool TQuadNode::Contains(const TssPoint& p) const { return InRect(p, m_left, m_top, m_width, m_height); }

bool TQuadNode::Disjoint(int left, int top, int width, int height) const
{
    // Rectangles that merely touch are disjoint, matching the open right and bottom edges of
    // InRect.
    return m_left >= int64_t(left) + width || int64_t(m_left) + m_width <= left || m_top >= int64_t(top) + height
        || int64_t(m_top) + m_height <= top;
}

// ---- leaf ----

TQuadLeaf::TQuadLeaf(int left, int top, int width, int height) : TQuadNode(left, top, width, height)
{
    HX_CHECK(width > 0 && height > 0);
    m_refs.reserve(SplitCount);
}

TQuadNode* TQuadLeaf::InsertReference(const TReference& ref)
{
    // Both sides must be at least 2, or a quarter would be empty, which the leaf's constructor
    // rejects. A 4 by 4 leaf (16 cells) does not split and grows past SplitCount; a 5 by 4 one
    // splits at its ninth reference.
    const bool canSplit = m_width >= 2 && m_height >= 2 && int64_t(m_width) * m_height > 16;
    if (Count() != SplitCount || !canSplit) {
        m_refs.push_back(ref);
        return this;
    }
    auto branch = std::make_unique<TQuadBranch>(m_left, m_top, m_width, m_height);
    for (const TReference& held : m_refs)
        branch->InsertReference(held);
    branch->InsertReference(ref);
    // The caller now owns the branch and must delete this leaf, which cannot do so while its own
    // method runs.
    return branch.release();
}

void TQuadLeaf::Query(int left, int top, int width, int height, const TssSheet* sheet,
                      std::vector<TReference>& output) const
{
    for (const TReference& ref : m_refs)
        if (ref.Sheet == sheet && InRect(ref.TopLeft, left, top, width, height))
            output.push_back(ref);
}

// ---- branch ----

TQuadBranch::TQuadBranch(int left, int top, int width, int height) : TQuadNode(left, top, width, height)
{
    // The right and bottom quarters take the odd column or row: width 5 gives 2 and 3. The
    // quarters thus tile the rectangle, and a cell inside it belongs to exactly one.
    const int hw = width / 2;
    const int hh = height / 2;
    m_children[0] = std::make_unique<TQuadLeaf>(left, top, hw, hh);
    m_children[1] = std::make_unique<TQuadLeaf>(left + hw, top, width - hw, hh);
    m_children[2] = std::make_unique<TQuadLeaf>(left + hw, top + hh, width - hw, height - hh);
    m_children[3] = std::make_unique<TQuadLeaf>(left, top + hh, hw, height - hh);
}

TQuadNode* TQuadBranch::InsertReference(const TReference& ref)
{
    if (!Contains(ref.TopLeft))
        throw Exception(ClassName() + QStringLiteral(".InsertReference: ARef not in Rect"));
    for (auto& child : m_children) {
        if (!child->Contains(ref.TopLeft))
            continue;
        TQuadNode* replacement = child->InsertReference(ref);
        if (replacement != child.get()) {
            // A branch returns itself, so a replaced child can only have been a leaf.
            HX_CHECK(dynamic_cast<TQuadLeaf*>(child.get()) != nullptr);
            child.reset(replacement);
        }
        return this;
    }
    HX_CHECK(false);
    return this;
}

void TQuadBranch::Query(int left, int top, int width, int height, const TssSheet* sheet,
                        std::vector<TReference>& output) const
{
    for (const auto& child : m_children)
        if (!child->Disjoint(left, top, width, height))
            child->Query(left, top, width, height, sheet, output);
}

// ---- tree ----

TQuadTree::TQuadTree(int left, int top, int width, int height)
    : m_root(std::make_unique<TQuadLeaf>(left, top, width, height))
{
}

void TQuadTree::InsertReference(const TReference& ref)
{
    TQuadNode* node = m_root->InsertReference(ref);
    if (node != m_root.get())
        m_root.reset(node);
}

void TQuadTree::Query(int left, int top, int width, int height, const TssSheet* sheet,
                      std::vector<TReference>& output) const
{
    // Cleared once here, as the nodes only append.
    output.clear();
    output.reserve(256);
    m_root->Query(left, top, width, height, sheet, output);
}

/*
 * Turns a flat compartment list into a tree of nodes, each with a compartment of its own that
 * copies the key, flag and axes. Build sorts the list, indexes it by key and creates the root,
 * then hands each run of entries with equal MO to the PB level, which hands runs of equal PB to
 * the TR level. The levels work on half-open index ranges of adjacent entries, so they depend on
 * that sort. While building, nodes reach the list and the key index through their tree pointer.
 */
#include "hxclient/objects/HxCompartmentTree.h"

namespace {

// The end of the run of entries from `from` (below `to`) whose part equals
// that of entry `from`.
template <typename Part>
int RunEnd(const THxCompartmentList& list, int from, int to, Part part)
{
    // Needs `from` < `to`. The result is at least `from` + 1, so loops that step from run to run
    // advance each time. With parts a, a, b, from 0 and to 3, it returns 2.
    int end = from + 1;
    while (end < to && part(*list[end]) == part(*list[from]))
        ++end;
    return end;
}

} // namespace

THxCompartmentTreeNode::THxCompartmentTreeNode(THxCompartmentTree* tree, bool cannotHaveTable,
                                               const QStringList& axes, const QString& tr, const QString& pb,
                                               const QString& mo)
    : Tree(tree), Compartment(std::make_unique<THxCompartment>())
{
    Compartment->MO = mo;
    Compartment->PB = pb;
    Compartment->TR = tr;
    Compartment->CannotHaveTable = cannotHaveTable;
    Compartment->Axes = axes;
}

THxCompartmentTreeNode* THxCompartmentTreeNode::Child(int index) const
{
    if (!Children)
        throw EArgumentOutOfRangeException(QStringLiteral("THxCompartmentTreeNode.Child: a leaf has no children"));
    return Children->GetItem(index);
}

THxCompartmentTreeNode* THxCompartmentTreeNode::AddChild(std::unique_ptr<THxCompartmentTreeNode> node)
{
    if (!node)
        throw EArgumentNullException(QStringLiteral("THxCompartmentTreeNode.AddChild: no node"));
    if (!Children)
        Children = std::make_unique<THxCompartmentTreeNodeList>();
    // Has to precede the move below, which leaves `node` empty. Parent is a plain back pointer;
    // Children owns the node.
    node->Parent = this;
    return Children->GetItem(Children->Add(std::move(node)));
}

void THxCompartmentTreeNode::BuildPBLevel()
{
    if (!Tree || !Tree->Compartments)
        return;
    const THxCompartmentList& list = *Tree->Compartments;
    // In the sorted list entry 0 is the root's key, so the search starts after it. A node whose MO
    // is not found simply gets no children.
    int from = 1;
    while (from < list.Count() && list[from]->MO != Compartment->MO)
        ++from;
    if (from < list.Count())
        BuildPBLevel(from, RunEnd(list, from, list.Count(), [](const THxCompartment& c) { return c.MO; }));
}

void THxCompartmentTreeNode::BuildTRLevel()
{
    if (!Tree || !Tree->Compartments)
        return;
    const THxCompartmentList& list = *Tree->Compartments;
    int from = 1;
    while (from < list.Count() && (list[from]->MO != Compartment->MO || list[from]->PB != Compartment->PB))
        ++from;
    if (from < list.Count())
        BuildTRLevel(from, RunEnd(list, from, list.Count(), [](const THxCompartment& c) { return c.PB; }));
}

void THxCompartmentTreeNode::BuildPBLevel(int from, int to)
{
    const THxCompartmentList& list = *Tree->Compartments;
    const auto pbOf = [](const THxCompartment& c) { return c.PB; };
    // This separate first pass puts the TR children before the PB children. It handles the run
    // that shares this node's own PB, which is empty for the root and for an MO node.
    for (int i = from; i < to; i = RunEnd(list, i, to, pbOf)) {
        if (list[i]->PB == Compartment->PB)
            BuildTRLevel(i, RunEnd(list, i, to, pbOf));
    }
    for (int i = from; i < to;) {
        const int end = RunEnd(list, i, to, pbOf);
        if (!list[i]->PB.isEmpty()) {
            // The lookup raises when the PB's own compartment is absent: an entry (A, P, T)
            // without an entry (A, P, empty) stops the build.
            THxCompartmentTreeNode* node = AddChild(Tree->NewNode(Compartment->MO, list[i]->PB, QString()));
            node->BuildTRLevel(i, end);
        }
        i = end;
    }
}

void THxCompartmentTreeNode::BuildTRLevel(int from, int to)
{
    const THxCompartmentList& list = *Tree->Compartments;
    // Starting empty skips the entry that is this node's own key. Since equal TRs are adjacent,
    // repeats are skipped too: empty, X, X, Y adds one node for X and one for Y.
    QString lastTR;
    for (int i = from; i < to; ++i) {
        const THxCompartment& compartment = *list[i];
        if (compartment.TR == lastTR)
            continue;
        lastTR = compartment.TR;
        if (!lastTR.isEmpty())
            AddChild(Tree->NewNode(compartment));
    }
}

THxCompartmentTree::THxCompartmentTree(THxCompartmentList* compartments) : Compartments(compartments)
{
    Build();
}

void THxCompartmentTree::Build()
{
    // Cleared before anything can raise, so a failed build leaves no outdated tree, and no lookups
    // into entries of an earlier list state.
    Root.reset();
    m_byKey.clear();
    if (!Compartments)
        return;
    THxCompartmentList& list = *Compartments;
    list.Sort();
    if (list.IsEmpty())
        return;
    // Runs backwards because insert replaces the value of an existing key: with the same key at 3
    // and 4, entry 3 is written last and wins.
    for (int i = list.Count() - 1; i >= 0; --i)
        m_byKey.insert(CompartmentKey(list[i]->MO, list[i]->PB, list[i]->TR), list[i]);

    const auto moOf = [](const THxCompartment& c) { return c.MO; };
    auto root = NewNode(QString(), QString(), QString());
    // The entries with an empty MO are one run; the root's PB level is built
    // over it.
    for (int i = 1; i < list.Count(); i = RunEnd(list, i, list.Count(), moOf))
        if (list[i]->MO.isEmpty())
            root->BuildPBLevel(i, RunEnd(list, i, list.Count(), moOf));
    // The second pass places the MO nodes after the root's own TR and PB nodes. Each range
    // includes the MO's own entry, which adds no child because its PB and TR are empty.
    for (int i = 1; i < list.Count();) {
        const int end = RunEnd(list, i, list.Count(), moOf);
        if (!list[i]->MO.isEmpty()) {
            THxCompartmentTreeNode* node = root->AddChild(NewNode(list[i]->MO, QString(), QString()));
            node->BuildPBLevel(i, end);
        }
        i = end;
    }
    // Set only once the tree is complete; if a lookup raises earlier, the local root is destroyed
    // and Root stays empty.
    Root = std::move(root);
}

std::unique_ptr<THxCompartmentTreeNode> THxCompartmentTree::NewNode(const QString& mo, const QString& pb,
                                                                    const QString& tr)
{
    const THxCompartment* compartment = m_byKey.value(CompartmentKey(mo, pb, tr), nullptr);
    if (!compartment)
        RaiseCompartmentNotFound(mo, pb, tr);
    return NewNode(*compartment);
}

std::unique_ptr<THxCompartmentTreeNode> THxCompartmentTree::NewNode(const THxCompartment& compartment)
{
    return std::make_unique<THxCompartmentTreeNode>(this, compartment.CannotHaveTable, compartment.Axes,
                                                    compartment.TR, compartment.PB, compartment.MO);
}

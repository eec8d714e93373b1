#pragma once
// The compartments of a model as the hierarchy the compartment editors show:
// the root (empty key), under it the (empty, empty, TR) nodes, then the
// (empty, PB, empty) nodes, then one node per MO; under any node first the
// nodes that add a TR, then those that add a PB (each with its TR nodes).
// Every intermediate key that gets a node must be a compartment of the list.

#include "hxclient/objects/HxCompartment.h"

#include <QHash>
#include <memory>

class THxCompartmentTree;
class THxCompartmentTreeNode;

class THxCompartmentTreeNodeList : public THxObjectListOf<THxCompartmentTreeNode> {};

class THxCompartmentTreeNode : public THxObject {
public:
    // A node with its own compartment (the key, the flag, a copy of the axes
    // and one empty table); no parent and no children yet.
    THxCompartmentTreeNode(THxCompartmentTree* tree, bool cannotHaveTable, const QStringList& axes,
                           const QString& tr, const QString& pb, const QString& mo);

    THxCompartmentTree* Tree = nullptr;
    THxCompartmentTreeNode* Parent = nullptr;
    // Created with the first child; none for a leaf.
    std::unique_ptr<THxCompartmentTreeNodeList> Children;
    std::unique_ptr<THxCompartment> Compartment;

    int ChildCount() const { return Children ? Children->Count() : 0; }
    THxCompartmentTreeNode* Child(int index) const;
    // Takes the node, makes this node its parent; returns it.
    THxCompartmentTreeNode* AddChild(std::unique_ptr<THxCompartmentTreeNode> node);
    // Add the children of this node from the tree's (sorted) list.
    void BuildPBLevel();
    void BuildTRLevel();

private:
    friend class THxCompartmentTree;
    // The list entries [from, to) all share this node's MO (and, for the TR
    // level, its PB); the sort keeps equal parts together.
    void BuildPBLevel(int from, int to);
    void BuildTRLevel(int from, int to);
};

class THxCompartmentTree {
public:
    // Refers to the list (sorted in place by the build) and builds at once.
    explicit THxCompartmentTree(THxCompartmentList* compartments);
    THxCompartmentTree(const THxCompartmentTree&) = delete;
    THxCompartmentTree& operator=(const THxCompartmentTree&) = delete;

    THxCompartmentList* Compartments = nullptr;
    // None for an empty list.
    std::unique_ptr<THxCompartmentTreeNode> Root;

    // Sorts the list and rebuilds; raises EHxCompartmentNotFound naming the
    // key of a missing root or intermediate compartment.
    void Build();

private:
    friend class THxCompartmentTreeNode;
    // A node for the key of a compartment that must exist in the list.
    std::unique_ptr<THxCompartmentTreeNode> NewNode(const QString& mo, const QString& pb, const QString& tr);
    std::unique_ptr<THxCompartmentTreeNode> NewNode(const THxCompartment& compartment);

    // The first compartment of each key, made by Build.
    QHash<QString, const THxCompartment*> m_byKey;
};

#pragma once
// A small quad tree over the top-left cells of the references changed by one
// input, built for one dependents query: each range key of the index asks it
// whether some changed cell lies inside.

#include "spreadsheet/model/references/Reference.h"

#include <array>
#include <memory>
#include <vector>

class TQuadNode {
public:
    TQuadNode(int left, int top, int width, int height);
    virtual ~TQuadNode() = default;
    TQuadNode(const TQuadNode&) = delete;
    TQuadNode& operator=(const TQuadNode&) = delete;

    virtual QString ClassName() const = 0;
    // The node that takes this node's place: itself, or a branch that replaces a full leaf.
    virtual TQuadNode* InsertReference(const TReference& ref) = 0;
    // Appends the held references of `sheet` whose top-left cell lies in the rectangle.
    virtual void Query(int left, int top, int width, int height, const TssSheet* sheet,
                       std::vector<TReference>& output) const = 0;

    bool Contains(const TssPoint& p) const;
    bool Disjoint(int left, int top, int width, int height) const;
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

protected:
    int m_left;
    int m_top;
    int m_width;
    int m_height;
};

class TQuadLeaf : public TQuadNode {
public:
    static constexpr int SplitCount = 8;
    TQuadLeaf(int left, int top, int width, int height);
    QString ClassName() const override { return QStringLiteral("TQuadLeaf"); }
    TQuadNode* InsertReference(const TReference& ref) override;
    void Query(int left, int top, int width, int height, const TssSheet* sheet,
               std::vector<TReference>& output) const override;
    int Count() const { return int(m_refs.size()); }

private:
    std::vector<TReference> m_refs;
};

class TQuadBranch : public TQuadNode {
public:
    TQuadBranch(int left, int top, int width, int height);
    QString ClassName() const override { return QStringLiteral("TQuadBranch"); }
    TQuadNode* InsertReference(const TReference& ref) override;
    void Query(int left, int top, int width, int height, const TssSheet* sheet,
               std::vector<TReference>& output) const override;
    // Top-left, top-right, bottom-right, bottom-left.
    const TQuadNode* Child(int index) const { return m_children[size_t(index)].get(); }

private:
    std::array<std::unique_ptr<TQuadNode>, 4> m_children;
};

class TQuadTree {
public:
    TQuadTree(int left, int top, int width, int height);
    void InsertReference(const TReference& ref);
    // Empties `output` first.
    void Query(int left, int top, int width, int height, const TssSheet* sheet, std::vector<TReference>& output) const;
    const TQuadNode* Root() const { return m_root.get(); }

private:
    std::unique_ptr<TQuadNode> m_root;
};

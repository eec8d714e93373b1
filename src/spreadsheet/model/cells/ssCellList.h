#pragma once
// A list of cell handles; whether it owns (and frees) them is chosen when
// it is made.

#include "spreadsheet/model/cells/ssCell.h"

#include <QString>

#include <vector>

class TssCellList {
public:
    explicit TssCellList(bool ownsHandles = true) : m_owns(ownsHandles) {}
    ~TssCellList() { Clear(); }
    TssCellList(const TssCellList&) = delete;
    TssCellList& operator=(const TssCellList&) = delete;

    bool OwnsHandles() const { return m_owns; }
    int GetCount() const { return int(m_items.size()); }
    // An index outside the list raises EArgumentOutOfRangeException.
    TssCell* GetItem(int index) const;
    void Add(TssCell* cell) { m_items.push_back(cell); }
    // Frees the handles of an owning list.
    void Clear();
    // The sheet-qualified texts of the handles joined by " -> ".
    QString ToString() const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<TssCell*> m_items;
    bool m_owns;
};

#pragma once
// How the columns of a TPatchedListView sort: one sort information per column,
// and the comparison of two rows' texts for each sort kind.

#include <QString>

#include <cstdint>
#include <vector>


// What a column's texts are compared as.
enum TListSortKind : std::uint8_t {
    lskNone = 0,       // the column does not sort
    lskText = 1,
    lskDateTime = 2,
    lskNumber = 3,
    lskCheckState = 4,
};

struct TColumnSortInfo {
    std::uint8_t SortKind = lskText;
    // 0 not sorted, 1 ascending, -1 descending.
    std::int32_t Direction = 0;
};

// One sort information per column, made on demand; kept when the rows are
// cleared, so a refilled list keeps its kinds and its last sort mark.
class TColumnSortInfoList {
public:
    int Count() const { return int(m_items.size()); }
    TColumnSortInfo& operator[](int column) { return m_items.at(std::size_t(column)); }
    const TColumnSortInfo& operator[](int column) const { return m_items.at(std::size_t(column)); }
    // Null for a column without sort information.
    const TColumnSortInfo* Find(int column) const;
    // Adds informations of `defaultKind` until there are `count`.
    void EnsureCount(int count, std::uint8_t defaultKind);

private:
    std::vector<TColumnSortInfo> m_items;
};

// What a row offers to the comparisons of one column.
struct TListSortKey {
    QString Text;
    bool Checked = false;
    // Dates and numbers: whether the text reads as one, and its value.
    bool HasValue = false;
    double Value = 0;
};

// Reads a row's text of a column for a sort kind.
TListSortKey MakeListSortKey(std::uint8_t kind, const QString& text, bool checked);

// Negative, zero or positive as `left` sorts before, with or after `right` in
// ascending order. Texts compare in the user's locale, case-sensitive;
// empty dates and numbers sort after the others; a date or number compares
// as text against a text that reads as none.
int CompareListSortKeys(std::uint8_t kind, const TListSortKey& left, const TListSortKey& right);

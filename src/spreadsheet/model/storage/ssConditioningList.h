#pragma once
// The row and column conditions of one cell. The store of a sheet's cells
// owns each list and copies it along with its cell; what a condition is
// belongs to the layer that makes them, so the store frees and copies a list
// only through this interface.

class TssSheet;

class TssConditioningList {
public:
    virtual ~TssConditioningList() = default;
    // A new list for the cell (col, row) of `destSheet`, owned by the caller.
    virtual TssConditioningList* CopyFor(TssSheet* destSheet, int col, int row) const = 0;
};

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
    // A new list for the cell (col, row) of `destSheet` whose conditions read
    // and target what the originals did, moved by the offsets (a repeated
    // block of rows), owned by the caller. Lists whose conditions read no
    // cells copy as they are.
    virtual TssConditioningList* OffsetCopyFor(TssSheet* destSheet, int col, int row, int /*colOffset*/,
                                               int /*rowOffset*/) const
    {
        return CopyFor(destSheet, col, row);
    }
};

#pragma once
// The store of cell values. Values live inside the store's nodes, so a cell
// holding a number costs one pooled node and no allocation of its own; the
// store owns them. GetValue answers a pointer into the store, valid until the
// cell's value is replaced or removed.

#include "spreadsheet/model/storage/ssPointStorage.h"
#include "spreadsheet/model/values/ssValue.h"

class TssValueStorage : public TssPointStorageOf<TssValue> {
    using Base = TssPointStorageOf<TssValue>;

public:
    explicit TssValueStorage(int growthLevel) : Base(growthLevel, nullptr) {}

    QString ClassName() const override { return QStringLiteral("TssValueStorage"); }
    bool OwnsItems() const override { return true; }

    // Null for a cell without a value, or a position off the grid.
    TssValue* GetValue(int col, int row) const
    {
        TssPoint p;
        return TryPackPoint(col, row, p) ? GetValueAt(p) : nullptr;
    }
    TssValue* GetValueAt(const TssPoint& p) const { return FindSlot(p); }

    // Visits the values of column `col` from row `top` down to `bottom` in
    // order, null for a cell without a value (or off the grid), while
    // visit(const TssValue*) answers true. The packed position moves down one
    // row at a time instead of being packed again for every cell.
    //
    // A walk whose first row was answered by an earlier walk and whose last
    // row was not is a range sliding down the column (a running sum): the
    // rows just below it are looked up with it, their chains walked together,
    // so that the next walks find them remembered instead of each waiting on
    // a chain of its own.
    template <typename F>
    void ForEachInColumn(int col, int top, int bottom, F&& visit) const
    {
        if (top > bottom)
            return;
        TssPoint p;
        const bool onGrid = col >= 0 && col <= ssMaxCol;
        int row = top;
        for (; row < 0 && row <= bottom; ++row)
            if (!visit(static_cast<const TssValue*>(nullptr)))
                return;
        if (onGrid && row <= bottom && TryPackPoint(col, row, p)) {
            const int last = bottom < ssMaxRow ? bottom : ssMaxRow;
            uint32_t keys[ColumnBatch + ReadAheadRows];
            Node* found[ColumnBatch + ReadAheadRows];
            while (row <= last) {
                const int count = last - row + 1 < ColumnBatch ? last - row + 1 : ColumnBatch;
                for (int i = 0; i < count; ++i, p.Value += 1u << 12)
                    keys[i] = p.Value;
                int asked = count;
                if (row + count > last && GetMap().Remembers(keys[0]) && !GetMap().Remembers(keys[count - 1])) {
                    // p is the row below the range now.
                    const int ahead = ssMaxRow - last < ReadAheadRows ? ssMaxRow - last : ReadAheadRows;
                    for (int i = 0; i < ahead; ++i, p.Value += 1u << 12)
                        keys[asked++] = p.Value;
                }
                GetMap().FindBatch(keys, asked, found);
                for (int i = 0; i < count; ++i)
                    if (!visit(found[i] ? static_cast<const TssValue*>(&found[i]->item) : nullptr))
                        return;
                row += count;
            }
        }
        for (; row <= bottom; ++row)
            if (!visit(static_cast<const TssValue*>(nullptr)))
                return;
    }

    // The content moves into the store and `value` is freed. Null removes the
    // entry.
    void SetValue(int col, int row, TssValuePtr value) { SetValueAt(ssPoint(col, row), std::move(value)); }
    void SetValueAt(const TssPoint& p, TssValuePtr value);
    // Moves the content of `value` into the cell (the value already held
    // there stays as it is).
    void SetValue(int col, int row, TssValue&& value) { SetValueAt(ssPoint(col, row), std::move(value)); }
    void SetValueAt(const TssPoint& p, TssValue&& value)
    {
        PrepareStore(p);
        SlotFor(p) = std::move(value);
    }

    bool HasNext(TssPoint& p, TssValue*& value);
    void Move(const TssPoint& from, const TssPoint& to) override;
    // Each value cloned.
    void Assign(TssValueStorage& source);

private:
    // Rows looked up at once by a column walk, and rows read ahead below a sliding range.
    static constexpr int ColumnBatch = 16;
    static constexpr int ReadAheadRows = 16;
    static_assert(ColumnBatch + ReadAheadRows <= Map::FindBatchLimit);
};

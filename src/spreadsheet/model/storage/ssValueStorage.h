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

    // The content moves into the store and `value` is freed. Null removes the
    // entry.
    void SetValue(int col, int row, TssValuePtr value) { SetValueAt(ssPoint(col, row), std::move(value)); }
    void SetValueAt(const TssPoint& p, TssValuePtr value);
    // Moves the content of `value` into the cell (the value already held
    // there stays as it is).
    void SetValue(int col, int row, TssValue&& value) { SetValueAt(ssPoint(col, row), std::move(value)); }
    void SetValueAt(const TssPoint& p, TssValue&& value);

    bool HasNext(TssPoint& p, TssValue*& value);
    void Move(const TssPoint& from, const TssPoint& to) override;
    // Each value cloned.
    void Assign(TssValueStorage& source);
};

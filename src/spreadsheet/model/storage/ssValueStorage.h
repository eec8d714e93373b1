#pragma once
// The store of cell values. Values live inside the store's nodes, so a cell
// holding a number costs one pooled node and no allocation of its own; the
// store owns them. GetValue answers a pointer into the store, valid until the
// cell's value is replaced or removed.
//
// The store counts the characters of the charged texts it holds (what the
// cells' formulas computed, TssValue::MarkChargedText), as every write
// replaces or drops them, and adds each change to the total its workbook
// shares among its sheets' stores: no caller keeps a count of its own.

#include "spreadsheet/model/storage/ssPointStorage.h"

#include <algorithm>
#include "spreadsheet/model/values/ssValue.h"

// The characters of charged texts that the value stores of one workbook hold together.
struct TssChargedTextTotal {
    qsizetype Held = 0;
};

class TssValueStorage : public TssPointStorageOf<TssValue> {
    using Base = TssPointStorageOf<TssValue>;

public:
    // `total`, when given, outlives the store.
    explicit TssValueStorage(int growthLevel, TssChargedTextTotal* total = nullptr)
        : Base(growthLevel, nullptr), m_total(total)
    {
    }
    // What it held is given back to the total.
    ~TssValueStorage() override { CountCharged(-m_charged); }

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
    // visit(const TssValue*) answers true.
    // The visit may change the store.
    template <typename F>
    void ForEachInColumn(int col, int top, int bottom, F&& visit) const
    {
        ForEachBatchInColumn(col, top, bottom, [&visit](const TssValue* const* batch, int count) {
            const TssValue* cells[BatchRows];
            std::copy(batch, batch + count, cells);
            for (int i = 0; i < count; ++i)
                if (!visit(cells[i]))
                    return false;
            return true;
        });
    }

    // The same a batch of consecutive rows at a time, while
    // visit(const TssValue* const* cells, int count) answers true. The batch
    // holds only while the visit changes nothing in the store and walks none
    // of its columns. The packed position moves down one row at a time
    // instead of being packed again for every cell.
    //
    // A walk whose first row was answered by an earlier walk and whose last
    // row was not is a range sliding down the column (a running sum): the
    // rows from its first on are kept as a run, and the next walks read them
    // from the run until one passes its end. A longer walk of that kind looks
    // up the rows just below it with it, their chains walked together, so
    // that the next walks find them remembered instead of each waiting on a
    // chain of its own.
    template <typename F>
    void ForEachBatchInColumn(int col, int top, int bottom, F&& visit) const
    {
        if (top > bottom)
            return;
        const TssValue* cells[BatchRows];
        // Rows off the grid: no values.
        const auto visitAbsent = [&](int from, int to) {
            for (int row = from; row <= to;) {
                const int count = to - row + 1 < BatchRows ? to - row + 1 : BatchRows;
                std::fill(cells, cells + count, nullptr);
                if (!visit(static_cast<const TssValue* const*>(cells), count))
                    return false;
                row += count;
            }
            return true;
        };
        const bool onGrid = col >= 0 && col <= ssMaxCol;
        int row = top;
        if (row < 0) {
            if (!visitAbsent(row, bottom < 0 ? bottom : -1))
                return;
            row = 0;
        }
        TssPoint p;
        if (onGrid && row <= bottom && TryPackPoint(col, row, p)) {
            const int last = bottom < ssMaxRow ? bottom : ssMaxRow;
            const Map& map = GetMap();
            if (const int rows = last - row + 1; rows <= Map::RunRows) {
                TssValue* const* kept = map.RunSlots(p.Value, rows);
                if (!kept && (map.RunHolds(p.Value) ||
                              (map.Remembers(p.Value) && !map.Remembers(p.Value + (uint32_t(rows - 1) << 12))))) {
                    // Sliding on: the run starts again at this walk's first row.
                    map.KeepRun(p.Value, ssMaxRow - row + 1 < Map::RunRows ? ssMaxRow - row + 1 : Map::RunRows);
                    kept = map.RunSlots(p.Value, rows);
                }
                if (kept) {
                    if (!visit(static_cast<const TssValue* const*>(kept), rows))
                        return;
                    row = last + 1;
                }
            }
            uint32_t keys[ColumnBatch + ReadAheadRows];
            Node* found[ColumnBatch + ReadAheadRows];
            while (row <= last) {
                const int count = last - row + 1 < ColumnBatch ? last - row + 1 : ColumnBatch;
                for (int i = 0; i < count; ++i, p.Value += 1u << 12)
                    keys[i] = p.Value;
                int asked = count;
                if (row + count > last && map.Remembers(keys[0]) && !map.Remembers(keys[count - 1])) {
                    // p is the row below the range now.
                    const int ahead = ssMaxRow - last < ReadAheadRows ? ssMaxRow - last : ReadAheadRows;
                    for (int i = 0; i < ahead; ++i, p.Value += 1u << 12)
                        keys[asked++] = p.Value;
                }
                map.FindBatch(keys, asked, found);
                for (int i = 0; i < count; ++i)
                    cells[i] = found[i] ? &found[i]->item : nullptr;
                if (!visit(static_cast<const TssValue* const*>(cells), count))
                    return;
                row += count;
            }
        }
        if (row <= bottom)
            visitAbsent(row, bottom);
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
        TssValue& slot = SlotFor(p);
        const qsizetype change = value.ChargedTextLength() - slot.ChargedTextLength();
        slot = std::move(value);
        if (change != 0)
            CountCharged(change);
    }
    // The characters of the charged texts it holds.
    qsizetype ChargedText() const { return m_charged; }
    // Its texts count no more in the total, which may go before the store
    // does (the store of a sheet handed out of its workbook).
    void LeaveTotal()
    {
        if (m_total)
            m_total->Held -= m_charged;
        m_total = nullptr;
    }

    bool HasNext(TssPoint& p, TssValue*& value);
    void Move(const TssPoint& from, const TssPoint& to) override;
    // Each value cloned.
    void Assign(TssValueStorage& source);

protected:
    void ResetMap(int level) override
    {
        Base::ResetMap(level);
        CountCharged(-m_charged);
    }

private:
    void CountCharged(qsizetype change)
    {
        m_charged += change;
        if (m_total)
            m_total->Held += change;
    }

    TssChargedTextTotal* m_total;
    qsizetype m_charged = 0;
    // Rows looked up at once by a column walk, and rows read ahead below a sliding range.
    static constexpr int ColumnBatch = 16;
    static constexpr int ReadAheadRows = 16;
    static_assert(ColumnBatch + ReadAheadRows <= Map::FindBatchLimit);
    // The most rows one visit of a batch walk is given.
    static constexpr int BatchRows = Map::RunRows;
    static_assert(ColumnBatch <= BatchRows);
};

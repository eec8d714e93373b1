#pragma once
// Ordered copies of the ranges that many formulas read, kept for one
// recalculation: the sorted numbers of a range (RANK, MEDIAN) and the index
// of its cells by value (the criteria of SUMIF, COUNTIF...). N formulas over
// one N-cell range then cost N log N, not N x N.
//
// A copy answers only while the cells it was read from hold what it read:
// every formula evaluated inside a kept range drops the range's copies (the
// evaluator tells the store, before and after each evaluation), and a copy
// whose range saw a formula evaluated while it was being read is used for
// that one call and not kept. The value manager empties the store with its
// other caches when a recalculation begins.

#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/references/Reference.h"
#include "spreadsheet/model/values/ssValue.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TssSheet;
class TssValueManager;
class TssEqualityIndex;

// The cell whose formula is being evaluated.
struct TssCallerCell {
    const TssSheet* Sheet = nullptr;
    int Col = 0;
    int Row = 0;
};

// The numbers of a range in ascending order, and the first error it holds.
class TssSortedNumbers {
public:
    // `numbers` in any order; `error` the range's first error, null for none.
    TssSortedNumbers(std::vector<double> numbers, const TssValue* error);

    int Count() const { return int(m_sorted.size()); }
    // Null when the range holds no error.
    const TssValue* Error() const { return m_hasError ? &m_error : nullptr; }
    // What counting the numbers one by one gives: one more than the numbers
    // the number comparison puts before `number` in the order (descending
    // unless `ascending`), 0 when no number is equal to it.
    int Rank(double number, bool ascending) const;
    // The middle number, or the mean of the two middle ones; Count() > 0.
    double Median() const;

private:
    std::vector<double> m_sorted;
    TssValue m_error;
    bool m_hasError = false;
};

class TssKeptRanges {
public:
    TssKeptRanges();
    ~TssKeptRanges();
    TssKeptRanges(const TssKeptRanges&) = delete;
    TssKeptRanges& operator=(const TssKeptRanges&) = delete;

    // The smallest range worth a kept copy.
    static constexpr int64_t kMinimumCells = 32;
    // A bound on the ranges kept at once: each evaluation inside the area
    // they cover asks every one whether it holds the cell.
    static constexpr size_t kMaxRanges = 64;

    // The kept copy of `ref` (of `cells` cells, read by `read` when there
    // is none yet) for a formula in `caller`; null when the range is small,
    // holds the caller's own cell (reading it there would meet the formula
    // being computed), is read by one formula only, or when no recalculation
    // runs (a formula of a format or a validation between two, after cells
    // were set without one): the caller scans it.
    template <class T, class Read>
    std::shared_ptr<const T> Get(TssValueManager& manager, const TReference& ref, int64_t cells,
                                 const TssCallerCell& caller, Read read)
    {
        if (cells < kMinimumCells || !ref.Sheet || HoldsCaller(ref, caller) || !Recalculating(manager))
            return nullptr;
        if (const auto it = m_entries.find(ref); it != m_entries.end())
            if (std::shared_ptr<const T> found = Slot(it->second, static_cast<const T*>(nullptr))) return found;
        if (m_entries.size() >= kMaxRanges || !ReadBySeveral(manager, ref)) return nullptr;
        return ReadAndKeep<T>(ref, read);
    }

    // The copy of `ref` that `read` makes from its cells, kept unless a
    // formula inside the range was evaluated while it read them (the copy
    // is then what a scan would have met, right for this one call only).
    template <class T, class Read>
    std::shared_ptr<const T> ReadAndKeep(const TReference& ref, Read read)
    {
        const size_t reading = m_readings.size();
        m_readings.push_back({ref, false});
        Reach(ref);
        struct TDone {
            std::vector<TReading>& readings;
            size_t size;
            ~TDone() { readings.resize(std::min(readings.size(), size)); }
        } done{m_readings, reading};
        std::shared_ptr<const T> copy = read();
        if (!m_readings[reading].Spoiled) {
            Slot(m_entries[ref], static_cast<const T*>(nullptr)) = copy;
            Reach(ref);
        }
        return copy;
    }

    // A formula of `sheet` at (col, row) is evaluated: what holds the cell is dropped.
    void FormulaEvaluated(const TssSheet* sheet, int col, int row)
    {
        if (m_watching) Forget(sheet, col, row);
    }

    int Count() const { return int(m_entries.size()); }
    void Clear();

private:
    struct TEntry {
        std::shared_ptr<const TssSortedNumbers> Numbers;
        std::shared_ptr<const TssEqualityIndex> Equals;
    };
    struct TReading {
        TReference Ref;
        bool Spoiled = false;
    };
    struct THasher {
        size_t operator()(const TReference& ref) const { return ref.Hash(); }
    };

    static std::shared_ptr<const TssSortedNumbers>& Slot(TEntry& entry, const TssSortedNumbers*) { return entry.Numbers; }
    static std::shared_ptr<const TssEqualityIndex>& Slot(TEntry& entry, const TssEqualityIndex*) { return entry.Equals; }
    static bool HoldsCaller(const TReference& ref, const TssCallerCell& caller);
    static bool Recalculating(TssValueManager& manager);
    static bool ReadBySeveral(TssValueManager& manager, const TReference& ref);
    void Forget(const TssSheet* sheet, int col, int row);
    void Reach(const TReference& ref);
    void RecomputeReach();

    std::unordered_map<TReference, TEntry, THasher> m_entries;
    std::vector<TReading> m_readings;
    // What no kept or read range reaches costs the evaluator one test, and
    // a cell outside the rectangle around them all (per sheet) one more.
    bool m_watching = false;
    std::vector<std::pair<const TssSheet*, TssRect>> m_reach;
};

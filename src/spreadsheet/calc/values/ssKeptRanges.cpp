/*
 * Ranks and takes medians from a sorted copy of a range's numbers, and keeps a store of ranges up
 * to date as cells change. Reach joins the ranges of entries and of readings under way into one
 * rectangle per sheet, which Forget tests first to dismiss most unrelated cells cheaply. A changed
 * cell erases the entries that hold it, but a reading that holds it stays listed and is marked
 * spoiled.
 */
#include "spreadsheet/calc/values/ssKeptRanges.h"

#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/workbook/IDependencyManager.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>

// ---- sorted numbers ----

TssSortedNumbers::TssSortedNumbers(std::vector<double> numbers, const TssValue* error) : m_sorted(std::move(numbers))
{
    // Rank's binary searches and Median's middle index both rely on this ascending order.
    std::sort(m_sorted.begin(), m_sorted.end());
    if (error) {
        m_error.Assign(error);
        m_hasError = true;
    }
}

int TssSortedNumbers::Rank(double number, bool ascending) const
{
    // By value, the numbers equal to `number` lie among those within the
    // tolerance around it; outside that run the comparison answers as the
    // values do. Inside it each value is asked once, its copies skipped.
    const auto begin = m_sorted.begin();
    const auto end = m_sorted.end();
    // In 1, 2, 2, 5, 7 the number 2 leaves one smaller and two greater, so it ranks 2 ascending
    // and 3 descending.
    const auto low = std::lower_bound(begin, end, number);
    const auto high = std::upper_bound(low, end, number);
    bool found = low != high;
    int smaller = int(low - begin);
    int greater = int(end - high);
    // Walks down one distinct value at a time; a value that compares equal takes all its copies
    // out of `smaller`, so they tie with `number` instead of pushing its rank up.
    for (auto it = low; it != begin && WithinNumberTolerance(*(it - 1), number);) {
        const auto first = std::lower_bound(begin, it, *(it - 1));
        if (CompareNumbers(*first, number) == 0) {
            found = true;
            smaller -= int(it - first);
        }
        it = first;
    }
    for (auto it = high; it != end && WithinNumberTolerance(*it, number);) {
        const auto last = std::upper_bound(it, end, *it);
        if (CompareNumbers(*it, number) == 0) {
            found = true;
            greater -= int(last - it);
        }
        it = last;
    }
    // Ranks start at 1, which leaves 0 free to say that no number equals `number`.
    if (!found) return 0;
    return (ascending ? smaller : greater) + 1;
}

double TssSortedNumbers::Median() const
{
    const size_t k = m_sorted.size();
    // Needs at least one number, since with none `k / 2 - 1` wraps around. For 1, 3, 4, 10 the
    // result is (3 + 4) / 2 = 3.5.
    if (k % 2 != 0) return m_sorted[k / 2];
    return (m_sorted[k / 2 - 1] + m_sorted[k / 2]) / 2;
}

// ---- the store ----

TssKeptRanges::TssKeptRanges() = default;
TssKeptRanges::~TssKeptRanges() = default;

bool TssKeptRanges::HoldsCaller(const TReference& ref, const TssCallerCell& caller)
{
    return caller.Sheet == ref.Sheet && ref.Range().Contains(caller.Col, caller.Row);
}

// A recalculation empties the store when it begins; what it keeps lasts
// while it runs.
bool TssKeptRanges::Recalculating(TssValueManager& manager) { return manager.Workbook()->IsEvaluatingList(); }

bool TssKeptRanges::ReadBySeveral(TssValueManager& manager, const TReference& ref)
{
    return manager.Workbook()->DependencyManager().HasSeveralDependents(ref);
}

void TssKeptRanges::Reach(const TReference& ref)
{
    m_watching = true;
    const TssRect r = ref.Range();
    for (auto& [sheet, bounds] : m_reach) {
        if (sheet != ref.Sheet) continue;
        // The union may cover cells that are in none of the ranges, so being inside it proves
        // nothing by itself.
        bounds = ssRect(std::min(bounds.GetLeft(), r.GetLeft()), std::min(bounds.GetTop(), r.GetTop()),
                        std::max(bounds.GetRight(), r.GetRight()), std::max(bounds.GetBottom(), r.GetBottom()));
        return;
    }
    m_reach.emplace_back(ref.Sheet, r);
}

void TssKeptRanges::RecomputeReach()
{
    // Reach can only widen a rectangle, so shrinking means starting over; `m_watching` stays false
    // when nothing is left.
    m_reach.clear();
    m_watching = false;
    for (const auto& item : m_entries) Reach(item.first);
    for (const TReading& reading : m_readings) Reach(reading.Ref);
}

void TssKeptRanges::Forget(const TssSheet* sheet, int col, int row)
{
    const bool reached = std::any_of(m_reach.begin(), m_reach.end(), [&](const auto& item) {
        return item.first == sheet && item.second.Contains(col, row);
    });
    if (!reached) return;
    const auto holds = [&](const TReference& ref) { return ref.Sheet == sheet && ref.Range().Contains(col, row); };
    for (TReading& reading : m_readings)
        if (holds(reading.Ref)) reading.Spoiled = true;
    if (std::erase_if(m_entries, [&](const auto& item) { return holds(item.first); }) > 0) RecomputeReach();
}

void TssKeptRanges::Clear()
{
    m_entries.clear();
    // Copies still being read began before the cells were set to change.
    for (TReading& reading : m_readings) reading.Spoiled = true;
    // Readings outlive the entries here, so their ranges must stay within reach.
    RecomputeReach();
}

#include "spreadsheet/model/geometry/ssPointList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

int TssPointList::CompareColRow(const TssPoint& a, const TssPoint& b)
{
    if (a.GetCol() != b.GetCol())
        return a.GetCol() < b.GetCol() ? -1 : 1;
    if (a.GetRow() != b.GetRow())
        return a.GetRow() < b.GetRow() ? -1 : 1;
    return 0;
}

void TssPointList::SortColRow()
{
    // The order of CompareColRow, through one key per point (a column fits
    // in 12 bits, a row in 20): lists of answered lines hold hundreds of
    // thousands of points, which come in the stores' hash order. Long lists
    // are sorted by their keys' digits (three of 11 bits, the lowest first),
    // each pass a count and one move of every key, where comparisons of
    // keys in no order cost a mispredicted branch each. Points with the same
    // key are the same point: any sort gives the same list.
    const auto colRowKey = [](const TssPoint& p) { return (uint32_t(p.GetCol()) << 20) | uint32_t(p.GetRow()); };
    constexpr qsizetype kDigitSortFrom = 256;
    const qsizetype n = size();
    if (n < kDigitSortFrom) {
        std::sort(begin(), end(), [&](const TssPoint& a, const TssPoint& b) { return colRowKey(a) < colRowKey(b); });
        return;
    }
    TssPoint* points = data();
    std::vector<uint32_t> keys(static_cast<size_t>(n)), moved(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        keys[size_t(i)] = colRowKey(points[i]);
    constexpr int kDigitBits = 11;
    constexpr uint32_t kDigits = 1u << kDigitBits;
    for (int shift = 0; shift < 32; shift += kDigitBits) {
        std::array<qsizetype, kDigits> starts{};
        for (const uint32_t key : keys)
            ++starts[(key >> shift) & (kDigits - 1)];
        // A digit all keys share moves none of them.
        if (starts[(keys[0] >> shift) & (kDigits - 1)] == n)
            continue;
        qsizetype at = 0;
        for (qsizetype& start : starts)
            at += std::exchange(start, at);
        for (const uint32_t key : keys)
            moved[size_t(starts[(key >> shift) & (kDigits - 1)]++)] = key;
        keys.swap(moved);
    }
    for (qsizetype i = 0; i < n; ++i) {
        const uint32_t key = keys[size_t(i)];
        points[i].Value = (key >> 20) | ((key & 0xFFFFFu) << 12);
    }
}

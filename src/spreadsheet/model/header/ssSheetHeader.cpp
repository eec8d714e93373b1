/*
 * Holds the sizes, flags and outline levels of a sheet's rows or columns, one packed word per
 * item, indexed from 0. Only a leading part is stored in m_items; an index past it reads as
 * m_defaultItem, and writing there first grows the stored part. Distances and positions are
 * answered by walking the items or from running totals, which are built on demand and dropped by
 * Changed. Code that alters a size, a hiding flag or the number of items must therefore call
 * Changed, as SetItem does for the single-item setters.
 */
#include "spreadsheet/model/header/ssSheetHeader.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/geometry/ssRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ssHeaderItem;

namespace {

const QString kModule = QStringLiteral("Spreadsheet/UssSheetHeader");

uint32_t WithSize(uint32_t item, uint16_t size) { return (item & ~SizeMask) | size; }

} // namespace

TssSheetHeader::TssSheetHeader(TssSheet* sheet, bool rows, uint16_t defaultSize)
    : m_sheet(sheet), m_rows(rows), m_defaultItem(DefaultSize | defaultSize)
{
    HX_ASSERT(sheet != nullptr, kModule, __LINE__);
    HX_ASSERT(defaultSize != 0, kModule, __LINE__);
}

// Copies items, default and outline maximum, but not the sheet or the row/column role. With null
// or itself as the source the contents stay as they are.
void TssSheetHeader::Assign(const TssSheetHeader* other)
{
    Changed();
    if (!other || other == this)
        return;
    m_items = other->m_items;
    m_defaultItem = other->m_defaultItem;
    m_maxOutlineLevel = other->m_maxOutlineLevel;
    // The source may hold more items than this header's direction allows.
    if (int(m_items.size()) > GetMaxIndex())
        m_items.resize(size_t(GetMaxIndex()));
}

// The copy belongs to the same sheet, and the caller owns it.
TssSheetHeader* TssSheetHeader::Clone() const
{
    auto* copy = new TssSheetHeader(m_sheet, m_rows, GetDefaultSize());
    copy->Assign(this);
    return copy;
}

void TssSheetHeader::Clear()
{
    Changed();
    m_items.clear();
    m_items.shrink_to_fit();
    m_maxOutlineLevel = 0;
}

int TssSheetHeader::Zoom() const { return m_sheet->GetZoom(); }

uint32_t TssSheetHeader::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return m_defaultItem;
    return m_items[size_t(index)];
}

// A hidden item measures 0 but keeps its size in the word, so showing it again restores that size.
int TssSheetHeader::GetSize(int index) const
{
    const uint32_t item = GetItem(index);
    return (item & AnyHidden) ? 0 : int(item & SizeMask);
}

int TssSheetHeader::GetScaledSize(int index) const { return CombineZoom(GetSize(index), Zoom()); }

bool TssSheetHeader::IsVisible(int index) const
{
    const uint32_t item = GetItem(index);
    return !(item & AnyHidden) && (item & SizeMask) != 0;
}

bool TssSheetHeader::IsAutoSizable(int index) const
{
    const uint32_t item = GetItem(index);
    return !(item & ManualSize) && (item & SizeMask) != 0;
}

bool TssSheetHeader::IsDefault(int index) const
{
    const uint32_t item = GetItem(index);
    return (item & FlagMask) == DefaultSize && (item >> LevelShift) == 0;
}

bool TssSheetHeader::ItemsEqual(uint32_t a, uint32_t b)
{
    // Bits 22 and 23 are always 0, so the whole words compare.
    return a == b;
}

void TssSheetHeader::SetItem(int index, uint32_t item)
{
    Changed();
    if (index < 0 || index >= GetMaxIndex())
        throw EArgumentOutOfRangeException(Format("TssSheetHeader.SetItem: index %d out of bounds", index));
    // The gap takes the default item: with 3 items stored, writing index 5 makes 6 and fills 3 and
    // 4 with defaults.
    if (index >= GetCount())
        m_items.resize(size_t(index) + 1, m_defaultItem);
    m_items[size_t(index)] = item;
}

void TssSheetHeader::SetSize(int index, uint16_t size)
{
    const uint32_t item = GetItem(index);
    if ((item & SizeMask) == size)
        return;
    // Dropping DefaultSize detaches the item from later SetDefaultSize calls. Setting the size it
    // already has returns above and leaves the flag alone.
    SetItem(index, WithSize(item, size) & ~DefaultSize);
}

void TssSheetHeader::SetScaledSize(int index, int scaledSize)
{
    // Undoes the zoom: 30 at 150 percent is stored as 20. The clamp keeps the result within the 16
    // bits of a size.
    const long size = std::lround(double(scaledSize) * 100.0 / Zoom());
    SetSize(index, uint16_t(std::clamp<long>(size, 0, 0xFFFF)));
}

void TssSheetHeader::SetFlag(int index, uint32_t flag, bool on)
{
    const uint32_t item = GetItem(index);
    if (bool(item & flag) == on)
        return;
    SetItem(index, on ? (item | flag) : (item & ~flag));
}

void TssSheetHeader::SetVisible(int index, bool visible) { SetFlag(index, Hidden, !visible); }
void TssSheetHeader::SetAutoSized(int index, bool automatic) { SetFlag(index, ManualSize, !automatic); }
void TssSheetHeader::SetCollapsed(int index, bool collapsed) { SetFlag(index, Collapsed, collapsed); }
void TssSheetHeader::SetConditionHidden(int index, bool hidden) { SetFlag(index, ConditionHidden, hidden); }
void TssSheetHeader::SetFilteredOut(int index, bool filtered) { SetFlag(index, FilteredOut, filtered); }

void TssSheetHeader::SetOutlineLevel(int index, uint8_t level)
{
    const uint32_t item = GetItem(index);
    SetItem(index, (item & 0x00FFFFFFu) | (uint32_t(level) << LevelShift));
}

void TssSheetHeader::SetDefaultSize(uint16_t size)
{
    Changed();
    if (size == 0 || size == GetDefaultSize())
        return;
    // Items still marked DefaultSize follow the new default; those given a size of their own keep
    // it.
    for (uint32_t& item : m_items)
        if (item & DefaultSize)
            item = WithSize(item, size);
    m_defaultItem = WithSize(m_defaultItem, size);
}

void TssSheetHeader::ClearConditionHidden()
{
    Changed();
    for (uint32_t& item : m_items)
        item &= ~ConditionHidden;
}

// Keeps Collapsed only on an item whose level is lower than that of the item before it: with
// levels 1, 1, 0 only the third may keep it. The first item always loses it. Returns the level of
// the last stored item, or -1 when none is stored. No size changes, so the running totals stay
// valid.
int TssSheetHeader::NormalizeCollapsedFlags()
{
    int previous = -1;
    for (uint32_t& item : m_items) {
        const int level = int(item >> LevelShift);
        if (level >= previous)
            item &= ~Collapsed;
        previous = level;
    }
    return previous;
}

int TssSheetHeader::FirstVisibleIndex() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (IsVisible(i))
            return i;
    return GetCount();
}

// Emptying the totals is enough to invalidate them: valid ones have one entry more than there are
// items, so never none.
void TssSheetHeader::Changed()
{
    for (TRunningSizes& running : m_running) {
        running.upTo.clear();
        running.upTo.shrink_to_fit();
    }
}

const std::vector<int64_t>& TssSheetHeader::RunningSizes(bool scaled) const
{
    TRunningSizes& running = m_running[scaled ? 1 : 0];
    const int zoom = scaled ? Zoom() : 100;
    // The zoom belongs to the sheet and can change without a call to Changed, so the scaled totals
    // remember the zoom they were made for.
    if (running.zoom == zoom && running.upTo.size() == m_items.size() + 1)
        return running.upTo;
    running.zoom = zoom;
    running.upTo.assign(m_items.size() + 1, 0);
    // Entry n is the total of the first n items. Scaled totals add up the items' own scaled sizes
    // rather than scaling the sum.
    for (size_t i = 0; i < m_items.size(); ++i)
        running.upTo[i + 1] = running.upTo[i] + (scaled ? GetScaledSize(int(i)) : GetSize(int(i)));
    return running.upTo;
}

// Adds the sizes from the lower index up to, but not including, the higher one; the result is
// negative when from is above to. With 3 stored items of 20 and a default of 15, going from 1 to 5
// gives 20 + 20 + 2 x 15 = 70.
int TssSheetHeader::ExtentBetween(int from, int to, bool scaled) const
{
    if (from == to)
        return 0;
    // A short walk is cheaper than the running totals it would make.
    constexpr int kShortWalk = 256;
    const int sign = from < to ? 1 : -1;
    const int lo = std::max(std::min(from, to), 0);
    const int hi = std::min(std::max(from, to), GetMaxIndex());
    const auto size = [&](int i) { return scaled ? GetScaledSize(i) : GetSize(i); };
    const int count = GetCount();
    const int storedHi = std::min(hi, count);
    int64_t sum = 0;
    if (storedHi - lo > kShortWalk) {
        const std::vector<int64_t>& upTo = RunningSizes(scaled);
        sum = upTo[size_t(storedHi)] - upTo[size_t(lo)];
    } else {
        for (int i = lo; i < storedHi; ++i)
            sum += size(i);
    }
    // Every item past the stored part is the default one.
    const int tailLo = std::max(lo, count);
    // Index count is the first one past the stored part, so its size is the default's.
    if (hi > tailLo)
        sum += int64_t(hi - tailLo) * size(count);
    return sign * int(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
}

int TssSheetHeader::GetExtentBetween(int from, int to) const { return ExtentBetween(from, to, false); }

int TssSheetHeader::GetScaledExtentBetween(int from, int to) const { return ExtentBetween(from, to, true); }

// Finds how many leading items it takes for their total to reach extent. Three stored items of 20
// give totals 0, 20, 40, 60, so an extent of 50 answers 3.
int TssSheetHeader::FirstIndexReaching(int extent) const
{
    if (extent <= 0)
        return 0;
    const std::vector<int64_t>& upTo = RunningSizes(false);
    const auto found = std::lower_bound(upTo.begin(), upTo.end(), int64_t(extent));
    if (found != upTo.end())
        return int(found - upTo.begin());
    const int count = GetCount();
    const int64_t step = GetSize(count);
    // Default items that measure 0 never reach the extent, and would be divided by below.
    if (step <= 0)
        return GetMaxIndex();
    // Rounds up: with 60 stored and a default of 15, an extent of 100 needs (40 + 14) / 15 = 3
    // more items.
    const int64_t more = (int64_t(extent) - upTo.back() + step - 1) / step;
    return int(std::min<int64_t>(count + more, GetMaxIndex()));
}

// Returns a signed number of steps from start, not an index. The start item itself is measured
// first, in both directions.
template <typename FSize>
int TssSheetHeader::OffsetWalk(int start, int distance, bool forward, FSize&& size) const
{
    const int step = forward ? 1 : -1;
    const int last = GetMaxIndex() - 1;
    int k = 0;
    int sum = 0;
    while (start + k >= 0 && start + k < last && sum < distance) {
        sum += size(start + k);
        // Stops on the item that contains the distance: with items of 20 and a distance of 50, the
        // third one overshoots and k stays 2.
        if (sum > distance)
            break;
        k += step;
    }
    if (forward) {
        // The walk can end exactly at a hidden item's edge; this moves on to a visible one, or to
        // the last index.
        while (start + k < last && !IsVisible(start + k))
            ++k;
    } else {
        while (k >= 0 && start + k > 0 && !IsVisible(start + k))
            --k;
    }
    return k;
}

int TssSheetHeader::IndexFromOffset(int start, int distance, bool forward) const
{
    return OffsetWalk(start, distance, forward, [this](int i) { return GetSize(i); });
}

int TssSheetHeader::IndexFromScaledOffset(int start, int distance, bool forward) const
{
    return OffsetWalk(start, distance, forward, [this](int i) { return GetScaledSize(i); });
}

int TssSheetHeader::SnapToVisibleIndex(int index, bool forward) const
{
    const int maxIndex = GetMaxIndex();
    int i = std::clamp(index, 0, maxIndex);
    if (forward) {
        while (i < maxIndex && !Usable(i))
            ++i;
        // GetMaxIndex(), one past the last item, when nothing usable was found before it.
        return i;
    }
    while (i > 0 && !Usable(i))
        --i;
    // Nothing usable lies at or before the index, so the search turns round and goes forward.
    while (i < maxIndex && !Usable(i))
        ++i;
    return i;
}

int TssSheetHeader::NextVisibleIndex(int index, bool forward) const
{
    if (forward)
        return SnapToVisibleIndex(std::max(index + 1, 0), true);
    // Going back can return the index it came from: if 0 and 1 are unusable, going back from a
    // usable 2 gives 2.
    return SnapToVisibleIndex(std::max(index - 1, 0), false);
}

void TssSheetHeader::BlockSpan(const TssRect& block, int& first, int& size) const
{
    // Blocks count from 1 and items from 0: rows 3 to 5 give first 2 and size 3.
    first = (m_rows ? block.GetTop() : block.GetLeft()) - 1;
    size = m_rows ? block.RowCount() : block.ColCount();
}

void TssSheetHeader::InsertRepeatedItems(const TssRect& block, int times)
{
    Changed();
    int first = 0;
    int size = 0;
    BlockSpan(block, first, size);
    // A block that starts past the stored part consists of default items, like all that follow it,
    // so copies would change nothing.
    if (times <= 0 || size <= 0 || first < 0 || m_items.empty() || first >= GetCount())
        return;
    // The stored part never grows past the sheet.
    const int64_t room = int64_t(GetMaxIndex()) - GetCount();
    // Only whole copies go in: with room for 10 and a block of 4, 5 times becomes 2.
    if (int64_t(times) * size > room)
        times = int(room / size);
    if (times <= 0)
        return;
    std::vector<uint32_t> copies;
    copies.reserve(size_t(times) * size_t(size));
    // Copies keep the sizes and other flags of the block but not its ConditionHidden state.
    for (int t = 0; t < times; ++t)
        for (int j = 0; j < size; ++j)
            copies.push_back(GetItem(first + j) & ~ConditionHidden);
    const size_t at = std::min(size_t(first + size), m_items.size());
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), copies.begin(), copies.end());
}

// Grows the stored part by times x size items, up to the sheet's limit, then repeats the block's
// items from its end to the new end, overwriting what was stored there.
void TssSheetHeader::FillRepeatedItems(const TssRect& block, int times)
{
    Changed();
    int first = 0;
    int size = 0;
    BlockSpan(block, first, size);
    if (times <= 0 || size <= 0 || first < 0)
        return;
    std::vector<uint32_t> pattern;
    for (int j = 0; j < size; ++j)
        pattern.push_back(GetItem(first + j));
    const int64_t newCount = std::min<int64_t>(int64_t(GetCount()) + int64_t(times) * size, GetMaxIndex());
    m_items.resize(size_t(newCount), m_defaultItem);
    // For first 2 and size 3, item 9 takes pattern[(9 - 2 - 3) % 3], which is entry 1.
    for (int64_t i = int64_t(first) + size; i < newCount; ++i)
        m_items[size_t(i)] = pattern[size_t((i - first - size) % size)];
}

void TssSheetHeader::DeleteItems(const TssRect& block)
{
    Changed();
    int first = 0;
    int size = 0;
    BlockSpan(block, first, size);
    if (m_items.empty() || size <= 0 || first < 0 || first >= GetCount())
        return;
    // Only the stored part needs erasing; the items after it move down, and indexes past the new
    // end read as the default.
    const int end = std::min(first + size, GetCount());
    m_items.erase(m_items.begin() + first, m_items.begin() + end);
}

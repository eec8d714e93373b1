#pragma once
// The row or column header of a sheet: one 32-bit word per row or column
// (size, flags, outline level). Only the first part of the rows or columns is
// stored; every later one takes the header's default word. Indexes are
// 0-based; sizes are unscaled pixels at zoom 100.

#include <cstdint>
#include <vector>

class TssSheet;
struct TssRect;

// Bits of an item word.
namespace ssHeaderItem {
constexpr uint32_t SizeMask = 0x0000FFFFu;
constexpr uint32_t Hidden = 1u << 16;
constexpr uint32_t DefaultSize = 1u << 17;
constexpr uint32_t ManualSize = 1u << 18;
constexpr uint32_t Collapsed = 1u << 19;
constexpr uint32_t ConditionHidden = 1u << 20;
constexpr uint32_t FilteredOut = 1u << 21;
constexpr uint32_t FlagMask = 0x00FF0000u;
constexpr uint32_t AnyHidden = Hidden | ConditionHidden | FilteredOut;
constexpr int LevelShift = 24;
} // namespace ssHeaderItem

class TssSheetHeader {
public:
    static constexpr int MaxRowIndex = 1048576;
    static constexpr int MaxColIndex = 4096;

    // A null sheet or a default size of 0 is a broken precondition.
    TssSheetHeader(TssSheet* sheet, bool rows, uint16_t defaultSize);
    TssSheetHeader(const TssSheetHeader&) = delete;
    TssSheetHeader& operator=(const TssSheetHeader&) = delete;

    // Items, count, default item and maximum outline level; not the maximum index.
    void Assign(const TssSheetHeader* other);
    TssSheetHeader* Clone() const;
    void Clear();

    TssSheet* Sheet() const { return m_sheet; }
    bool IsRows() const { return m_rows; }
    int GetCount() const { return int(m_items.size()); }
    int GetMaxIndex() const { return m_rows ? MaxRowIndex : MaxColIndex; }
    uint8_t GetMaxOutlineLevel() const { return m_maxOutlineLevel; }
    void SetMaxOutlineLevel(uint8_t level) { m_maxOutlineLevel = level; }

    uint32_t GetItem(int index) const;
    uint32_t GetDefaultItem() const { return m_defaultItem; }
    uint16_t GetDefaultSize() const { return uint16_t(m_defaultItem & ssHeaderItem::SizeMask); }
    int GetSize(int index) const;
    int GetScaledSize(int index) const;
    bool IsVisible(int index) const;
    bool IsAutoSizable(int index) const;
    bool IsCollapsed(int index) const { return GetItem(index) & ssHeaderItem::Collapsed; }
    bool IsHiddenByCondition(int index) const { return GetItem(index) & ssHeaderItem::ConditionHidden; }
    bool IsFilteredOut(int index) const { return GetItem(index) & ssHeaderItem::FilteredOut; }
    uint8_t GetOutlineLevel(int index) const { return uint8_t(GetItem(index) >> ssHeaderItem::LevelShift); }
    // The flag byte is exactly the default-size flag and the level is 0.
    bool IsDefault(int index) const;
    static bool ItemsEqual(uint32_t a, uint32_t b);

    // Stores the word, growing the stored part with default items. An index
    // outside 0 .. maximum index - 1 raises EArgumentOutOfRangeException.
    void SetItem(int index, uint32_t item);
    void SetSize(int index, uint16_t size);
    void SetScaledSize(int index, int scaledSize);
    void SetVisible(int index, bool visible);
    void SetAutoSized(int index, bool automatic);
    void SetCollapsed(int index, bool collapsed);
    void SetConditionHidden(int index, bool hidden);
    void SetFilteredOut(int index, bool filtered);
    void SetOutlineLevel(int index, uint8_t level);

    // Ignored for 0 or the current default; items that follow the default follow it.
    void SetDefaultSize(uint16_t size);
    void ClearConditionHidden();
    // Returns the last item's level, -1 without stored items.
    int NormalizeCollapsedFlags();
    // The first stored visible index, or the count.
    int FirstVisibleIndex() const;

    int GetExtentBetween(int from, int to) const;
    int GetScaledExtentBetween(int from, int to) const;
    // The first index whose unscaled extent from 0 reaches `extent` pixels, or the maximum index.
    int FirstIndexReaching(int extent) const;
    // The offset k (from `start`) at which `distance` pixels end, snapped to a visible item.
    int IndexFromOffset(int start, int distance, bool forward) const;
    int IndexFromScaledOffset(int start, int distance, bool forward) const;
    int NextVisibleIndex(int index, bool forward) const;
    int SnapToVisibleIndex(int index, bool forward) const;

    // Repeated row patterns: only the block's first row (column) and height (width) count.
    void InsertRepeatedItems(const TssRect& block, int times);
    void FillRepeatedItems(const TssRect& block, int times);
    void DeleteItems(const TssRect& block);

private:
    int Zoom() const;
    void SetFlag(int index, uint32_t flag, bool on);
    void BlockSpan(const TssRect& block, int& first, int& size) const;
    int ExtentBetween(int from, int to, bool scaled) const;
    const std::vector<int64_t>& RunningSizes(bool scaled) const;
    void Changed();
    template <typename FSize>
    int OffsetWalk(int start, int distance, bool forward, FSize&& size) const;
    bool Usable(int index) const { return IsVisible(index) && GetScaledSize(index) != 0; }

    TssSheet* m_sheet;
    bool m_rows;
    uint32_t m_defaultItem;
    uint8_t m_maxOutlineLevel = 0;
    std::vector<uint32_t> m_items;
    // Running totals of the stored sizes (element i: the sizes before item i), unscaled and at
    // the zoom they were made for; made by the first long walk over the stored part and dropped
    // by any change of the items, so that a position far down costs the stored items, not its index.
    struct TRunningSizes {
        int zoom = 0;
        std::vector<int64_t> upTo;
    };
    mutable TRunningSizes m_running[2];
};

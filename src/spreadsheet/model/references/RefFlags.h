#pragma once
// The four absolute ("$") flags of a reference, always in this order:
// first-corner column, first-corner row, second-corner column, second-corner
// row; 1 absolute, 0 relative. As one 32-bit word the first-corner column
// flag is the lowest byte.

#include <cstdint>

struct TssRefFlags {
    uint8_t Col1 = 0;
    uint8_t Row1 = 0;
    uint8_t Col2 = 0;
    uint8_t Row2 = 0;

    uint32_t ToWord() const
    {
        return uint32_t(Col1) | (uint32_t(Row1) << 8) | (uint32_t(Col2) << 16) | (uint32_t(Row2) << 24);
    }
    static TssRefFlags FromWord(uint32_t w)
    {
        return TssRefFlags{uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
    }
    bool operator==(const TssRefFlags&) const = default;
};

constexpr TssRefFlags RelativeRefFlags{0, 0, 0, 0};
constexpr TssRefFlags AbsoluteRefFlags{1, 1, 1, 1};

#pragma once
// The key of the dependency index and of the pending-recalculation set: a
// range and the sheet it lies on. Without a sheet it is the volatile
// reference, under which formulas that recalculate on every change are kept.

#include "spreadsheet/model/geometry/ssRect.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class TssSheet;

struct TReference {
    TssPoint TopLeft;
    TssPoint BottomRight;
    TssSheet* Sheet = nullptr;   // not owned

    void Init(TssSheet* sheet, const TssRect& range)
    {
        TopLeft = range.TopLeft;
        BottomRight = range.BottomRight;
        Sheet = sheet;
    }
    void InitCell(TssSheet* sheet, const TssPoint& p)
    {
        TopLeft = p;
        BottomRight = p;
        Sheet = sheet;
    }
    void Clear();
    bool IsVolatile() const { return Sheet == nullptr; }
    bool IsCell() const { return Sheet && TopLeft == BottomRight; }
    bool IsRange() const { return Sheet && TopLeft != BottomRight; }
    TssRect Range() const { return TssRect{TopLeft, BottomRight}; }
    // The three fields exactly, the sheet by identity.
    bool Equals(const TReference& other) const { return *this == other; }
    uint32_t Hash() const;
    static uint32_t HashCell(const TssSheet* sheet, const TssPoint& p);
    static uint32_t HashRange(const TssSheet* sheet, const TssRect& range);
    // "VolatileRef", else the sheet-qualified cell or range text without "$".
    QString ToString() const;
    // The range, with whole columns cut at the sheet's last data row and
    // whole rows at its last data column.
    TssRect GetClippedRect() const
    {
        const TssRect r = Range();
        if (!Sheet || (!r.IsWholeColumns() && !r.IsWholeRows()))
            return r;
        return ClipWholeLines(r);
    }
    // GetClippedRect's answer for a range of whole columns or rows.
    TssRect ClipWholeLines(TssRect r) const;

    bool operator==(const TReference&) const = default;

    // A value holding a reference (every range a formula pushes) makes one
    // and frees it again within each evaluation: freed blocks are kept for
    // reuse on the thread that freed them.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
};

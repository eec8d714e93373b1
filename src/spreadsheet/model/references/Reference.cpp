#include "spreadsheet/model/references/Reference.h"

#include "common/containers/Hashing.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"

namespace {

uint32_t SheetIdentityHash(const TssSheet* sheet)
{
    return HashInt32(uint32_t(reinterpret_cast<uintptr_t>(sheet) >> 3));
}

} // namespace

void TReference::Init(TssSheet* sheet, const TssRect& range)
{
    TopLeft = range.TopLeft;
    BottomRight = range.BottomRight;
    Sheet = sheet;
}

void TReference::InitCell(TssSheet* sheet, const TssPoint& p)
{
    TopLeft = p;
    BottomRight = p;
    Sheet = sheet;
}

void TReference::Clear() { *this = TReference(); }

uint32_t TReference::HashCell(const TssSheet* sheet, const TssPoint& p)
{
    return (p.Hash() + SheetIdentityHash(sheet)) * 17u + 3u;
}

uint32_t TReference::HashRange(const TssSheet* sheet, const TssRect& range)
{
    return (range.Hash() + SheetIdentityHash(sheet)) * 17u + 3u;
}

uint32_t TReference::Hash() const
{
    if (IsVolatile())
        return 0;
    if (IsCell())
        return HashCell(Sheet, TopLeft);
    return HashRange(Sheet, Range());
}

QString TReference::ToString() const
{
    if (IsVolatile())
        return QStringLiteral("VolatileRef");
    const QString name = Sheet->Name();
    if (IsCell())
        return SheetPointRefToStr(name, TopLeft, false, false);
    return SheetRangeRefToStr(name, Range(), RelativeRefFlags);
}

TssRect TReference::GetClippedRect() const
{
    TssRect r = Range();
    if (!Sheet || (!r.IsWholeColumns() && !r.IsWholeRows()))
        return r;
    // On a sheet without data the clipped range has no row (or no column).
    if (r.IsWholeColumns())
        r.BottomRight.SetRow(Sheet->GetLastDataRow());
    if (r.IsWholeRows())
        r.BottomRight.SetCol(Sheet->GetLastDataCol());
    return r;
}

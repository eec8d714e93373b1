#include "spreadsheet/model/references/Reference.h"

#include "common/containers/Hashing.h"
#include "common/containers/ThreadSpares.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"

// Freed blocks are kept for reuse, except under AddressSanitizer, which
// must see every block go back to the heap to catch a use after free.
#if defined(__SANITIZE_ADDRESS__)
#define HX_SPARE_REFERENCES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_SPARE_REFERENCES 0
#endif
#endif
#ifndef HX_SPARE_REFERENCES
#define HX_SPARE_REFERENCES 1
#endif

namespace {

uint32_t SheetIdentityHash(const TssSheet* sheet)
{
    return HashInt32(uint32_t(reinterpret_cast<uintptr_t>(sheet) >> 3));
}

// The memory of a freed reference, kept by its thread for the next one: the
// few values alive at once in an evaluation need no more than a few dozen.
struct TReferenceBlock {
    alignas(TReference) unsigned char bytes[sizeof(TReference)];
};
static_assert(alignof(TReference) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
using TSpareReferences = TThreadSpares<TReferenceBlock, 64>;

} // namespace

void* TReference::operator new(size_t size)
{
#if HX_SPARE_REFERENCES
    if (size == sizeof(TReference))
        if (void* p = TSpareReferences::TakeKept())
            return p;
#endif
    return ::operator new(size);
}

void TReference::operator delete(void* p, [[maybe_unused]] size_t size) noexcept
{
    if (!p)
        return;
#if HX_SPARE_REFERENCES
    if (size == sizeof(TReference) && TSpareReferences::Keep(static_cast<TReferenceBlock*>(p)))
        return;
#endif
    ::operator delete(p);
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

TssRect TReference::ClipWholeLines(TssRect r) const
{
    // On a sheet without data the clipped range has no row (or no column).
    if (r.IsWholeColumns())
        r.BottomRight.SetRow(Sheet->GetLastDataRow());
    if (r.IsWholeRows())
        r.BottomRight.SetCol(Sheet->GetLastDataCol());
    return r;
}

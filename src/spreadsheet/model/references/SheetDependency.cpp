/*
 * Adjusts references held as a sheet name, a rectangle and "$" flags, either when rows are
 * inserted or deleted or when a reference is offset. An empty sheet name is taken as the sheet in
 * question. A result that falls off the grid, or whose rows are all deleted, is cleared rather
 * than cut to fit.
 */
#include "spreadsheet/model/references/SheetDependency.h"

#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/comparison/TextComparison.h"

namespace {

bool NamesOtherSheet(const QString& sheetName, const TSheetDependency& dep)
{
    return !dep.SheetName.isEmpty() && !SameNameText(dep.SheetName, sheetName);
}

bool WithinColumns(const TssRect& area, int left, int right) { return left >= area.GetLeft() && right <= area.GetRight(); }

} // namespace

// One cell whose corners differ in flags, such as A1:$A$1, counts as a range, because an offset
// can pull its corners apart.
bool TSheetDependency::IsCellReference() const
{
    return IsSingleCell() && Flags.Col1 == Flags.Col2 && Flags.Row1 == Flags.Row2;
}

bool TSheetDependency::Equals(const TSheetDependency& other) const
{
    // Two invalid dependencies are equal whatever they hold; an invalid one never equals a valid
    // one.
    if (!IsValid() || !other.IsValid())
        return !IsValid() && !other.IsValid();
    return Range == other.Range && Flags == other.Flags && SameNameText(SheetName, other.SheetName);
}

void TSheetDependency::InitCell(const QString& sheetName, const TssPoint& p, bool colAbsolute, bool rowAbsolute)
{
    SheetName = sheetName;
    Range = TssRect{p, p};
    Flags = TssRefFlags{uint8_t(colAbsolute), uint8_t(rowAbsolute), uint8_t(colAbsolute), uint8_t(rowAbsolute)};
}

void TSheetDependency::InitRange(const QString& sheetName, const TssRect& range, const TssRefFlags& flags)
{
    SheetName = sheetName;
    Range = range;
    Flags = flags;
}

void TSheetDependency::Clear()
{
    SheetName.clear();
    Range.Clear();
    Flags = RelativeRefFlags;
}

bool DependencyAffectedByRowShift(const QString& sheetName, const TssRect& area, const TSheetDependency& dep)
{
    if (!dep.IsValid() || NamesOtherSheet(sheetName, dep))
        return false;
    const TssRect& r = dep.Range;
    if (dep.IsCellReference())
        return r.GetTop() >= area.GetTop() && WithinColumns(area, r.GetLeft(), r.GetLeft());
    // A range that sticks out of the band's columns stays put, as only part of it would move.
    if (r.IsWholeColumns() || !WithinColumns(area, r.GetLeft(), r.GetRight()))
        return false;
    // A range that starts above the band but reaches into it is affected too, since its bottom row
    // moves.
    return r.GetTop() >= area.GetTop() || r.GetBottom() >= area.GetTop();
}

// False means that no reference is left; true covers both a moved dependency and one the shift
// does not touch, which keeps its flags.
bool ShiftDependencyRows(const QString& sheetName, const TssRect& area, int delta, TSheetDependency& dep)
{
    if (!dep.IsValid())
        return false;
    if (NamesOtherSheet(sheetName, dep))
        return true;
    const TssRect& r = dep.Range;
    int top = r.GetTop();
    int bottom = r.GetBottom();
    // Deleted rows take what lay in them: a cell there is gone, a range keeps
    // the rows it has outside them; nothing moves onto the rows above.
    const int removedEnd = delta < 0 ? area.GetTop() - delta - 1 : area.GetTop() - 1;
    // With the band at row 5 and `delta` -3, `removedEnd` is 7 and rows 5..7 are deleted. For an
    // insertion it lies above the band, so no row counts as deleted.
    const auto deleted = [&](int row) { return row >= area.GetTop() && row <= removedEnd; };
    if (dep.IsCellReference()) {
        if (top < area.GetTop() || !WithinColumns(area, r.GetLeft(), r.GetLeft()))
            return true;
        if (deleted(top)) {
            dep.Clear();
            return false;
        }
        top += delta;
        bottom += delta;
    } else {
        if (r.IsWholeColumns() || !WithinColumns(area, r.GetLeft(), r.GetRight()) || bottom < area.GetTop())
            return true;
        // In that example rows 6..10 become 5..7 and rows 4..6 become 4..4. Inserting two rows at
        // 5 turns 3..6 into 3..8.
        if (deleted(top))
            top = area.GetTop();
        else if (top >= area.GetTop())
            top += delta;
        bottom = deleted(bottom) ? area.GetTop() - 1 : bottom + delta;
    }
    // A range wholly inside the deleted rows ends up inverted, 5..7 giving top 5 and bottom 4, and
    // is cleared here.
    if (top > bottom || !IsValidColRow(r.GetLeft(), top) || !IsValidColRow(r.GetRight(), bottom)) {
        dep.Clear();
        return false;
    }
    dep.Range = ssRect(r.GetLeft(), top, r.GetRight(), bottom);
    // Once shifted, all four flags are set, so a later OffsetSheetDependency leaves the reference
    // where it is.
    dep.Flags = AbsoluteRefFlags;
    return true;
}

TSheetDependency OffsetSheetDependency(const TSheetDependency& dep, const QString* sheetName, int dCol, int dRow)
{
    TSheetDependency result = dep;
    if ((dCol == 0 && dRow == 0) || !dep.IsValid())
        return result;
    // A null `sheetName` moves the dependency whatever sheet it names.
    if (sheetName && NamesOtherSheet(*sheetName, dep))
        return result;
    const TssRect& r = dep.Range;
    // Whole rows already span every column, so a sideways move would only push them off the grid;
    // whole columns likewise ignore `dRow`.
    const bool moveCols = dep.IsCellReference() || !r.IsWholeRows();
    const bool moveRows = dep.IsCellReference() || !r.IsWholeColumns();
    const int left = r.GetLeft() + (moveCols && !dep.Flags.Col1 ? dCol : 0);
    const int right = r.GetRight() + (moveCols && !dep.Flags.Col2 ? dCol : 0);
    const int top = r.GetTop() + (moveRows && !dep.Flags.Row1 ? dRow : 0);
    const int bottom = r.GetBottom() + (moveRows && !dep.Flags.Row2 ? dRow : 0);
    if (!IsValidColRow(left, top) || !IsValidColRow(right, bottom)) {
        result.Clear();
        return result;
    }
    result.Range = ssRect(left, top, right, bottom);
    // Corners with different flags can cross: A1:A$3 moved down 5 gives rows 6 and 3, put back in
    // order as A$3:A6. Both corners of a cell move alike and need no ordering.
    if (!dep.IsCellReference())
        NormalizeRefRect(result.Range, result.Flags);
    return result;
}

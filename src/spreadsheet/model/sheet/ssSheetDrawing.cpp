/*
 * Resets drawing anchors or moves them to a new From cell, keeping offsets and sizes.
 */
#include "spreadsheet/model/sheet/ssSheetDrawing.h"

void ClearDrawingAnchor(TssDrawingAnchor& anchor) { anchor = TssDrawingAnchor{}; }

void MoveDrawingAnchor(TssDrawingAnchor& anchor, const TssPoint& newFrom)
{
    // Built in a copy so that an exception below leaves `anchor` untouched.
    TssDrawingAnchor moved = anchor;
    moved.From = newFrom;
    if (anchor.Kind == TssAnchorKind::TwoCell && !anchor.To.IsNull()) {
        // From column 2 to 5 gives 3, so To column 4 becomes 7.
        const int dCol = newFrom.GetCol() - anchor.From.GetCol();
        const int dRow = newFrom.GetRow() - anchor.From.GetRow();
        moved.To = ssPoint(anchor.To.GetCol() + dCol, anchor.To.GetRow() + dRow);
    }
    anchor = moved;
}

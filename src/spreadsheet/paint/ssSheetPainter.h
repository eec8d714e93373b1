#pragma once
// Draws the active sheet of a workbook from a layout snapshot through a
// canvas wrapper: background, merged areas, headers, grid lines, fills and
// borders in their two passes, cell contents and in-cell controls,
// conditional-format bars and icons, corner marks, the selection frame, the
// resize line, drawings per frozen pane, the outline areas and the frozen
// lines. Every rectangle comes from the snapshot; it decides no geometry.

#include "spreadsheet/paint/ssViewInfoData.h"

class TssCanvasWrapper;
class TssSheet;
class TssWorkbook;
struct TssTextParameters;

class TssSheetPainter {
public:
    explicit TssSheetPainter(TssWorkbook& workbook);

    // Paints nothing for a snapshot without bricks or while the workbook's
    // listener has its events disabled.
    void Paint(TssCanvasWrapper& canvas, const TssViewInfoData& data, bool resizing = false,
               const TPoint& resizePoint = {}, bool resizingRows = false);

private:
    void PaintCells();
    void PaintUnion(const TssUnionInfoBrick& u);
    void PaintUnionMarks(const TssUnionInfoBrick& u);
    void PaintHeaders();
    void PaintGridLines();
    void PaintEdges(const TssInfoBrick& b, int pass);
    void PaintContent(const TssBrickContent& b, const TRect& cellRect, const TRect& buttonRect, int col, int row);
    void PaintCellMarks(const TssInfoBrick& b);
    void PaintResizeLine(const TPoint& point, bool rows);
    void PaintSelectionFrame();
    void PaintDrawings();
    void PaintOutline();
    void PaintOutlineBand(bool rows);
    void PaintGroupButton(const TRect& square, bool plus, const TRect& brick, bool rows);
    void PaintFrozenLines();
    TssTextParameters Params(const TssViewText& text) const;

    TssWorkbook& m_workbook;
    TssSheet* m_sheet = nullptr;
    TssViewInfoData m_data;
    TssCanvasWrapper* m_canvas = nullptr;
    bool m_overPicture = false;
};

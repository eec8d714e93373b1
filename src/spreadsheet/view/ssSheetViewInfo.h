#pragma once
// The layout of a sheet view: for the active sheet of its workbook it builds,
// in one pass, the snapshot the painter draws and the mouse handling tests
// (see ssViewInfoData.h). It owns the scroll position (the top-left scroll
// cell, kept in the sheet too), converts pixels to cells and back, and asks
// its control to repaint through the view host. Indices are 0-based: view
// cell (col, row) is model cell (col + 1, row + 1).

#include "spreadsheet/model/sheet/ssSheetDrawing.h"
#include "spreadsheet/view/ssSheetViewHost.h"
#include "spreadsheet/paint/ssViewInfoData.h"

#include <QString>

#include <cstdint>
#include <vector>

class TssWorkbook;
class TssSheet;
class TssSheetHeader;

class TssSheetViewInfo {
public:
    TssSheetViewInfo(TssWorkbook& workbook, IssSheetViewHost& host);
    TssSheetViewInfo(const TssSheetViewInfo&) = delete;
    TssSheetViewInfo& operator=(const TssSheetViewInfo&) = delete;

    // Rebuilds the snapshot; with `onlyWithWindow` nothing happens while the
    // control has no window.
    void Recalculate(bool onlyWithWindow = false);
    // While held, rebuilds do nothing: the control holds them while it
    // commits an in-place edit, whose cell writes must not rebuild the
    // layout under the editor.
    void HoldRebuilds(bool hold) { m_held = hold; }
    const TssViewInfoData& Data() const { return m_data; }
    TssWorkbook& Workbook() const { return m_workbook; }
    TssSheet* Sheet() const { return m_sheet; }

    // Client rectangle less the outline areas.
    TRect GetGridRect() const;
    int GetColHeaderHeight() const;
    int GetRowHeaderWidth() const;
    // The unit of outline bands and level buttons at the sheet's zoom.
    int OutlineUnit() const;

    // Scrolling. Setters clamp at 0, store the cell in the sheet too and rebuild.
    TPoint GetTopLeftCell() const { return m_topLeft; }
    int GetLeftCol() const { return m_topLeft.X; }
    int GetTopRow() const { return m_topLeft.Y; }
    void SetTopLeftCell(int col, int row);
    void SetLeftCol(int col) { SetTopLeftCell(col, m_topLeft.Y); }
    void SetTopRow(int row) { SetTopLeftCell(m_topLeft.X, row); }
    TPoint GetBottomRightCell() const { return GetLastVisibleFor(m_topLeft); }
    int GetRightCol() const { return GetBottomRightCell().X; }
    int GetBottomRow() const { return GetBottomRightCell().Y; }
    void ScrollToBottomRight(int col, int row);
    void SetRightCol(int col) { ScrollToBottomRight(col, GetBottomRow()); }
    void SetBottomRow(int row) { ScrollToBottomRight(GetRightCol(), row); }
    TPoint GetLastVisibleFor(const TPoint& topLeft) const;
    int GetRightColFor(int leftCol) const { return GetLastVisibleFor(TPoint{leftCol, m_topLeft.Y}).X; }
    int GetBottomRowFor(int topRow) const { return GetLastVisibleFor(TPoint{m_topLeft.X, topRow}).Y; }
    bool IsColVisible(int col) const;
    bool IsRowVisible(int row) const;
    // Scaled pixels of the columns (rows) from `from` up to `to` - 1, summed
    // in 64 bits: a million rows of 65,535 px do not fit 32.
    int64_t ScaledExtent(bool rows, int from, int to) const;

    // Queries.
    uint32_t HitTest(int x, int y, ISheetDrawingPtr& drawing, TssHitTestInfo& info) const;
    // Brick indices of a 0-based inclusive cell range; -1 for a side outside the bricks.
    TRect GetBrickRange(const TRect& range) const;
    bool FindCellRect(int col, int row, TRect& rect) const;
    // The laid-out lines joined by CR LF; true when they do not fit the cell.
    bool GetCellFullText(int col, int row, QString& text) const;
    bool DrawingHitTest(const ISheetDrawing& drawing, const TPoint& point, TPoint& local) const;
    // The drawing's rectangle in control pixels before any pane shift.
    TRect DrawingRect(const ISheetDrawing& drawing) const;

    // Invalidation and partial updates.
    void InvalidateRect(const TRect& rect);
    void InvalidateBrick(int c, int r);
    void ClearCellText(int col, int row);
    void InvalidateFromCol(int col);
    void InvalidateFromRow(int row);
    void UpdateSelection();
    void UpdateSelectionVisible();

private:
    struct TCellSource;
    bool CanRebuild() const;
    void CalcOutlineAreas();
    void CalcOutline(TssOutlineInfoData& data, int levels, bool rows);
    void CollectVisible(bool rows, std::vector<int>& list) const;
    void BuildHeaders();
    void BuildCells();
    void BuildCellBrick(int c, int r, const TCellSource& cell, bool leftHasText, bool rightHasText);
    void LayoutContent(TssBrickContent& brick, const TCellSource& cell, const TRect& rect, bool merged);
    void LayoutWidgets(TssBrickContent& brick, const TCellSource& cell, const TRect& rect, uint8_t horz, bool merged);
    int BuildUnionBrick(int c, int r, const TCellSource& cell);
    void SpillRow(int r);
    void HideInnerMergedEdges();
    void CalcLineRects();
    void AdjustEdgeJunctions();
    void CalcPanes();
    bool CellSelected(int col, int row) const;
    // A merged area lies within a selected range.
    bool AreaSelected(const TRect& range) const;
    int BrickColOf(int col) const;
    int BrickRowOf(int row) const;
    int MaxOutlineLevel(const TssSheetHeader& header) const;
    void InvalidateFrom(bool rows, int index);

    TssWorkbook& m_workbook;
    IssSheetViewHost& m_host;
    TssSheet* m_sheet = nullptr;
    TssViewInfoData m_data;
    TPoint m_topLeft;
    std::vector<int> m_visibleCols;
    std::vector<int> m_visibleRows;
    bool m_allLeftAligned = false;
    int m_smallFontLimit = 0;
    bool m_rebuilding = false;
    bool m_held = false;
};

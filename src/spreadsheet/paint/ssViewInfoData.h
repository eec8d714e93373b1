#pragma once
// The layout snapshot of a sheet view: one brick per visible header and
// cell, one per visible merged area, with the resolved edges, fill and laid
// out text of each, the panes of frozen rows and columns and the outline
// areas. The layout builds it; the painter copies it whole and draws it.
// Brick rectangles are control pixels; cell rectangles run from a cell's
// left (top) to the next one's, fill and line rectangles are inclusive.

#include "common/base/Rect.h"
#include "spreadsheet/paint/ssCellControls.h"
#include "spreadsheet/model/cells/ssMFCCellResult.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"
#include "spreadsheet/paint/ssViewText.h"

#include <array>
#include <cstdint>
#include <vector>

// What a cell shows besides (or instead of) its text.
enum TssCellKind : uint8_t {
    ckText = 0,
    ckDropDown = 1,
    ckSpin = 2,
    ckOptionList = 3,
    ckImages = 4,
    ckCheckBox = 5,
    ckHyperlink = 6,
    ckScrollBar = 7,
};

// Hit-test flags.
enum : uint32_t {
    htCell = 0x1,
    htRowHeader = 0x2,
    htColHeader = 0x4,
    htResizeZone = 0x8,
    htCorner = 0x10,
    htCellButton = 0x20,
    htOptionButton = 0x40,
    htImage = 0x80,
    htCheckBox = 0x100,
    htHyperlink = 0x200,
    htScrollBar = 0x400,
    htDrawing = 0x800,
    htOutline = 0x1000,
};

struct TssHitTestInfo {
    int Col = -1;
    int Row = -1;
    int Item = -1;
    TPoint Point;
    TRect CellRect;
};

// Precedence weight, line width and inset of each line style.
double EdgeWeight(uint8_t style);
int EdgeLineWidth(uint8_t style);
int EdgeInset(uint8_t style);
// `a` beats `b`: a real line over the grid or nothing, else a heavier line.
bool EdgeWins(const TssEdgeStyleRec& a, const TssEdgeStyleRec& b);
// 1 for the thin dashed styles, 2 for the heavy ones, 0 for grid lines and "none".
int EdgePass(uint8_t style);

struct TssOutlineInfoData {
    int LevelCount = 0; // levels + 1 buttons; 0 without outline
    TRect Area;
    TRect ButtonBox;
    std::vector<TRect> Buttons;
};

// What a brick shows of its cell, shared by cell and merged-area bricks.
struct TssBrickContent {
    TRect TextRect;
    uint8_t FillStyle = fsSolid;
    TssColor FillColor = ssAutoColor;
    TssColor PatternColor = ssAutoColor;
    TssViewText Text;
    bool Selected = false;
    bool HasComment = false;
    bool HostMark = false;
    bool ValidationMark = false;
    TssMFCCellResult Display;
    TRect IconRect;
    uint8_t Kind = ckText;
    TssButtonTextLayout Buttons;
    std::vector<TRect> Images;
    TssScrollBarLayout ScrollBar;
    bool ScrollVertical = false;
    bool FirstArrowPressed = false;
    bool SecondArrowPressed = false;
};

struct TssInfoBrick : TssBrickContent {
    int Col = -1;
    int Row = -1;
    TRect CellRect;
    // Inside the borders (inclusive); what the painter fills.
    TRect FillRect;
    std::array<TssEdgeStyleRec, 4> Edges{};
    std::array<TRect, 3> TopLines{};
    std::array<TRect, 3> LeftLines{};
    bool Merged = false;
    int UnionIndex = -1;
    bool HasText = false;
};

struct TssUnionInfoBrick : TssBrickContent {
    TRect Range; // 0-based inclusive columns and rows
    TRect AreaRect;
};

struct TssViewInfoData {
    TssOutlineInfoData ColOutline;
    TssOutlineInfoData RowOutline;
    TRect GridRect;
    TPoint TopLeft;
    int BrickCols = 0;
    int BrickRows = 0;
    std::vector<TRect> Selection;
    TRect SelectionFrame{-1, -1, -1, -1};
    TssColor HeaderColor = 0;
    TssColor HeaderTextColor = 0;
    std::vector<TssUnionInfoBrick> Unions;
    // [column][row]: [0][0] the corner, [0][r] row headers, [c][0] column headers.
    std::vector<std::vector<TssInfoBrick>> Bricks;
    // Bricks actually filled (the spare brick past the last visible one stays unused).
    int UsedCols = 0;
    int UsedRows = 0;
    bool HeadersVisible = true;
    int SplitX = 0;
    int SplitY = 0;
    // Pixel extent of the scrollable items hidden left of (above) the top-left cell.
    int64_t ScrolledWidth = 0;
    int64_t ScrolledHeight = 0;
    std::array<TRect, 4> Panes{}; // top-left, top-right, bottom-right, bottom-left
    uint8_t Frozen = 0;           // bit 0 columns, bit 1 rows
    bool SelectionFrameVisible = false;
    bool GridLinesVisible = true;
    int Zoom = 100;

    TssInfoBrick& Brick(int c, int r) { return Bricks[size_t(c)][size_t(r)]; }
    const TssInfoBrick& Brick(int c, int r) const { return Bricks[size_t(c)][size_t(r)]; }
};

class TssSheetHeader;

// The middle of level k's lane across an outline band of outline unit `unit`.
int OutlineLevelMiddle(const TssOutlineInfoData& outline, bool rows, int unit, int k);
// The +/- square of the outline group shown on header brick `i` (brick
// index, 1 on); false when that brick shows none. A group ends with a minus
// on the item after it, a collapsed group shows a plus there instead.
bool OutlineGroupButton(const TssViewInfoData& data, const TssSheetHeader& header, bool rows, int i, TRect& square,
                        bool& plus);

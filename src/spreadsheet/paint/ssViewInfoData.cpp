/*
 * Answers layout and drawing questions about cell edges and outline groups. Line styles index
 * parallel tables, with the byte clamped first, and the resulting weights settle which of two
 * edges wins. The outline functions turn levels into pixel lanes and centre a group's button on
 * its header brick. Nothing is kept between calls.
 */
#include "spreadsheet/paint/ssViewInfoData.h"

#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/header/ssSheetHeader.h"

#include <algorithm>

namespace {
constexpr double Weights[15] = {1, 1.5, 2.5, 1, 1, 3, 3, 1, 2, 1, 2, 1, 2, 2, 0};
constexpr int Widths[15] = {1, 1, 2, 1, 1, 3, 3, 1, 2, 1, 2, 1, 2, 2, 0};
constexpr int Insets[15] = {1, 1, 2, 1, 1, 2, 2, 1, 2, 1, 2, 1, 2, 2, 0};
constexpr uint8_t Passes[15] = {0, 1, 2, 1, 1, 2, 2, 1, 2, 1, 2, 1, 2, 2, 0};

// A style byte from a file may be anything: outside the table it draws nothing.
int Index(uint8_t style) { return style <= uint8_t(lsNone) ? int(style) : int(lsNone); }
} // namespace

double EdgeWeight(uint8_t style) { return Weights[Index(style)]; }
int EdgeLineWidth(uint8_t style) { return Widths[Index(style)]; }
int EdgeInset(uint8_t style) { return Insets[Index(style)]; }
int EdgePass(uint8_t style) { return Passes[Index(style)]; }

// Equal weights give false both ways, so false doesn't mean that `b` wins.
bool EdgeWins(const TssEdgeStyleRec& a, const TssEdgeStyleRec& b)
{
    auto real = [](uint8_t s) { return s != lsDefault && s != lsNone; };
    if (real(a.LineStyle) && !real(b.LineStyle))
        return true;
    return EdgeWeight(a.LineStyle) > EdgeWeight(b.LineStyle);
}

int OutlineLevelMiddle(const TssOutlineInfoData& outline, bool rows, int unit, int k)
{
    // With Left 0, unit 16 and k 1 the middle is 0 + 2 + 16 + 8 = 26.
    return (rows ? outline.Area.Left : outline.Area.Top) + 2 + k * unit + unit / 2;
}

bool OutlineGroupButton(const TssViewInfoData& data, const TssSheetHeader& header, bool rows, int i, TRect& square,
                        bool& plus)
{
    const TssOutlineInfoData& o = rows ? data.RowOutline : data.ColOutline;
    const int s = CombineZoom(16, data.Zoom);
    // An odd side has a middle pixel to centre on: 16 becomes 15. An `s` of 0 becomes -1 and is
    // refused below.
    const int odd = s % 2 == 0 ? s - 1 : s;
    if (o.LevelCount == 0 || odd <= 0)
        return false;
    const TssInfoBrick& b = rows ? data.Brick(0, i) : data.Brick(i, 0);
    const int index = rows ? b.Row : b.Col;
    const int level = header.GetOutlineLevel(index);
    const int prevLevel = index > 0 ? header.GetOutlineLevel(index - 1) : 0;
    plus = header.IsCollapsed(index);
    // A minus needs the previous item exactly one level deeper.
    if (!plus && prevLevel != level + 1)
        return false;
    // A plus takes its lane from the previous item, held at 0 when that item has no level.
    const int mid = OutlineLevelMiddle(o, rows, s, plus ? std::max(0, prevLevel - 1) : level);
    const TRect& r = b.CellRect;
    const int across = mid - odd / 2;
    const int along = (rows ? (r.Top + r.Bottom) : (r.Left + r.Right)) / 2 - odd / 2;
    square = rows ? TRect{across, along, across + odd, along + odd} : TRect{along, across, along + odd, across + odd};
    return true;
}

#pragma once
// What a cell looks like once its conditional formats are applied: the style
// record it is drawn with, its text colour, an icon, a data bar and whether
// its value is hidden. The layout, the painter and the printed cells read it.

#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <cstdint>

// Positions are percents of the bar area's width, measured from the side the
// bar starts on (the right when right to left).
struct TssMFCDataBarInfo {
    double AxisPosition = 0;
    double EndPosition = 0;
    TssColor BarColor = ssAutoColor;
    TssColor BorderColor = ssAutoColor;
    TssColor AxisColor = ssAutoColor;
    bool RightToLeft = false;
    bool Positive = true;
    bool Border = false;
    bool HasAxis = false;
    bool Gradient = true;
};

struct TssMFCCellResult {
    TssCellStyleRec* StyleRec = nullptr;
    TssColor TextColor = ssAutoColor;
    TssMFCDataBarInfo DataBar;
    bool HasDataBar = false;
    bool HasIcon = false;
    // The value is not drawn (a rule that shows only its icon or bar).
    bool HideValue = false;
    // A rule gave the font colour: it beats the number format's colour.
    bool HasFontColor = false;
    // Icon set and index within it; -1 for none. The size list is chosen by
    // the icon placement (0: 12, 1: 16, 2: 24 pixels).
    int IconSet = -1;
    int IconSizeList = 0;
    int IconIndex = -1;
};

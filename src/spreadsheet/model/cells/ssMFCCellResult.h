#pragma once
// What a cell looks like once its conditional formats are applied: the style
// record it is drawn with, its text colour, an icon, a data bar and whether
// its value is hidden. The layout, the painter and the printed cells read it.

#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <cstdint>

struct TssMFCCellResult {
    TssCellStyleRec* StyleRec = nullptr;
    TssColor TextColor = ssAutoColor;
    // Icon set and index within it; -1 for none.
    int IconSet = -1;
    int IconIndex = -1;
    // Data bar: its length as a fraction of the cell (0..1) and its colour.
    bool HasDataBar = false;
    double DataBarLength = 0;
    TssColor DataBarColor = ssAutoColor;
    bool ShowBarOnly = false;
    // The value is not drawn (a rule that shows only its icon or bar).
    bool HideValue = false;
};

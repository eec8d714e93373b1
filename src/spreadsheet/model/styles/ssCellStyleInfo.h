#pragma once
// A self-contained copy of a cell's look, used to carry styles while cells
// move: the interned record holds its font by pointer and may be released
// meanwhile.

#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QString>

#include <array>
#include <cstdint>

struct TssCellStyleInfoRec {
    QString FontName;
    TssColor FontColor = ssBlack;
    uint8_t FontStyle = 0;
    uint8_t Charset = ssDefaultCharset;
    uint8_t FontSize = 0; // points
    int16_t Rotation = 0;
    uint8_t HorzAlign = haGeneral;
    uint8_t VertAlign = vaCenter;
    uint8_t WrapText = 0;
    uint8_t Options = 0;
    uint8_t FillPattern = fsSolid;
    TssColor PatternColor = ssAutoColor;
    TssColor BackgroundColor = ssAutoColor;
    // eLeft, eTop, eRight, eBottom.
    std::array<TssEdgeStyleRec, 4> Edges{};
    uint8_t Indent = 0;
};

// The font fields come from the record's font entry (left as they are when
// the record has none).
void StyleRecToInfoRec(const TssCellStyleRec& rec, TssCellStyleInfoRec& info);

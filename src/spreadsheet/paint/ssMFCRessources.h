#pragma once
// The pictures of the twenty icon sets, drawn in code at 12, 16 and 24
// pixels at first use into a constant table, and the drawing of what an evaluated cell asks
// for: its icon, placed by the cell's alignment, and its data bar.

#include "common/base/Rect.h"
#include "spreadsheet/model/cells/ssMFCCellResult.h"

#include <QImage>

#include <array>
#include <vector>

class QPainter;

class TssMFCRessources {
public:
    // The numbering the pictures are known by: 6100 for the first icon of
    // the first set's 12-pixel list, sets after one another, each with its
    // 12-, then 16-, then 24-pixel list.
    static int ResourceId(int set, int sizeList, int icon);
    static constexpr int FirstResourceId = 6100;
    static constexpr int LastResourceId = 6324;

    // None when the set, list or index does not exist.
    static const QImage* GetImage(int set, int sizeList, int icon);
    static bool GetIconSize(int set, int icon, int textHeight, int& height, int& width, int& sizeList);
    // Clears `icon` without an icon; `textStart` moves past a placed one.
    // The alignments are the result's style record's.
    static void GetIconRect(const TRect& cell, TssMFCCellResult& result, TRect& icon, bool extraMargin,
                            int textHeight, int& textStart);
    static void DrawIcon(const TssMFCCellResult& result, QPainter& painter, const TRect& clip, const TRect& icon);
    static void DrawImage(const QImage& image, QPainter& painter, const TRect& clip, const TRect& dest);
    static void FillBar(QPainter& painter, const TRect& rect, TssColor borderColor, bool border, bool gradient,
                        TssColor endColor, TssColor startColor);
    static void DrawDataBar(const TssMFCCellResult& result, QPainter& painter, const TRect& cell);
};

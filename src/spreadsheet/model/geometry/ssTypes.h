#pragma once
// Small vocabularies declared with the position types: cell edges, the
// workbook theme's colour names and the names of the drawing-anchor kinds.

#include <QString>
#include <QStringView>

enum class TssEdgeBorder : unsigned char { eLeft, eTop, eRight, eBottom };

constexpr int ssThemeColorCount = 16;
// "dk1", "lt1", "dk2", "lt2", "accent1".."accent6", "hlink", "folHlink", "tx1", "tx2", "bg1", "bg2".
QString ThemeColorName(int index);
// Exact, case-sensitive match; false for any other text.
bool ThemeColorIndexFromName(QStringView name, int& index);

// Kinds 0 "absolute", 1 "oneCell", 2 "twoCell"; empty for any other kind.
QString DrawingAnchorKindName(int kind);

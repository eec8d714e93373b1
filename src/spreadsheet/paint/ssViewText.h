#pragma once
// The laid-out text of one cell or header: where each line starts and what
// it says, measured with the font the cell is painted with. Long texts are
// measured only as far as the cell shows them, so a 32,767-character line
// costs no more than the lines that fit.

#include "common/base/Rect.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <vector>

struct TssTextLine {
    int X = 0;
    int Y = 0;
    QString Text;
};

struct TssViewText {
    uint8_t HorzAlign = haGeneral;
    uint8_t VertAlign = vaCenter;
    int Angle = 0;
    TssColor TextColor = ssAutoColor;
    QFont Font;
    int LineHeight = 0;
    // Width limit of justified lines (the rectangle's width less 2).
    int JustifyWidth = 0;
    std::vector<TssTextLine> Lines;
    bool Wrap = false;

    bool IsEmpty() const { return Lines.empty(); }
    void Clear() { Lines.clear(); }
};

// Average character width of the font, at least 1 (the cheap estimate before measuring).
int AverageCharWidth(const QFontMetrics& metrics);

// Cuts `text` into lines no wider than `limit`, from position `start`
// (0-based); returns the position after the cut. Later lines skip leading spaces.
int BreakLine(const QString& text, int start, int limit, const QFontMetrics& metrics, bool firstLine, QString& line);

// Lays `text` out in `rect` (inclusive pixels). Wrapped text stops at the
// first line below the rectangle: nothing past it is measured. `lineHeight`
// 0 takes the font's own.
void LayoutText(const QString& text, const TRect& rect, bool isText, const QFont& font, int lineHeight,
                TssViewText& out, bool wrap, uint8_t vertAlign, uint8_t horzAlign);

// One centred line in a header rectangle: vertically centred or on the bottom.
void LayoutHeaderText(const QString& text, const TRect& rect, bool centred, const QFont& font, TssViewText& out);

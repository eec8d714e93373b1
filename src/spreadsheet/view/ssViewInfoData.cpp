/*
 * Maps a border style byte to its weight, line width, inset and paint pass through four tables
 * that share one index, and picks the stronger of two styles meeting on an edge.
 */
#include "spreadsheet/view/ssViewInfoData.h"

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

bool EdgeWins(const TssEdgeStyleRec& a, const TssEdgeStyleRec& b)
{
    auto real = [](uint8_t s) { return s != lsDefault && s != lsNone; };
    if (real(a.LineStyle) && !real(b.LineStyle))
        return true;
    // Two real styles of equal weight beat each other in neither order: 1 against 1 gives false
    // both ways.
    return EdgeWeight(a.LineStyle) > EdgeWeight(b.LineStyle);
}

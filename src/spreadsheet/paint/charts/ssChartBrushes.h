#pragma once
// The brushes and pens the chart backend draws with, made from the chart
// model's fills, lines and fonts: the model keeps what a part says, the
// painting layer turns it into Qt's brushes and pens.

#include "spreadsheet/charts/ssChartStyles.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRect>

#include <cstdint>
#include <vector>

// The brush a fill gives for one primitive.
struct TssChartBrush {
    QBrush Brush;
    // An image brush whose pixels are valid only inside the primitive's outline.
    bool ClipToPath = false;
};

// False when there is no brush (nothing is then painted). `shapePath` is the
// outline of the primitive, for a fill that NeedsShapePath().
bool CreateFillBrush(TssShapeFillStyle& fill, const QRect& bounds, const QPainterPath* shapePath, TssChartBrush& brush);

// The pen a line style gives: the parts QPen holds, and those the backend
// draws itself (compound bands, inset alignment, line ends).
struct TssChartPen {
    QBrush Brush;
    double Width = 1;                       // pixels
    TssPenAlignment Alignment = TssPenAlignment::Center;
    std::vector<double> Compound;           // band edges across the width, 0..1; empty for one band
    Qt::PenCapStyle Cap = Qt::RoundCap;
    Qt::PenJoinStyle Join = Qt::RoundJoin;
    double MiterLimit = 10;
    Qt::PenStyle Style = Qt::SolidLine;     // a system dash, or CustomDashLine with Dashes
    std::vector<double> Dashes;             // in pen widths
    Qt::PenCapStyle DashCap = Qt::FlatCap;
    TssLineEnd StartEnd;                    // the head end
    TssLineEnd EndEnd;                      // the tail end
};

// False when there is no brush, and so no pen.
bool CreateLinePen(const TssShapeLineStyle& line, IDefaultBorderStyleProvider* provider, const QBrush& brush,
                   TssChartPen& pen);

// The font colour, or `overrideColor` opaque when it is not ssColorNone.
QBrush CreateFontBrush(TssChartFont& font, TColor overrideColor);

// ARGB as a QColor.
QColor ArgbToQColor(std::uint32_t argb);
// The 8 x 8 two-colour tile of a hatch style (0..52); null image for another number.
QImage HatchTile(int style, QRgb foreground, QRgb background);

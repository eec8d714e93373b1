/*
 * Draws the icon pictures and data bars of conditionally formatted cells with QPainter. The icons
 * are vector shapes, painted once for each set at three sizes and then handed out by pointer from
 * one table that is not changed afterwards. A cell's icon takes two steps: GetIconRect picks the
 * size list from the text height, notes it in the cell's result and places the rectangle, then
 * DrawIcon reads that note to fetch the picture, so the first must run before the second. Data
 * bars keep no state: DrawDataBar turns percentages into pixel edges, and FillBar paints the
 * rectangle.
 */
#include "spreadsheet/paint/ssMFCRessources.h"

#include "spreadsheet/model/mfc/ssMFC.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Several values share their drawing in Draw: the five arrows are one polygon turned, and the
// three circles are a Light with a white mark on it. A new value needs a case there, or its
// picture stays transparent.
enum class Shape {
    ArrowUp, ArrowUpRight, ArrowRight, ArrowDownRight, ArrowDown, Flag, Light, HousedLight, SignTriangle, SignDiamond,
    CheckCircle, ExclaimCircle, CrossCircle, Check, Exclaim, Cross, Bars, Quarters, Star, TriangleUp, Dash,
    TriangleDown, Boxes
};

struct Icon {
    Shape shape;
    QRgb color;
    int level = 0; // filled parts of ratings, quarters, stars and boxes
};

// QRgb holds alpha, red, green and blue from the highest byte down, the reverse of the TssColor
// order that Qc unpacks, so these values can't be passed as a TssColor.
constexpr QRgb Green = 0xFF00A050, Yellow = 0xFFF0B400, Red = 0xFFE03030, Gray = 0xFF808080, Black = 0xFF202020,
               Pink = 0xFFF08080, Blue = 0xFF3070C0, Gold = 0xFFF0C000;

// An icon's place in the list is the index GetImage takes, so reordering a list changes which
// picture a cell shows. ResourceId counts with IconCountOf, so the lengths here have to agree with
// it. An unknown set gives an empty list.
std::vector<Icon> IconsOf(int set)
{
    using S = Shape;
    switch (set) {
    case 0: return {{S::ArrowUp, Green}, {S::ArrowRight, Yellow}, {S::ArrowDown, Red}};
    case 1: return {{S::ArrowUp, Gray}, {S::ArrowRight, Gray}, {S::ArrowDown, Gray}};
    case 2: return {{S::Flag, Green}, {S::Flag, Yellow}, {S::Flag, Red}};
    case 3: return {{S::Light, Green}, {S::Light, Yellow}, {S::Light, Red}};
    case 4: return {{S::HousedLight, Green}, {S::HousedLight, Yellow}, {S::HousedLight, Red}};
    case 5: return {{S::Light, Green}, {S::SignTriangle, Yellow}, {S::SignDiamond, Red}};
    case 6: return {{S::CheckCircle, Green}, {S::ExclaimCircle, Yellow}, {S::CrossCircle, Red}};
    case 7: return {{S::Check, Green}, {S::Exclaim, Yellow}, {S::Cross, Red}};
    case 8: return {{S::ArrowUp, Green}, {S::ArrowUpRight, Yellow}, {S::ArrowDownRight, Yellow}, {S::ArrowDown, Red}};
    case 9: return {{S::ArrowUp, Gray}, {S::ArrowUpRight, Gray}, {S::ArrowDownRight, Gray}, {S::ArrowDown, Gray}};
    case 10: return {{S::Light, Red}, {S::Light, Pink}, {S::Light, Gray}, {S::Light, Black}};
    case 11: return {{S::Bars, Blue, 4}, {S::Bars, Blue, 3}, {S::Bars, Blue, 2}, {S::Bars, Blue, 1}};
    case 12: return {{S::Light, Green}, {S::Light, Yellow}, {S::Light, Red}, {S::Light, Black}};
    case 13:
        return {{S::ArrowUp, Green}, {S::ArrowUpRight, Yellow}, {S::ArrowRight, Yellow}, {S::ArrowDownRight, Yellow},
                {S::ArrowDown, Red}};
    case 14:
        return {{S::ArrowUp, Gray}, {S::ArrowUpRight, Gray}, {S::ArrowRight, Gray}, {S::ArrowDownRight, Gray},
                {S::ArrowDown, Gray}};
    case 15:
        return {{S::Bars, Blue, 4}, {S::Bars, Blue, 3}, {S::Bars, Blue, 2}, {S::Bars, Blue, 1}, {S::Bars, Blue, 0}};
    case 16:
        return {{S::Quarters, Black, 4}, {S::Quarters, Black, 3}, {S::Quarters, Black, 2}, {S::Quarters, Black, 1},
                {S::Quarters, Black, 0}};
    case 17: return {{S::Star, Gold, 2}, {S::Star, Gold, 1}, {S::Star, Gold, 0}};
    case 18: return {{S::TriangleUp, Green}, {S::Dash, Yellow}, {S::TriangleDown, Red}};
    case 19:
        return {{S::Boxes, Blue, 4}, {S::Boxes, Blue, 3}, {S::Boxes, Blue, 2}, {S::Boxes, Blue, 1}, {S::Boxes, Blue, 0}};
    default: return {};
    }
}

// The outer points lie half a pixel inside the square, which leaves room for half of a one-pixel
// outline. With s = 16 the tip is at (8, 0.5), the head ends at y = 8 and the shaft runs from x =
// 5.12 to 10.88.
QPolygonF Arrow(double s)
{
    // Pointing up, in a square of side s.
    return QPolygonF({{s / 2, 0.5}, {s - 0.5, s / 2}, {s * 0.68, s / 2}, {s * 0.68, s - 0.5}, {s * 0.32, s - 0.5},
                      {s * 0.32, s / 2}, {0.5, s / 2}});
}

QPolygonF Star(QPointF c, double outer)
{
    QPolygonF p;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? outer * 0.45 : outer;
        // Ten corners 36 degrees apart, outer and inner by turns. As y grows downwards, -90
        // degrees is the top, so the first outer corner points up.
        const double a = -M_PI / 2 + i * M_PI / 5;
        p << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return p;
}

// Coordinates are fractions of the side, so the same code serves every size, while pen widths have
// a floor that keeps strokes visible in the smallest pictures: the outline is 1 pixel wide at 12
// and 16, and 1.5 at 24.
QImage Draw(const Icon& icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it has to be cleared before anything is painted over
    // it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QColor color = QColor::fromRgba(icon.color);
    const QPen outline(color.darker(140), std::max(1.0, s / 16));
    const QRectF box(0.5, 0.5, s - 1, s - 1);
    const QPointF centre(s / 2, s / 2);
    // Replaces the pen and brush, so it is called after the disc below it is drawn. The white
    // stroke is 1.5, 2 or 3 pixels wide at sizes 12, 16 and 24.
    auto mark = [&](auto draw) {
        p.setPen(QPen(Qt::white, std::max(1.5, s / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        draw();
    };
    // Turns the upright arrow clockwise about the picture's centre, so 90 points right. The turn
    // stays on the painter: whatever is drawn afterwards in the same picture would be turned too.
    auto arrow = [&](double degrees) {
        p.translate(centre);
        p.rotate(degrees);
        p.translate(-centre);
        p.setPen(outline);
        p.setBrush(color);
        p.drawPolygon(Arrow(s));
    };
    switch (icon.shape) {
    case Shape::ArrowUp: arrow(0); break;
    case Shape::ArrowUpRight: arrow(45); break;
    case Shape::ArrowRight: arrow(90); break;
    case Shape::ArrowDownRight: arrow(135); break;
    case Shape::ArrowDown: arrow(180); break;
    case Shape::Flag:
        p.setPen(QPen(Qt::black, std::max(1.0, s / 12)));
        // The pole goes first, so that the cloth's edge lies over it.
        p.drawLine(QPointF(s * 0.2, s * 0.1), QPointF(s * 0.2, s - 0.5));
        p.setPen(outline);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{s * 0.22, s * 0.1}, {s - 0.5, s * 0.32}, {s * 0.22, s * 0.58}}));
        break;
    case Shape::HousedLight:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        p.drawRoundedRect(box, s / 5, s / 5);
        p.setBrush(color);
        p.drawEllipse(box.adjusted(s / 6, s / 6, -s / 6, -s / 6));
        break;
    case Shape::Light:
    case Shape::CheckCircle:
    case Shape::ExclaimCircle:
    case Shape::CrossCircle:
        p.setPen(outline);
        p.setBrush(color);
        p.drawEllipse(box);
        if (icon.shape == Shape::CheckCircle)
            mark([&] { p.drawPolyline(QPolygonF({{s * 0.27, s * 0.52}, {s * 0.44, s * 0.7}, {s * 0.74, s * 0.32}})); });
        else if (icon.shape == Shape::ExclaimCircle)
            mark([&] {
                p.drawLine(QPointF(s / 2, s * 0.25), QPointF(s / 2, s * 0.56));
                // A point drawn with a round cap is a dot as wide as the pen.
                p.drawPoint(QPointF(s / 2, s * 0.74));
            });
        else if (icon.shape == Shape::CrossCircle)
            mark([&] {
                p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
                p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
            });
        break;
    case Shape::SignTriangle:
        p.setPen(outline);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{s / 2, 0.5}, {s - 0.5, s - 0.5}, {0.5, s - 0.5}}));
        break;
    case Shape::SignDiamond:
        p.setPen(outline);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{s / 2, 0.5}, {s - 0.5, s / 2}, {s / 2, s - 0.5}, {0.5, s / 2}}));
        break;
    case Shape::Check:
        p.setPen(QPen(color, std::max(2.0, s / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{s * 0.15, s * 0.55}, {s * 0.4, s * 0.8}, {s * 0.85, s * 0.2}}));
        break;
    case Shape::Exclaim:
        p.setPen(QPen(color, std::max(2.0, s / 5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s / 2, s * 0.15), QPointF(s / 2, s * 0.6));
        p.drawPoint(QPointF(s / 2, s * 0.85));
        break;
    case Shape::Cross:
        p.setPen(QPen(color, std::max(2.0, s / 6), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
        break;
    case Shape::Bars:
        p.setPen(Qt::NoPen);
        // All four bars are drawn, those from the level on in grey, so level 0 still shows a
        // picture. With s = 16 they are 3 pixels wide and 4, 8, 12 and 16 high.
        for (int i = 0; i < 4; ++i) {
            const double h = s * (i + 1) / 4;
            p.setBrush(i < icon.level ? color : QColor(200, 200, 200));
            p.drawRect(QRectF(i * s / 4 + 0.5, s - h, s / 4 - 1, h));
        }
        break;
    case Shape::Quarters:
        p.setPen(QPen(color, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(box);
        p.setBrush(color);
        // drawPie counts sixteenths of a degree, anticlockwise from three o'clock: 90 * 16 starts
        // at the top and the negative span runs clockwise. Level 3 spans -4320, which is 270
        // degrees. Level 0 leaves the white disc with its outline.
        if (icon.level == 4)
            p.drawEllipse(box);
        else if (icon.level > 0)
            p.drawPie(box, 90 * 16, -icon.level * 90 * 16);
        break;
    case Shape::Star: {
        // The centre sits a little low because a star's lower points reach only about 0.81 of the
        // radius down. With s = 16 the star runs from about y = 1.1 to 14.7, nearly even margins.
        const QPolygonF star = Star(QPointF(s / 2, s * 0.54), s / 2 - 0.5);
        p.setPen(QPen(color.darker(130), 1));
        p.setBrush(icon.level == 2 ? color : Qt::white);
        p.drawPolygon(star);
        // A half star is the white one with the coloured one painted again over its left half. The
        // clip stays set, so nothing else may be drawn after it.
        if (icon.level == 1) {
            p.setClipRect(QRectF(0, 0, s / 2, s));
            p.setBrush(color);
            p.drawPolygon(star);
        }
        break;
    }
    case Shape::TriangleUp:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{s / 2, s * 0.2}, {s * 0.9, s * 0.8}, {s * 0.1, s * 0.8}}));
        break;
    case Shape::Dash:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRect(QRectF(s * 0.15, s * 0.4, s * 0.7, s * 0.2));
        break;
    case Shape::TriangleDown:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{s * 0.1, s * 0.2}, {s * 0.9, s * 0.2}, {s / 2, s * 0.8}}));
        break;
    case Shape::Boxes:
        p.setPen(QPen(color, 1));
        // Boxes fill by rows from the top left: i % 2 is the column and the integer i / 2 the row.
        // With s = 16 box 3 starts at (8.5, 8.5) and its side is 6.5.
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i < icon.level ? color : QColor(Qt::white));
            p.drawRect(QRectF((i % 2) * s / 2 + 0.5, (i / 2) * s / 2 + 0.5, s / 2 - 1.5, s / 2 - 1.5));
        }
        break;
    }
    return image;
}

// Red is the lowest byte: 0xC68E63 gives red 99, green 142, blue 198. Bits above the 24th are
// ignored and the result is opaque.
QColor Qc(TssColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A position in percent of `width` as whole pixels, only when finite.
int Pixels(int width, double percent)
{
    // Rounding a NaN to an integer has no defined result; infinities give 0 too, not the full
    // width.
    if (!std::isfinite(percent))
        return 0;
    // The percentage is limited before it is multiplied, so that a huge one can't overflow the
    // integer. 75 percent of 98 is 73.5, which rounds to 74.
    return std::clamp(int(std::lround(width * std::clamp(percent, 0.0, 100.0) / 100)), 0, width);
}

// [set][size list] -> the set's icons, highest band first.
using TIconPictures = std::array<std::array<std::vector<QImage>, 3>, ssIconSetCount>;

const TIconPictures& Pictures()
{
    // Painted in full at the first call, and only once even if threads arrive together, as C++
    // guarantees for local statics. The vectors don't change afterwards, which keeps the pointers
    // GetImage gives out valid.
    static const TIconPictures pictures = [] {
        // The order is the meaning of a size list: GetIconSize returns 0, 1 or 2 for these sides.
        static const int sizes[3] = {12, 16, 24};
        TIconPictures drawn;
        for (int set = 0; set < ssIconSetCount; ++set)
            for (int list = 0; list < 3; ++list)
                for (const Icon& icon : IconsOf(set))
                    drawn[size_t(set)][size_t(list)].push_back(Draw(icon, sizes[list]));
        return drawn;
    }();
    return pictures;
}

} // namespace

// Ids run without gaps by set, then size list, then icon, each set taking three times its icon
// count. With three icons in sets 0 and 1, set 1, list 2, icon 1 is FirstResourceId + 9 + 6 + 1.
// The arguments are not checked.
int TssMFCRessources::ResourceId(int set, int sizeList, int icon)
{
    int id = FirstResourceId;
    for (int s = 0; s < set; ++s)
        id += 3 * IconCountOf(s);
    return id + sizeList * IconCountOf(set) + icon;
}

// Gives null for an index out of range. The picture belongs to the shared table, so the caller
// must not delete it.
const QImage* TssMFCRessources::GetImage(int set, int sizeList, int icon)
{
    if (set < 0 || set >= ssIconSetCount || sizeList < 0 || sizeList > 2 || icon < 0)
        return nullptr;
    const auto& list = Pictures()[size_t(set)][size_t(sizeList)];
    return size_t(icon) < list.size() ? &list[size_t(icon)] : nullptr;
}

bool TssMFCRessources::GetIconSize(int set, int icon, int textHeight, int& height, int& width, int& sizeList)
{
    // Halves go to even, as the platform's rounding does.
    int d = int(std::nearbyint((textHeight + 2) * 0.70710678118654752444));
    // Sizes near a painted one snap to it, so that the picture is drawn unscaled. A text height of
    // 20 gives 22 * 0.7071 = 15.56, so 16; a height of 24 gives 18, which stays and is scaled from
    // the 16 pixel picture.
    if (d >= 23 && d <= 25)
        d = 24;
    else if (d >= 14 && d <= 17)
        d = 16;
    else if (d >= 11 && d <= 13)
        d = 12;
    sizeList = d <= 13 ? 0 : d <= 19 ? 1 : 2;
    height = d;
    width = d;
    const QImage* image = GetImage(set, sizeList, icon);
    if (image && image->width() != image->height() && image->height() > 0)
        width = image->width() * d / image->height();
    return image != nullptr;
}

// Moves textStart on from the caller's value rather than setting it: a 16 pixel icon adds 18.
// Without an icon textStart is left as it was.
void TssMFCRessources::GetIconRect(const TRect& cell, TssMFCCellResult& result, TRect& icon, bool extraMargin,
                                   int textHeight, int& textStart)
{
    icon = TRect{};
    if (!result.HasIcon)
        return;
    int height = 0, width = 0, list = 0;
    if (!GetIconSize(result.IconSet, result.IconIndex, textHeight, height, width, list))
        return;
    // DrawIcon has only the result to go by, so the chosen list is kept there.
    result.IconSizeList = list;
    textStart += width + 2;
    icon.Left = cell.Left + (extraMargin ? 3 : 2);
    icon.Right = icon.Left + width;
    const uint8_t vert = result.StyleRec ? result.StyleRec->VertAlign : uint8_t(vaBottom);
    const uint8_t horz = result.StyleRec ? result.StyleRec->HorzAlign : uint8_t(haGeneral);
    if (vert == vaCenter) {
        // An icon taller than the cell starts at the cell's top and runs over below, rather than
        // on both sides.
        icon.Top = std::max(cell.Top, cell.Top + (RectHeight(cell) - height) / 2);
        icon.Bottom = icon.Top + height;
    } else if (vert == vaBottom) {
        icon.Bottom = cell.Bottom - 2;
        icon.Top = icon.Bottom - height;
    } else {
        icon.Top = cell.Top + 2;
        icon.Bottom = icon.Top + height;
    }
    // The horizontal alignment counts only when the icon stands alone; beside a value it stays at
    // the left, where textStart has made room for it.
    if (result.HideValue) {
        if (horz == haCenter) {
            icon.Left = cell.Left + (RectWidth(cell) - width) / 2;
            icon.Right = icon.Left + width;
        } else if (horz == haRight) {
            icon.Right = cell.Right - 2;
            icon.Left = icon.Right - width;
        }
    }
}

void TssMFCRessources::DrawIcon(const TssMFCCellResult& result, QPainter& painter, const TRect& clip,
                                const TRect& icon)
{
    if (!result.HasIcon)
        return;
    if (const QImage* image = GetImage(result.IconSet, result.IconSizeList, result.IconIndex))
        DrawImage(*image, painter, clip, icon);
}

void TssMFCRessources::DrawImage(const QImage& image, QPainter& painter, const TRect& clip, const TRect& dest)
{
    if (RectWidth(dest) == 0 || RectHeight(dest) == 0)
        return;
    painter.save();
    // Intersecting keeps the clip the painter already has; replacing it would let the icon spill
    // outside the caller's area.
    painter.setClipRect(QRect(clip.Left, clip.Top, RectWidth(clip), RectHeight(clip)), Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(dest.Left, dest.Top, RectWidth(dest), RectHeight(dest)), image);
    painter.restore();
}

// startColor is the left end and endColor the right, and a flat bar uses startColor alone, so its
// colour must be passed there.
void TssMFCRessources::FillBar(QPainter& painter, const TRect& rect, TssColor borderColor, bool border, bool gradient,
                               TssColor endColor, TssColor startColor)
{
    const int w = RectWidth(rect), h = RectHeight(rect);
    // DrawDataBar relies on this test: a positive bar that ends at its axis comes out with a width
    // of -1 and must draw nothing.
    if (w <= 0 || h <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect area(rect.Left, rect.Top, w, h);
    if (gradient) {
        QLinearGradient fill(QPointF(rect.Left - 1, 0), QPointF(rect.Right + 1, 0));
        fill.setColorAt(0, Qc(startColor));
        fill.setColorAt(1, Qc(endColor));
        painter.fillRect(area, fill);
    } else {
        painter.fillRect(area, Qc(startColor));
    }
    if (border) {
        painter.setPen(QPen(Qc(borderColor), 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen covers one pixel more than the rectangle's width and height, so both are
        // reduced to keep the border inside the bar.
        painter.drawRect(QRect(rect.Left, rect.Top, w - 1, h - 1));
    }
    painter.restore();
}

void TssMFCRessources::DrawDataBar(const TssMFCCellResult& result, QPainter& painter, const TRect& cell)
{
    if (!result.HasDataBar || RectWidth(cell) == 0 || RectHeight(cell) == 0)
        return;
    const TssMFCDataBarInfo& bar = result.DataBar;
    const TRect a{cell.Left + 1, cell.Top + 2, cell.Right - 1, cell.Bottom - 1};
    const int w = RectWidth(a);
    // An automatic colour draws in the usual bar blue.
    const TssColor start = bar.BarColor == ssAutoColor ? 0xC68E63 : bar.BarColor;
    const TssColor white = 0xFFFFFF;
    const int e = Pixels(w, bar.EndPosition);
    if (!bar.HasAxis) {
        const TRect r = bar.RightToLeft ? TRect{a.Right - e, a.Top, a.Right, a.Bottom}
                                        : TRect{a.Left, a.Top, a.Left + e, a.Bottom};
        FillBar(painter, r, bar.BorderColor, bar.Border, bar.Gradient, white, start);
        return;
    }
    // Both positions count from the left edge, or from the right when the bar reads right to left.
    // For a cell from 0 to 100 the area is 1 to 99, 98 wide. Read left to right with the axis at
    // 50 percent, the axis is at 50; a positive bar ending at 75 percent fills 51 to 75, a
    // negative one ending at 25 percent fills 26 to 50. The right edge is excluded, so the axis
    // column stays free.
    const int x = Pixels(w, bar.AxisPosition);
    TRect r{0, a.Top, 0, a.Bottom};
    if (bar.Positive) {
        r.Left = bar.RightToLeft ? a.Right - e : a.Left + x + 1;
        r.Right = bar.RightToLeft ? a.Right - x - 1 : a.Left + e;
        FillBar(painter, r, bar.BorderColor, bar.Border, bar.Gradient, white, start);
    } else {
        r.Left = bar.RightToLeft ? a.Right - x + 1 : a.Left + e;
        r.Right = bar.RightToLeft ? a.Right - e : a.Left + x;
        // White at the outer end: the gradient runs the other way.
        if (bar.Gradient)
            FillBar(painter, r, bar.BorderColor, bar.Border, true, start, white);
        else
            FillBar(painter, r, bar.BorderColor, bar.Border, false, white, start);
    }
    const int at = bar.RightToLeft ? a.Right - x : a.Left + x;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // An automatic axis colour becomes 0, which Qc turns into black.
    painter.setPen(QPen(Qc(bar.AxisColor == ssAutoColor ? 0 : bar.AxisColor), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The axis spans the cell's whole height, past the inset that the bar keeps at top and bottom.
    painter.drawLine(at, cell.Top, at, cell.Bottom);
    painter.restore();
}

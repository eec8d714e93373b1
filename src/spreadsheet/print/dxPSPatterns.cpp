/*
 * Draws the sides and backgrounds of report cells, and turns style numbers into the pattern
 * objects that do it. A caller looks up an edge pattern by line style and calls its Fill with a
 * painter, or looks up a fill pattern by fill style and asks it for a brush. The edge subclasses
 * supply only data such as dashes and a double-line flag, which the one shared Fill interprets;
 * the fill subclasses likewise supply eight row bytes that Brush turns into a tile. The pattern
 * objects are constant statics, so lookups hand out shared references that callers must not
 * delete.
 */
#include "spreadsheet/print/dxPSPatterns.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstring>

// Picks one of four routes: a direct rectangle fill, a double line, a plain polygon or dashes. The
// double-line test comes before the dash test, so a double pattern's dashes would be ignored. The
// unit must be above zero, since the dash route divides by it.
void TdxPSEdgePattern::Fill(QPainter& painter, const QPolygonF& polygon, const QColor& color,
                            const QColor& background, bool vertical, double unit) const
{
    if (polygon.isEmpty())
        return;
    const char* solidDashes = Dashes();
    // True when the corners run around an axis-parallel rectangle with no repeated closing point.
    // A side whose corners were moved fails this and is drawn as a polygon, because its bounding
    // box would cover more than the side itself.
    const bool upright = polygon.size() == 4 && polygon[0].y() == polygon[1].y() && polygon[2].y() == polygon[3].y() &&
                         polygon[0].x() == polygon[3].x() && polygon[1].x() == polygon[2].x();
    if (!IsDoubleLine() && solidDashes[0] == 0 && upright) {
        // A plain line on an upright rectangle: no state to save (most sides of a sheet).
        painter.fillRect(polygon.boundingRect(), color);
        return;
    }
    // Pen, brush and clip change from here on; the restore at the end hands the painter back as it
    // came.
    painter.save();
    painter.setPen(Qt::NoPen);
    const char* dashes = Dashes();
    const size_t dashCount = std::strlen(dashes);
    if (IsDoubleLine()) {
        // Two lines with the background between them: the outer thirds in
        // the line colour, the middle third in the background.
        painter.setBrush(color);
        painter.drawPolygon(polygon);
        const QRectF box = polygon.boundingRect();
        // The thirds are taken across the line: a vertical side 6 wide at left 0 keeps its colour
        // over 0 to 2 and 4 to 6, with background over 2 to 4.
        QRectF middle = vertical ? QRectF(box.left() + box.width() / 3, box.top(), box.width() / 3, box.height())
                                 : QRectF(box.left(), box.top() + box.height() / 3, box.width(), box.height() / 3);
        QPainterPath clip;
        clip.addPolygon(polygon);
        // The middle band comes from the bounding box, which overshoots slanted ends, so the clip
        // holds it to the polygon. Intersecting keeps a clip the caller has already set.
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.fillRect(middle, background);
    } else if (dashCount == 0) {
        painter.setBrush(color);
        painter.drawPolygon(polygon);
    } else {
        // One pixel of the dash pattern per line unit along the side.
        QPainterPath clip;
        clip.addPolygon(polygon);
        painter.setClipPath(clip, Qt::IntersectClip);
        const QRectF box = polygon.boundingRect();
        // The gaps are painted here in one go, so the loop below draws only the "1" positions.
        painter.fillRect(box, background);
        const double length = vertical ? box.height() : box.width();
        // The extra step covers a remainder: length 10 with unit 3 gives 4 steps, the last from 9
        // to 12, and the clip cuts it at 10.
        const int steps = int(length / unit) + 1;
        for (int i = 0; i < steps; ++i) {
            // The pattern repeats from the top or left end of the box: with "111000", step 7 reads
            // position 1 and is drawn, while step 10 reads position 4 and is skipped.
            if (dashes[size_t(i) % dashCount] != '1')
                continue;
            const QRectF dot = vertical ? QRectF(box.left(), box.top() + i * unit, box.width(), unit)
                                        : QRectF(box.left() + i * unit, box.top(), unit, box.height());
            painter.fillRect(dot, color);
        }
    }
    painter.restore();
}

// Numbers without a case of their own, such as 0, 1, 14 or a negative one, give the thin solid
// pattern.
const TdxPSEdgePattern& EdgePatternOfLineStyle(int lineStyle)
{
    switch (lineStyle) {
    case 2: return TdxPSMediumSolidEdgePattern::Instance();
    case 3: return TdxPSDashedEdgePattern::Instance();
    case 4: return TdxPSDottedEdgePattern::Instance();
    case 5: return TdxPSThickSolidEdgePattern::Instance();
    case 6: return TdxPSDoubleLineSolidEdgePattern::Instance();
    case 7: return TdxPSHairEdgePattern::Instance();
    case 8: return TdxPSMediumDashedEdgePattern::Instance();
    case 9: return TdxPSDashDotEdgePattern::Instance();
    case 10: return TdxPSMediumDashDotEdgePattern::Instance();
    case 11: return TdxPSDashDotDotEdgePattern::Instance();
    case 12: return TdxPSMediumDashDotDotEdgePattern::Instance();
    case 13: return TdxPSSlantedDashDotEdgePattern::Instance();
    default: return TdxPSSolidEdgePattern::Instance();
    }
}

bool TdxPSFillPattern::IsSolid() const
{
    const auto rows = Rows();
    for (uint8_t r : rows)
        if (r != 0xFF)
            return false;
    return true;
}

QBrush TdxPSFillPattern::Brush(const QColor& patternColor, const QColor& background) const
{
    // Set bits show the background, so a solid pattern takes the background colour and ignores the
    // pattern colour.
    if (IsSolid())
        return QBrush(background);
    // This format holds no alpha, so a tiled pattern comes out opaque even when the colours given
    // are translucent.
    QImage image(8, 8, QImage::Format_RGB32);
    const auto rows = Rows();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, ((rows[size_t(y)] >> (7 - x)) & 1) ? background.rgb() : patternColor.rgb());
    return QBrush(image);
}

namespace {

// Each use defines two classes with the same rows. The one with the F suffix reports its own class
// name and needs no prepared background; the table in FillPatterns() is built from those.
#define HX_FILL_PATTERN(Name, r0, r1, r2, r3, r4, r5, r6, r7)                                                 \
    class Name : public TdxPSFillPattern {                                                                     \
    public:                                                                                                    \
        QString ClassName() const override { return QStringLiteral(#Name); }                                   \
        std::array<uint8_t, 8> Rows() const override { return {r0, r1, r2, r3, r4, r5, r6, r7}; }              \
        bool RequiresBackground() const override { return true; }                                              \
    };                                                                                                         \
    class Name##F : public Name {                                                                              \
    public:                                                                                                    \
        QString ClassName() const override { return QStringLiteral(#Name "F"); }                               \
        bool RequiresBackground() const override { return false; }                                             \
    };

class TdxPSSolidFillPattern : public TdxPSFillPattern {
public:
    QString ClassName() const override { return QStringLiteral("TdxPSSolidFillPattern"); }
    std::array<uint8_t, 8> Rows() const override { return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; }
};
HX_FILL_PATTERN(TdxPSGray75FillPattern, 0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00)
HX_FILL_PATTERN(TdxPSGray50FillPattern, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55)
HX_FILL_PATTERN(TdxPSGray25FillPattern, 0xFF, 0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA)
HX_FILL_PATTERN(TdxPSGray125FillPattern, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD)
HX_FILL_PATTERN(TdxPSGray625FillPattern, 0xFF, 0x77, 0xFF, 0xFF, 0xFF, 0xDD, 0xFF, 0xFF)
HX_FILL_PATTERN(TdxPSHorizontalStripeFillPattern, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF)
HX_FILL_PATTERN(TdxPSVerticalStripeFillPattern, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66)
HX_FILL_PATTERN(TdxPSDiagonalStripeFillPattern, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66)
HX_FILL_PATTERN(TdxPSReverseDiagonalStripeFillPattern, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC)
HX_FILL_PATTERN(TdxPSDiagonalCrossHatchFillPattern, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC)
HX_FILL_PATTERN(TdxPSThickCrossHatchFillPattern, 0x11, 0x11, 0x44, 0x44, 0x11, 0x11, 0x44, 0x44)
HX_FILL_PATTERN(TdxPSThinHorizontalStripeFillPattern, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF)
HX_FILL_PATTERN(TdxPSThinVerticalStripeFillPattern, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77)
HX_FILL_PATTERN(TdxPSThinDiagonalStripeFillPattern, 0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE)
HX_FILL_PATTERN(TdxPSThinReverseDiagonalStripeFillPattern, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD)
HX_FILL_PATTERN(TdxPSThinHorizontalCrossHatchFillPattern, 0x77, 0x00, 0x77, 0x77, 0x77, 0x00, 0x77, 0x77)
HX_FILL_PATTERN(TdxPSThinDiagonalCrossHatchFillPattern, 0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD)

#undef HX_FILL_PATTERN

const std::array<const TdxPSFillPattern*, 18>& FillPatterns()
{
    // Built on the first call and kept until the program ends, so pointers to the patterns stay
    // good between calls.
    static const TdxPSSolidFillPattern solid;
    static const TdxPSGray75FillPatternF p1;
    static const TdxPSGray50FillPatternF p2;
    static const TdxPSGray25FillPatternF p3;
    static const TdxPSGray125FillPatternF p4;
    static const TdxPSGray625FillPatternF p5;
    static const TdxPSHorizontalStripeFillPatternF p6;
    static const TdxPSVerticalStripeFillPatternF p7;
    static const TdxPSDiagonalStripeFillPatternF p8;
    static const TdxPSReverseDiagonalStripeFillPatternF p9;
    static const TdxPSDiagonalCrossHatchFillPatternF p10;
    static const TdxPSThickCrossHatchFillPatternF p11;
    static const TdxPSThinHorizontalStripeFillPatternF p12;
    static const TdxPSThinVerticalStripeFillPatternF p13;
    static const TdxPSThinDiagonalStripeFillPatternF p14;
    static const TdxPSThinReverseDiagonalStripeFillPatternF p15;
    static const TdxPSThinHorizontalCrossHatchFillPatternF p16;
    static const TdxPSThinDiagonalCrossHatchFillPatternF p17;
    // The position is the fill style number, so the order must not change: style 3 gives p3. A new
    // pattern also needs the size 18 raised here and in the return type; a size larger than the
    // list would leave null pointers at the end.
    static const std::array<const TdxPSFillPattern*, 18> all{&solid, &p1,  &p2,  &p3,  &p4,  &p5,
                                                             &p6,    &p7,  &p8,  &p9,  &p10, &p11,
                                                             &p12,   &p13, &p14, &p15, &p16, &p17};
    return all;
}

} // namespace

const TdxPSFillPattern& FillPatternOfStyle(int fillStyle)
{
    const auto& all = FillPatterns();
    // Checked before indexing: -1 and 18 both fall back to the solid pattern at position 0.
    if (fillStyle < 0 || fillStyle >= int(all.size()))
        return *all[0];
    return *all[size_t(fillStyle)];
}

// Valid fill styles run from 0 to one less than this count.
int FillPatternCount() { return int(FillPatterns().size()); }

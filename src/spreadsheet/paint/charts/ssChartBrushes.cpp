/*
 * Turns a chart's fill and line styles into Qt brushes and pen descriptions. CreateFillBrush picks
 * one builder by the kind of fill; a false answer means there is nothing to paint with, and the
 * caller's brush is then left as it was. CreateLinePen takes a finished brush and adds width,
 * caps, joins, ends and dashes to it. Gradients with rectangular rings and stretched pictures are
 * computed into an image of limited size, which ImageBrush scales back up and moves to its place.
 */
#include "spreadsheet/paint/charts/ssChartBrushes.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/Units.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// DrawingML percentages from files: any 32-bit value is kept, the brush
// arithmetic works in doubles.
double Fraction(std::int32_t percentage)
{
    // Divided as doubles so the fraction survives. The result is not held to 0..1; callers that
    // need that range clamp it themselves.
    return percentage / double(PercentageUnit);
}

// A gradient stop with its position already a fraction and its colour already resolved, so the
// loops over pixels need not go back to the style objects.
struct TColorStop {
    double Position;   // 0..1
    QRgb Color;
};

// Interpolates each channel on its own, alpha included, on colours that are not premultiplied.
// Half way from 0 to 255 is 127.5, which rounds to 128.
QRgb Mix(QRgb a, QRgb b, double t)
{
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return qRgba(lerp(qRed(a), qRed(b)), lerp(qGreen(a), qGreen(b)), lerp(qBlue(a), qBlue(b)),
                 lerp(qAlpha(a), qAlpha(b)));
}

// The colour at `t` (0..1) of stops sorted by position.
QRgb ColorAt(const std::vector<TColorStop>& stops, double t)
{
    // Needs at least one stop; GradientBrush turns away fills with fewer than two before any
    // colour is looked up.
    if (t <= stops.front().Position)
        return stops.front().Color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // The first stop not below `t` ends the segment, as the stops before it were already
        // passed. With stops at 0.2 and 0.6, t = 0.3 mixes at (0.3 - 0.2) / 0.4 = 0.25. Two stops
        // at one position make a hard edge.
        if (t <= stops[i].Position) {
            const double span = stops[i].Position - stops[i - 1].Position;
            return span <= 0 ? stops[i].Color : Mix(stops[i - 1].Color, stops[i].Color, (t - stops[i - 1].Position) / span);
        }
    }
    return stops.back().Color;
}

// Images the brushes compute are kept below this many pixels; a larger
// primitive gets its image computed smaller and scaled up by the brush.
constexpr qint64 kMaxBrushPixels = 1 << 20;

// A path gradient over a rectangle: the first stop at the centre, the last
// on the edge, a point taking the colour of the edge scaled about the centre
// through it.
QImage RectPathGradientImage(const QRect& rect, QPoint centre, const std::vector<TColorStop>& stops, double& scale)
{
    // Widened to 64 bits before multiplying, since the product of two large sides can overflow an
    // int.
    const qint64 area = qint64(rect.width()) * rect.height();
    // The square root shares the reduction between both sides. A rectangle of 4096 by 1024 has
    // four times the allowed pixels, so the scale is 0.5 and the image 2048 by 512. The caller
    // needs the scale to undo it in the brush.
    scale = area > kMaxBrushPixels ? std::sqrt(double(kMaxBrushPixels) / double(area)) : 1.0;
    // A very thin rectangle can scale to less than one pixel, and a side of zero would make a null
    // image.
    const int w = std::max(1, int(rect.width() * scale));
    const int h = std::max(1, int(rect.height() * scale));
    QImage image(w, h, QImage::Format_ARGB32);
    const double cx = (centre.x() - rect.left()) * scale;
    const double cy = (centre.y() - rect.top()) * scale;
    // The distance to the farther side, as the centre need not be in the middle: cx = 3 in a width
    // of 10 gives 7. No pixel then gets past 1 while the centre lies inside.
    const double halfW = std::max({cx, w - cx, 1e-9});
    const double halfH = std::max({cy, h - cy, 1e-9});
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Taking the larger of the two relative distances makes the lines of equal colour
            // rectangles rather than ellipses. The 0.5 samples at the middle of the pixel: with cx
            // and halfW both 50, x = 74 gives 24.5 / 50 = 0.49.
            const double s = std::max(std::fabs(x + 0.5 - cx) / halfW, std::fabs(y + 0.5 - cy) / halfH);
            line[x] = ColorAt(stops, std::min(s, 1.0));
        }
    }
    return image;
}

// Undoes the reduction of an image computed at `scale` and puts its top left corner at `origin`.
// The scale must not be zero.
QBrush ImageBrush(const QImage& image, const QPointF& origin, double scale)
{
    QBrush brush(image);
    QTransform t;
    // Qt applies the later call first: the image grows about its own corner and is then moved. In
    // the other order the origin would be scaled too. With scale 0.5 and origin (100, 40), image
    // point (10, 10) lands at (120, 60).
    t.translate(origin.x(), origin.y());
    t.scale(1.0 / scale, 1.0 / scale);
    brush.setTransform(t);
    return brush;
}

// The image with its mirrored copies beside and below it, so that tiling the
// result gives the flipped tiling.
QImage FlippedTile(const QImage& image, TssTileFlip flip)
{
    if (flip == TssTileFlip::None)
        return image;
    const bool fx = flip == TssTileFlip::X || flip == TssTileFlip::XY;
    const bool fy = flip == TssTileFlip::Y || flip == TssTileFlip::XY;
    // Each mirrored axis doubles that side: a 10 by 20 image becomes 20 by 20 for a flip in X and
    // 20 by 40 for both.
    QImage tile(image.width() * (fx ? 2 : 1), image.height() * (fy ? 2 : 1), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.drawImage(0, 0, image);
    if (fx)
        p.drawImage(image.width(), 0, image.mirrored(true, false));
    if (fy)
        p.drawImage(0, image.height(), image.mirrored(false, true));
    // The corner copy is mirrored both ways, so that it continues the copy above it as well as the
    // one to its left.
    if (fx && fy)
        p.drawImage(image.width(), image.height(), image.mirrored(true, true));
    return tile;
}

bool SolidBrush(TssSolidFill& fill, TssChartBrush& brush)
{
    // A colour that was never set paints nothing; no default takes its place.
    if (!fill.Color().IsSet())
        return false;
    brush = {QBrush(ArgbToQColor(fill.Color().GetARGB())), false};
    return true;
}

// Linear and circular gradients become Qt gradients placed in the coordinates of `bounds`; the
// rectangular and shape kinds become images. `shapePath` matters to the shape kind alone and may
// otherwise be null.
bool GradientBrush(TssGradientFill& fill, const QRect& bounds, const QPainterPath* shapePath, TssChartBrush& brush)
{
    if (fill.Stops().size() < 2)
        return false;
    const QRect r = InsetByRelativeRect(bounds, fill.TileRect());
    // An inset can use up a whole side. Stopping here also keeps the division of height by width
    // below away from zero.
    if (r.width() == 0 || r.height() == 0)
        return false;
    // Positions are clamped because Qt rejects gradient stops outside 0..1. The stops keep the
    // fill's order, on which ColorAt relies.
    std::vector<TColorStop> stops;
    for (TssGradientFillStop& stop : fill.Stops())
        stops.push_back({std::clamp(Fraction(stop.Position), 0.0, 1.0), QRgb(stop.Color.GetARGB())});

    if (fill.GradientKind() == TssGradientFill::Linear) {
        // The gradient runs at the angle (clockwise, y down) from the corner
        // of the rectangle it meets first to the opposite one; a scaled angle
        // is taken relative to the rectangle's proportions.
        const QRectF f(r.x() - 0.5, r.y() - 0.5, r.width() + 0.5, r.height() + 0.5);
        // With y growing downwards, 0 degrees points right and 90 degrees points down, giving the
        // direction (0, 1).
        double radians = double(fill.Angle()) / AngleUnitsPerDegree * std::numbers::pi / 180.0;
        double dx = std::cos(radians);
        double dy = std::sin(radians);
        // Stretching the direction by the sides makes 45 degrees follow the diagonal: in a
        // rectangle of 200 by 100 it goes two across for each one down.
        if (fill.Scaled()) {
            dx *= f.width();
            dy *= f.height();
        }
        const double len = std::hypot(dx, dy);
        // Written as a negation so that a length that is not a number is refused as well.
        if (!(len > 0))
            return false;
        dx /= len;
        dy /= len;
        // Projecting all four corners onto the direction finds the first and last one met,
        // whichever quadrant the angle lies in.
        const QPointF corners[] = {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()};
        double lo = 1e300;
        double hi = -1e300;
        for (const QPointF& c : corners) {
            const double p = c.x() * dx + c.y() * dy;
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        const QPointF mid = f.center();
        const double pm = mid.x() * dx + mid.y() * dy;
        // Both ends lie on the line through the middle, moved out to the extreme projections. For
        // a square from 0 to 100 at 45 degrees, lo = 0, hi = 141.4 and pm = 70.7, so the line runs
        // from (0, 0) to (100, 100).
        QLinearGradient g(mid + QPointF(dx, dy) * (lo - pm), mid + QPointF(dx, dy) * (hi - pm));
        // Exactly two stops always go to the two ends, whatever their positions: stops at 0.2 and
        // 0.8 still run over the full length. From three stops on the positions count.
        if (fill.Stops().size() == 2) {
            g.setColorAt(0, QColor::fromRgba(stops.front().Color));
            g.setColorAt(1, QColor::fromRgba(stops.back().Color));
        } else {
            for (const TColorStop& s : stops)
                g.setColorAt(s.Position, QColor::fromRgba(s.Color));
        }
        // The spread shows where the tile rectangle is smaller than the bounds. Any flip, in X, Y
        // or both, mirrors the gradient along its own line.
        g.setSpread(fill.Flip() == TssTileFlip::None ? QGradient::RepeatSpread : QGradient::ReflectSpread);
        brush = {QBrush(g), false};
        return true;
    }
    if (fill.GradientKind() != TssGradientFill::Path)
        return false;
    const QPoint centre(r.x() + r.width() / 2, r.y() + r.height() / 2);
    switch (fill.PathType()) {
    case TssPathType::Circle: {
        const double w = r.width();
        const double h = r.height();
        const double m = std::max(w, h);
        const double theta = std::atan(h / w);
        // Together with the larger side added below, this comes to the rectangle's diagonal, so
        // the circle reaches the corners. For 100 by 100, twice the radius is 41.4, and d = 141;
        // the integer half gives the gradient a radius of 70. Beyond it Qt's default spread holds
        // the last colour.
        const double radius = 0.5 * std::sqrt(std::pow(w - std::cos(theta) * m, 2) + std::pow(h - std::sin(theta) * m, 2));
        const int d = ChartRound(2 * radius + m);
        QRadialGradient g(centre, d / 2);
        for (const TColorStop& s : stops)
            g.setColorAt(s.Position, QColor::fromRgba(s.Color));
        brush = {QBrush(g), false};
        return true;
    }
    case TssPathType::Rect: {
        double scale = 1;
        // Qt has no gradient with rectangular rings, so the colours are computed pixel by pixel,
        // and ImageBrush undoes the scale handed back here.
        const QImage image = RectPathGradientImage(r, centre, stops, scale);
        brush = {ImageBrush(image, r.topLeft(), scale), true};
        return true;
    }
    case TssPathType::Shape: {
        if (!shapePath)
            return false;
        // Aligning rounds outwards, so the image covers the whole path even when its edges fall
        // between pixels.
        const QRect pr = shapePath->boundingRect().toAlignedRect();
        if (pr.isEmpty())
            return false;
        double scale = 1;
        // The extent comes from the path but the centre from the tile rectangle, so an uneven
        // inset moves the first colour off the middle of the shape.
        const QImage image = RectPathGradientImage(pr, centre, stops, scale);
        brush = {ImageBrush(image, pr.topLeft(), scale), true};
        return true;
    }
    }
    return false;
}

bool PatternBrush(TssPatternFill& fill, TssChartBrush& brush)
{
    // An unset colour becomes opaque white on either side, so a pattern with neither set paints
    // plain white.
    const QRgb fg = fill.Foreground().IsSet() ? QRgb(fill.Foreground().GetARGB()) : qRgba(255, 255, 255, 255);
    const QRgb bg = fill.Background().IsSet() ? QRgb(fill.Background().GetARGB()) : qRgba(255, 255, 255, 255);
    const QImage tile = HatchTile(fill.HatchStyle(), fg, bg);
    // HatchTile answers an unknown style with a null image, which here means nothing to paint.
    if (tile.isNull())
        return false;
    // The brush gets no transform, so the hatch is not scaled with the zoom here, unlike a tiled
    // picture.
    brush = {QBrush(tile), false};
    return true;
}

bool PictureBrush(TssBlipFill& fill, const QRect& bounds, TssChartBrush& brush)
{
    if (fill.Image().isNull())
        return false;
    QImage image = fill.Image();
    // An amount of 0 leaves the picture as it is instead of making it invisible. Any other amount
    // is painted in through the opacity, on a transparent copy, so the fill's own image stays
    // unchanged.
    if (fill.AlphaAmount() != 0) {
        QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(std::clamp(Fraction(fill.AlphaAmount()), 0.0, 1.0));
        p.drawImage(0, 0, image);
        // The painter has to let go of the image before its pixels are shared with another one.
        p.end();
        image = faded;
    }
    if (fill.Stretch()) {
        // Clamped: outside the fill rectangle nothing is painted, so the
        // picture is drawn once into an image of the bounds.
        const QRect r = InsetByRelativeRect(bounds, fill.FillRect());
        if (bounds.isEmpty())
            return false;
        // The same pixel limit as for computed gradients: a larger area is drawn smaller and
        // enlarged by the brush.
        const qint64 area = qint64(bounds.width()) * bounds.height();
        const double scale = area > kMaxBrushPixels ? std::sqrt(double(kMaxBrushPixels) / double(area)) : 1.0;
        QImage canvas(std::max(1, int(bounds.width() * scale)), std::max(1, int(bounds.height() * scale)),
                      QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The canvas starts at the corner of the bounds, so the picture is placed relative to it
        // and reduced with it. With bounds at x = 100, a fill rectangle at 110 and scale 0.5, it
        // starts at 5. Parts reaching outside the bounds are cut off by the canvas.
        p.drawImage(QRectF((r.x() - bounds.x()) * scale, (r.y() - bounds.y()) * scale, r.width() * scale,
                           r.height() * scale),
                    image);
        p.end();
        brush = {ImageBrush(canvas, bounds.topLeft(), scale), true};
        return true;
    }
    // Brings the picture from its own resolution to that of the screen at the chart's zoom. With
    // 96 screen pixels per inch, zoom 2 and a picture of 192 dpi, the factor is 192 / 192 = 1.
    const double k = ScreenPixelsPerInch() * fill.Chart()->Zoom();
    const double kx = k / fill.DpiX();
    const double ky = k / fill.DpiY();
    const double sx = fill.TileSx() == 0 ? 1.0 : Fraction(fill.TileSx()) * kx;
    const double sy = fill.TileSy() == 0 ? 1.0 : Fraction(fill.TileSy()) * ky;
    // A resolution of 0 can make a factor infinite, which the comparisons with zero alone would
    // let through. A zero or negative factor gives no usable tile either.
    if (!(std::isfinite(sx) && std::isfinite(sy)) || sx <= 0 || sy <= 0)
        return false;
    // The flip is built into the tile because a texture brush can only repeat its image, not
    // mirror it.
    QBrush b(FlippedTile(image, fill.Flip()));
    b.setTransform(QTransform(sx, 0, 0, sy, fill.TileTx() / double(EmuPerPoint) * kx, fill.TileTy() / double(EmuPerPoint) * ky));
    brush = {b, false};
    return true;
}

} // namespace

QColor ArgbToQColor(std::uint32_t argb)
{
    // Goes through fromRgba because the QColor constructor taking a QRgb ignores alpha and would
    // make every colour opaque.
    return QColor::fromRgba(QRgb(argb));
}

// Answers whether `brush` was set. Only gradients and pictures use `bounds`. The casts are
// unchecked, so a new fill class must report the kind that belongs to it.
bool CreateFillBrush(TssShapeFillStyle& fill, const QRect& bounds, const QPainterPath* shapePath, TssChartBrush& brush)
{
    // The kind names the class: each fill answers its own.
    switch (fill.FillKind()) {
    case TssFillKind::None: return false;
    case TssFillKind::Solid: return SolidBrush(static_cast<TssSolidFill&>(fill), brush);
    case TssFillKind::Gradient: return GradientBrush(static_cast<TssGradientFill&>(fill), bounds, shapePath, brush);
    case TssFillKind::Pattern: return PatternBrush(static_cast<TssPatternFill&>(fill), brush);
    case TssFillKind::Picture: return PictureBrush(static_cast<TssBlipFill&>(fill), bounds, brush);
    }
    // Reached by a kind value that matches none of the cases.
    return false;
}

// Answers false, with `pen` untouched, when there is no brush to draw with. `provider` may be
// null; it only supplies the width and cap that the line leaves open.
bool CreateLinePen(const TssShapeLineStyle& line, IDefaultBorderStyleProvider* provider, const QBrush& brush,
                   TssChartPen& pen)
{
    if (brush.style() == Qt::NoBrush)
        return false;
    // The line's own width wins, then the provider's default, then 0.75 points. A width of 0
    // counts as not given, not as a hairline.
    double points = 0.75;
    if (line.Width() != 0)
        points = line.Width() / double(EmuPerPoint);
    else if (provider)
        points = provider->GetDefaultBorderWidth();
    const double zoom = line.Chart()->Zoom();
    // Fractions of a pixel are dropped: 0.75 points at 96 pixels per inch is 1 pixel, and at zoom
    // 2.5 the result is 2, not 2.5.
    double pixels = std::trunc(points * ScreenPixelsPerInch() / PointsPerInch * zoom);
    // A thin line at a small zoom keeps one pixel and so stays visible.
    if (!std::isfinite(pixels) || pixels < 1)
        pixels = 1;
    // Starting from a fresh pen keeps dashes, compound bands and line ends of an earlier use from
    // showing through.
    pen = TssChartPen();
    pen.Brush = brush;
    pen.Width = std::min(pixels, 1e5);
    pen.Alignment = line.Alignment();
    // The numbers are pairs of start and end across the width, as fractions. ThickThin covers 0 to
    // 0.5 and 0.75 to 1, leaving a gap of a quarter; the array must keep an even count.
    switch (line.Compound()) {
    case TssCompoundLine::Double: pen.Compound = {0, 1.0 / 3, 2.0 / 3, 1}; break;
    case TssCompoundLine::ThickThin: pen.Compound = {0, 0.5, 0.75, 1}; break;
    case TssCompoundLine::ThinThick: pen.Compound = {0, 0.25, 0.5, 1}; break;
    case TssCompoundLine::Triple: pen.Compound = {0, 1.0 / 6, 1.0 / 3, 2.0 / 3, 5.0 / 6, 1}; break;
    default: break;
    }
    // The resolved cap is kept in a variable because the dash cap at the end depends on it too.
    TssLineCap cap = line.Cap();
    if (cap == TssLineCap::NotSet)
        cap = provider ? provider->GetDefaultBorderCap() : TssLineCap::Square;
    pen.Cap = cap == TssLineCap::Square ? Qt::SquareCap : cap == TssLineCap::Flat ? Qt::FlatCap : Qt::RoundCap;
    switch (line.LineJoin()) {
    case TssShapeLineStyle::JoinMiter:
        pen.Join = Qt::MiterJoin;
        pen.MiterLimit = line.MiterLimit() / double(PercentageUnit);
        break;
    case TssShapeLineStyle::JoinBevel: pen.Join = Qt::BevelJoin; break;
    default: pen.Join = Qt::RoundJoin; break;
    }
    // An end the line does not give keeps the default of the fresh pen.
    if (line.HeadEnd())
        pen.StartEnd = *line.HeadEnd();
    if (line.TailEnd())
        pen.EndEnd = *line.TailEnd();
    // Lengths alternate between drawn and blank, so each list has an even count, as Qt's dash
    // patterns need: {8, 3, 1, 3} is a long dash, a gap, a dot and a gap. Solid returns at once,
    // before any dash setting is made.
    switch (line.Dash()) {
    case TssPresetDash::Solid: return true;
    case TssPresetDash::Dot: pen.Dashes = {1, 1}; break;
    case TssPresetDash::Dash: pen.Dashes = {4, 4}; break;
    case TssPresetDash::LargeDash: pen.Dashes = {8, 3}; break;
    case TssPresetDash::DashDot: pen.Dashes = {4, 3, 1, 3}; break;
    case TssPresetDash::LargeDashDot: pen.Dashes = {8, 3, 1, 3}; break;
    case TssPresetDash::LargeDashDotDot: pen.Dashes = {8, 3, 1, 3, 1, 3}; break;
    case TssPresetDash::SysDash: pen.Style = Qt::DashLine; break;
    case TssPresetDash::SysDot: pen.Style = Qt::DotLine; break;
    case TssPresetDash::SysDashDot: pen.Style = Qt::DashDotLine; break;
    case TssPresetDash::SysDashDotDot: pen.Style = Qt::DashDotDotLine; break;
    }
    // Only the presets that filled in lengths need the custom style; the Sys ones have already
    // chosen a dash style built into Qt.
    if (!pen.Dashes.empty())
        pen.Style = Qt::CustomDashLine;
    // Square ends would lengthen each dash by half a pen width on both sides and close the
    // one-unit gaps of Dot, so a square line gets flat dashes.
    pen.DashCap = cap == TssLineCap::Round ? Qt::RoundCap : Qt::FlatCap;
    return true;
}

// ssColorNone means no override, and the font's own colour then keeps its alpha. An override
// carries only red, green and blue and is therefore opaque.
QBrush CreateFontBrush(TssChartFont& font, TColor overrideColor)
{
    if (overrideColor == ssColorNone)
        return QBrush(ArgbToQColor(font.Color().GetARGB()));
    return QBrush(QColor(ColorRed(overrideColor), ColorGreen(overrideColor), ColorBlue(overrideColor)));
}

// The style number is the row index into the table, so the rows must stay in this order and a new
// one can only go at the end.
QImage HatchTile(int style, QRgb foreground, QRgb background)
{
    // Each style as eight rows of eight pixels, the high bit leftmost; a set
    // bit takes the foreground colour.
    static const std::uint8_t kPatterns[53][8] = {
        {0xFF, 0, 0, 0, 0, 0, 0, 0},                              // horizontal
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},         // vertical
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},         // forward diagonal
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},         // backward diagonal
        {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},         // cross
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},         // diagonal cross
        {0x80, 0, 0, 0, 0x08, 0, 0, 0},                           // 5 %
        {0x80, 0, 0x08, 0, 0x80, 0, 0x08, 0},                     // 10 %
        {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0},                     // 20 %
        {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},         // 25 %
        {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},         // 30 %
        {0xAA, 0x54, 0xAA, 0x45, 0xAA, 0x54, 0xAA, 0x45},         // 40 %
        {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},         // 50 %
        {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55},         // 60 %
        {0x77, 0xDD, 0x77, 0xDF, 0x77, 0xDD, 0x77, 0xFD},         // 70 %
        {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD},         // 75 %
        {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF},         // 80 %
        {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF},         // 90 %
        {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},         // light downward diagonal
        {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},         // light upward diagonal
        {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99},         // dark downward diagonal
        {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99},         // dark upward diagonal
        {0xC1, 0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83},         // wide downward diagonal
        {0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1},         // wide upward diagonal
        {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},         // light vertical
        {0xFF, 0, 0, 0, 0xFF, 0, 0, 0},                           // light horizontal
        {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},         // narrow vertical
        {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0},                     // narrow horizontal
        {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},         // dark vertical
        {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},                     // dark horizontal
        {0, 0, 0x88, 0x44, 0x22, 0x11, 0, 0},                     // dashed downward diagonal
        {0, 0, 0x11, 0x22, 0x44, 0x88, 0, 0},                     // dashed upward diagonal
        {0xF0, 0, 0, 0, 0x0F, 0, 0, 0},                           // dashed horizontal
        {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08},         // dashed vertical
        {0x80, 0x04, 0x40, 0x02, 0x20, 0x01, 0x10, 0x08},         // small confetti
        {0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D},         // large confetti
        {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18},         // zig zag
        {0, 0x18, 0xA4, 0x03, 0, 0x18, 0xA4, 0x03},               // wave
        {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81},         // diagonal brick
        {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},         // horizontal brick
        {0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51},         // weave
        {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0xF0, 0xF0, 0xF0},         // plaid
        {0, 0x10, 0x08, 0x10, 0, 0x01, 0x80, 0x01},               // divot
        {0xAA, 0, 0x80, 0, 0x80, 0, 0x80, 0},                     // dotted grid
        {0x80, 0, 0x22, 0, 0x08, 0, 0x22, 0},                     // dotted diamond
        {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01},         // shingle
        {0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99},         // trellis
        {0x77, 0x89, 0x8F, 0x8F, 0x77, 0x98, 0xF8, 0xF8},         // sphere
        {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},         // small grid
        {0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99},         // small checker board
        {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},         // large checker board
        {0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82, 0x01},         // outlined diamond
        {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0},            // solid diamond
    };
    // The bound has to follow the size of the table; a number outside it gives a null image, not a
    // substitute pattern.
    if (style < 0 || style >= 53)
        return QImage();
    // Not premultiplied, because the loop stores the colours as they come, with whatever alpha
    // they have.
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        // The mask moves right with x: at x = 3 it is 0x80 >> 3 = 0x10, the fourth pixel from the
        // left.
        for (int x = 0; x < 8; ++x)
            line[x] = (kPatterns[style][y] & (0x80 >> x)) ? foreground : background;
    }
    return tile;
}

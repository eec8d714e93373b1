/*
 * Turns chart figures, pens and brushes into QPainter calls. Stroke is the centre: it chooses
 * between an inset stroke, a direct line and StrokeBands, then adds line ends to open figures.
 * StrokeBands splits a compound pen into parallel strokes, using OffsetPolyline to shift the
 * outline for each, and MakePen builds the QPen for the ordinary strokes. The painter belongs to
 * the caller and must outlive the surface; antialiasing and transforms set here stay in force on
 * it until changed.
 */
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"

#include "spreadsheet/drawingml/ChartVocabularies.h"

#include <QPainter>

#include <cmath>

namespace {

QPen MakePen(const TssChartPen& pen, double width)
{
    // A custom dash pen starts as solid because setDashPattern itself switches the style to
    // custom. Qt measures dash lengths in pen widths, so the same list stretches with `width`.
    QPen qpen(pen.Brush, width, pen.Style == Qt::CustomDashLine ? Qt::SolidLine : pen.Style,
              pen.Style == Qt::SolidLine ? pen.Cap : pen.DashCap, pen.Join);
    qpen.setMiterLimit(pen.MiterLimit);
    if (pen.Style == Qt::CustomDashLine) {
        QList<qreal> dashes(pen.Dashes.begin(), pen.Dashes.end());
        qpen.setDashPattern(dashes);
    }
    return qpen;
}

// The unit vector at right angles to a-b, (-dy, dx) / length: from (0, 0) to (10, 0) it is (0, 1).
// Coinciding points give a zero vector instead of a division by zero.
QPointF Normal(const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    return len > 0 ? QPointF(-d.y() / len, d.x() / len) : QPointF();
}

// The polyline moved sideways by `distance`, corners mitred.
QPolygonF OffsetPolyline(const QPolygonF& points, double distance, bool closed)
{
    const int n = int(points.size());
    QPolygonF result;
    for (int i = 0; i < n; ++i) {
        // An end of an open line has one neighbouring edge and borrows its normal for both sides;
        // a closed line wraps round through the modulo indices.
        const bool hasPrev = i > 0 || closed;
        const bool hasNext = i + 1 < n || closed;
        const QPointF prev = points[(i - 1 + n) % n];
        const QPointF next = points[(i + 1) % n];
        QPointF n1 = hasPrev ? Normal(prev, points[i]) : QPointF();
        QPointF n2 = hasNext ? Normal(points[i], next) : QPointF();
        if (!hasPrev)
            n1 = n2;
        if (!hasNext)
            n2 = n1;
        const QPointF sum = n1 + n2;
        // With unit normals, dot is 1 + cos of the turn, and sum / dot reaches exactly `distance`
        // from both edges. Normals (0, 1) and (-1, 0) with distance 2 give dot 1 and a shift of
        // (-2, 2).
        const double dot = 1 + QPointF::dotProduct(n1, n2);
        // Where the line nearly doubles back, dot approaches 0 and the mitre would shoot far out,
        // so the point then moves along the first normal only.
        result << (dot > 0.1 ? points[i] + sum * (distance / dot) : points[i] + n1 * distance);
    }
    return result;
}

} // namespace

TssChartPainterSurface::TssChartPainterSurface(QPainter& painter) : m_painter(painter) {}

bool TssChartPainterSurface::SetAntialiasing(bool on)
{
    // The previous setting is returned so that the caller can put it back.
    const bool previous = m_painter.testRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::Antialiasing, on);
    return previous;
}

void TssChartPainterSurface::Fill(const TssChartFigure& figure, const TssChartBrush& brush)
{
    m_painter.fillPath(figure.Path, brush.Brush);
}

void TssChartPainterSurface::StrokeBands(const QPainterPath& path, const TssChartPen& pen)
{
    if (pen.Compound.size() < 2) {
        m_painter.strokePath(path, MakePen(pen, pen.Width));
        return;
    }
    // Each pair of edges across the width is one band, drawn along the
    // outline moved to the band's middle.
    for (const QPolygonF& sub : path.toSubpathPolygons()) {
        // A closed subpath repeats its first point at the end. The repeat is dropped below, since
        // it would add an edge of no length and spoil the corner where the outline closes.
        const bool closed = sub.size() > 2 && sub.first() == sub.last();
        QPolygonF points = sub;
        if (closed)
            points.removeLast();
        // Compound holds edges as fractions of the width. With {0, 0.2, 0.8, 1} and width 10 the
        // bands have middles 0.1 and 0.9, so they are 2 wide and shifted by -4 and +4. An odd last
        // edge is ignored.
        for (std::size_t i = 0; i + 1 < pen.Compound.size(); i += 2) {
            const double a = pen.Compound[i];
            const double b = pen.Compound[i + 1];
            const QPolygonF band = OffsetPolyline(points, ((a + b) / 2 - 0.5) * pen.Width, closed);
            QPainterPath bandPath;
            bandPath.addPolygon(band);
            if (closed)
                bandPath.closeSubpath();
            TssChartPen one = pen;
            one.Cap = Qt::FlatCap;
            // The floor of 0.5 also keeps a band from reaching width 0, which QPen treats as a
            // one-pixel cosmetic line.
            m_painter.strokePath(bandPath, MakePen(one, std::max(0.5, (b - a) * pen.Width)));
        }
    }
}

void TssChartPainterSurface::Stroke(const TssChartFigure& figure, const TssChartPen& pen)
{
    if (pen.Alignment == TssPenAlignment::Inset && !figure.Open) {
        // Inside the outline only: twice the width, clipped to the figure.
        m_painter.save();
        // A stroke is centred on its outline, so at width 3 a stroke of 6 puts 3 inside and the
        // clip removes the 3 outside. Open figures have no inside and are stroked centred.
        m_painter.setClipPath(figure.Path, Qt::IntersectClip);
        TssChartPen twice = pen;
        twice.Width = pen.Width * 2;
        StrokeBands(figure.Path, twice);
        m_painter.restore();
    } else if (pen.Compound.size() < 2 && figure.Points.size() == 2 && figure.Path.elementCount() == 2) {
        // A plain segment, the most frequent outline of a chart (series
        // lines, gridlines, ticks): the painter's own line drawing.
        m_painter.setPen(MakePen(pen, pen.Width));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawLine(figure.Points[0], figure.Points[1]);
    } else {
        StrokeBands(figure.Path, pen);
    }
    if (figure.Open)
        DrawLineEnds(figure, pen);
}

// Draws the start end at the first point of the first subpath and the other at the last point of
// the last subpath. Curves are flattened first, so an end points along the last short piece of its
// curve.
void TssChartPainterSurface::DrawLineEnds(const TssChartFigure& figure, const TssChartPen& pen)
{
    if (pen.StartEnd.Type == TssLineEndType::None && pen.EndEnd.Type == TssLineEndType::None)
        return;
    const QList<QPolygonF> subs = figure.Path.toSubpathPolygons();
    if (subs.isEmpty())
        return;
    // `tip` the end point, `from` a point before it along the line.
    auto drawEnd = [this, &pen](const TssLineEnd& end, QPointF tip, QPointF from) {
        if (end.Type == TssLineEndType::None)
            return;
        // Without a length there is no direction to turn the cap to, so nothing is drawn.
        const QPointF d = tip - from;
        const double len = std::hypot(d.x(), d.y());
        if (len <= 0)
            return;
        const QPointF u = d / len;            // outward along the line
        const QPointF v(-u.y(), u.x());       // across
        const double w = pen.Width;
        const double L = LineEndSizeFactor(end.Length);
        const double W = LineEndSizeFactor(end.Width);
        // Cap coordinates: x across, y along the line, negative inwards, in pen widths.
        auto at = [&](double x, double y) { return tip + v * (x * w) + u * (y * w); };
        QPainterPath cap;
        switch (end.Type) {
        case TssLineEndType::Arrow: {
            QPainterPath lines;
            // The arrow is stroked, not filled, with its point one pen width behind the tip. The
            // round join reaches half a width further and so stays short of the end point.
            lines.moveTo(at(-W / 2, -L - 1));
            lines.lineTo(at(0, -1));
            lines.lineTo(at(W / 2, -L - 1));
            m_painter.strokePath(lines, QPen(pen.Brush, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            return;
        }
        // Diamond and oval are centred on the tip and reach half their length beyond it; stealth
        // and triangle have their point on it.
        case TssLineEndType::Diamond:
            cap.addPolygon(QPolygonF{at(W / 2, 0), at(0, L / 2), at(-W / 2, 0), at(0, -L / 2)});
            break;
        case TssLineEndType::Oval: {
            // The same mapping as `at` in matrix form, x along v and y along u, because an ellipse
            // cannot be listed as corner points.
            QTransform t(v.x() * w, v.y() * w, u.x() * w, u.y() * w, tip.x(), tip.y());
            QPainterPath unit;
            unit.addEllipse(QRectF(-W / 2, -L / 2, W, L));
            cap = t.map(unit);
            break;
        }
        case TssLineEndType::Stealth:
            cap.addPolygon(QPolygonF{at(0, 0), at(-W / 2, -L), at(0, -L / 2), at(W / 2, -L)});
            break;
        case TssLineEndType::Triangle:
            cap.addPolygon(QPolygonF{at(0, 0), at(-W / 2, -L), at(W / 2, -L)});
            break;
        default:
            return;
        }
        cap.closeSubpath();
        m_painter.fillPath(cap, pen.Brush);
    };
    const QPolygonF& first = subs.first();
    const QPolygonF& last = subs.last();
    if (first.size() >= 2)
        drawEnd(pen.StartEnd, first[0], first[1]);
    if (last.size() >= 2)
        drawEnd(pen.EndEnd, last[last.size() - 1], last[last.size() - 2]);
}

void TssChartPainterSurface::Text(const QString& text, const QRectF& layout, const QFont& font, const QBrush& brush,
                                  int flags)
{
    m_painter.save();
    m_painter.setFont(font);
    // QPainter draws text with the pen, so the brush travels inside one. Saving and restoring
    // keeps font and pen from leaking into later calls.
    m_painter.setPen(QPen(brush, 0));
    m_painter.drawText(layout, flags, text);
    m_painter.restore();
}

void TssChartPainterSurface::Transform(const QTransform& transform)
{
    // The true argument combines the new transform with the current one, applying the new one
    // first.
    m_painter.setWorldTransform(transform, true);
}

void TssChartPainterSurface::ResetTransform()
{
    // Goes back to no transform at all, not to the one before the last Transform.
    m_painter.resetTransform();
}

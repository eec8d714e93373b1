#pragma once
// The drawing backend of a chart: every shape, gridline, axis, legend and
// label draws through its primitives, which take the chart's style objects.
// A primitive asks the fill for a brush and fills, asks the line fill for a
// brush, makes it a pen with the line style and outlines; it answers whether
// it made a brush (something was painted). Chart angles are radians,
// counter-clockwise, as Qt's arcs run: they go to Qt as degrees unchanged.

#include "spreadsheet/paint/charts/ssChartBrushes.h"
#include "common/base/Rect.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <vector>

class IssChartSurface;
class TssChartFont;
struct TssChartFigure;

class TssChartBackendGdip {
public:
    TssChartBackendGdip() = default;
    ~TssChartBackendGdip();
    TssChartBackendGdip(const TssChartBackendGdip&) = delete;
    TssChartBackendGdip& operator=(const TssChartBackendGdip&) = delete;

    // One drawing on `surface`; antialiasing on.
    void BeginDraw(IssChartSurface& surface);
    void EndDraw();
    IssChartSurface* Surface() const { return m_surface; }
    bool SetSmoothing(bool on);

    bool DrawLine(int x1, int y1, int x2, int y2, IDefaultBorderStyleProvider* provider, TssShapeFillStyle* lineFill,
                  TssShapeLineStyle* line);
    bool DrawSegments(const std::vector<QLineF>& segments, const QRect& bounds, IDefaultBorderStyleProvider* provider,
                      TssShapeFillStyle* lineFill, TssShapeLineStyle* line);
    // Rectangles of primitives are edges (left, top, right, bottom); brush
    // bounds are x, y, width, height.
    bool DrawRectangle(const TRect& edges, IDefaultBorderStyleProvider* provider, TssShapeFillStyle* fill,
                       TssShapeFillStyle* lineFill, TssShapeLineStyle* line, bool smoothing);
    bool DrawPie(const TRect& edges, IDefaultBorderStyleProvider* provider, double start, double sweep,
                 TssShapeFillStyle* fill, TssShapeFillStyle* lineFill, TssShapeLineStyle* line,
                 const QRect& brushBounds);
    bool DrawEllipse(const TRect& edges, IDefaultBorderStyleProvider* provider, TssShapeFillStyle* fill,
                     TssShapeFillStyle* lineFill, TssShapeLineStyle* line, bool sphere);
    // The cardinal spline through all the points, drawn from segment `offset` for `segments` segments.
    bool DrawCurve(const std::vector<QPointF>& points, int offset, int segments, double tension,
                   IDefaultBorderStyleProvider* provider, TssShapeFillStyle* lineFill, TssShapeLineStyle* line,
                   const QRect& bounds);
    bool DrawPolygon(const std::vector<QPointF>& points, IDefaultBorderStyleProvider* provider, const QRect& bounds,
                     TssShapeFillStyle* fill, TssShapeFillStyle* lineFill, TssShapeLineStyle* line);
    bool DrawRingSector(const TRect& inner, const TRect& outer, double start, double sweep,
                        IDefaultBorderStyleProvider* provider, TssShapeFillStyle* fill, TssShapeFillStyle* lineFill,
                        TssShapeLineStyle* line);
    bool DrawMarker(TssMarkerSymbol symbol, int cx, int cy, float halfSize, IDefaultBorderStyleProvider* provider,
                    TssShapeFillStyle* fill, TssShapeFillStyle* lineFill, TssShapeLineStyle* line, bool fillIsDefault,
                    bool keepSize);

    // The font at the zoom; without one a 10-point default.
    static QFont CreateFont(const TssChartFont* font, double zoom);
    // Rotation in 60,000ths of a degree about (originX, originY); a box under the text when given.
    void DrawBoxedText(const QString& text, const QRectF& layout, int flags, const QFont& font, const QBrush& brush,
                       int rotation, double originX, double originY, TssShapeProperties* box);
    // Rotation about the centre (x, y), the text keeping its place.
    void DrawRotatedText(const QString& text, const QRectF& layout, int flags, const QFont& font, const QBrush& brush,
                         int rotation, double x, double y, TssShapeFillStyle* fill, TssShapeFillStyle* lineFill,
                         TssShapeLineStyle* line);

private:
    // Fills and outlines one figure; `bounds` for the brushes.
    bool Paint(TssChartFigure& figure, const QRect& bounds, IDefaultBorderStyleProvider* provider,
               TssShapeFillStyle* fill, TssShapeFillStyle* lineFill, TssShapeLineStyle* line,
               const QString& fillOperation, const QString& strokeOperation);
    // The text (and its box when a style is given) turned by `rotation` about (x, y).
    void DrawTextInBox(const QString& text, const QRectF& layout, int flags, const QFont& font, const QBrush& brush,
                       int rotation, double x, double y, TssShapeFillStyle* fill, TssShapeFillStyle* lineFill,
                       TssShapeLineStyle* line);
    bool PaintShadedBall(TssChartFigure& figure, const QRect& rect, TssShapeFillStyle* fill);
    void CheckAttached() const;

    IssChartSurface* m_surface = nullptr;
};

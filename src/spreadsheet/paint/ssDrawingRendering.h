#pragma once
// What the painter and the view ask of a drawing that draws itself (a chart)
// rather than stretching a graphic into its rectangle. The sheet model knows
// only what a drawing is; the object that renders a chart answers these
// beside the model's ISheetChart, and the painter and the view find them by
// asking the drawing for them. A drawing that answers neither is left out.

#include "common/base/Rect.h"

#include <QString>

class QPainter;

class IssDrawingRenderer {
public:
    virtual ~IssDrawingRenderer() = default;

    virtual bool IsTransparent() const = 0;
    // `rect` in control pixels; `zoom` 1 for 100 %. `forceBitmap` draws
    // through a white bitmap even where the sheet could show through (a
    // raster printer's page); the sheet view passes false.
    virtual void RenderToCanvas(QPainter& canvas, const TRect& rect, double zoom, bool forceBitmap) = 0;
};

class IssDrawingHints {
public:
    virtual ~IssDrawingHints() = default;

    // The hint of the part drawn at (x, y), relative to the drawing's
    // rectangle; false when that part has none.
    virtual bool GetHintText(int x, int y, QString& text) = 0;
};

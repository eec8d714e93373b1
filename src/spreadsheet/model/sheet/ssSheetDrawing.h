#pragma once
// Drawings placed on a sheet: what a drawing is (its anchor, z-order, macro,
// identity and the ranges it reads) and the interfaces through which the sheet
// reaches pictures (answered by the host) and charts (answered by the chart
// model). How a drawing is painted, what hint it shows under the pointer and
// how it is written to a file: a drawing that draws itself answers
// `Renderer()` and `Hints()` (below), and the chart part writers of
// `spreadsheet/charts` and `spreadsheet/xlsx` write charts.
// Drawings are shared through counted references; a copied sheet owns its own
// copies of its drawings.

#include "common/base/Rect.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>

class QImage;
class TssSheet;
class TNumberFormat;
struct TssRect;

enum class TssAnchorKind : uint8_t { Absolute = 0, OneCell = 1, TwoCell = 2 };

// Offsets and sizes in EMU (914400 per inch). For an absolute anchor FromX and
// FromY are the position on the sheet.
struct TssDrawingAnchor {
    TssPoint From;   // 0: none
    int32_t FromX = 0;
    int32_t FromY = 0;
    TssPoint To;
    int32_t ToX = 0;
    int32_t ToY = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    TssAnchorKind Kind = TssAnchorKind::Absolute;

    bool operator==(const TssDrawingAnchor&) const = default;
};

void ClearDrawingAnchor(TssDrawingAnchor& anchor);
// A two-cell anchor with a To cell moves it by the same column and row delta.
// A move that would leave the sheet raises EArgumentOutOfRangeException and
// leaves the anchor unchanged.
void MoveDrawingAnchor(TssDrawingAnchor& anchor, const TssPoint& newFrom);

class QPainter;

// What the painter and the view ask of a drawing that draws itself (a chart)
// rather than stretching a graphic into its rectangle; the painting layer
// implements them, the model only names them.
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

class ISheetDrawing {
public:
    virtual ~ISheetDrawing() = default;

    virtual void SetMacro(const QString& text) = 0;
    virtual QString GetMacro() const = 0;
    virtual void SetAnchor(const TssDrawingAnchor& anchor) = 0;
    virtual TssDrawingAnchor GetAnchor() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual int GetZOrder() const = 0;
    virtual void SetZOrder(int zOrder) = 0;
    // A clickable drawing (a picture with an action) offers its clicks to the workbook.
    virtual bool IsClickable() const = 0;
    // True when a row shift at `band` on `changedSheet` touches the anchor or a reference.
    virtual bool ReferencesArea(TssSheet* changedSheet, const TssRect& band) const = 0;
    virtual bool ShiftReferences(TssSheet* changedSheet, const TssRect& band, int rowDelta) = 0;
    // A drawing that draws itself answers these; a graphic stretched into its
    // rectangle (and a drawing left out of painting) answers none.
    virtual IssDrawingRenderer* Renderer() { return nullptr; }
    virtual IssDrawingHints* Hints() { return nullptr; }
};

class ISheetPicture : public ISheetDrawing {
public:
    // The graphic to stretch into the drawing's rectangle.
    virtual const QImage& GetGraphic() const = 0;
    // The graphic's bytes as they were read, the graphic being what they
    // decoded to, and their format's extension without dot ("jpg"), so that
    // a file export can store them unchanged without decoding them again;
    // empty when only the decoded graphic is kept.
    virtual QByteArray GetEncodedGraphic(QString& /*extension*/) const { return QByteArray(); }
    virtual void LoadGraphic(const QString& fileName) = 0;
    virtual void SetGraphic(const QImage& graphic) = 0;
    // An independent copy (graphic, anchor, action, visibility) placed on `target`.
    virtual std::shared_ptr<ISheetPicture> Clone(TssSheet* target) const = 0;
};

// From the source workbook's number formats to the target's (null for General).
using TNumberFormatMap = std::unordered_map<const TNumberFormat*, TNumberFormat*>;

class ISheetChart : public ISheetDrawing {
public:
    virtual QString GetName() const = 0;
    virtual void SetName(const QString& name) = 0;
    // A new chart on `target` (which must be a sheet) with its number formats
    // translated through `map`; no map within one workbook.
    virtual std::shared_ptr<ISheetChart> CloneToSheet(TssSheet* target, const TNumberFormatMap* map) const = 0;
    // Nothing when the names are the same name.
    virtual void RenameSheetReferences(const QString& oldName, const QString& newName) = 0;
    // The values it reads may have changed (called after each recalculation):
    // whatever was made of them before is stale.
    virtual void Invalidate() = 0;
    virtual void ReplaceNumberFormat(const TNumberFormat* oldFormat, TNumberFormat* newFormat) = 0;
    // The cells its series read from their sheets: what drawing it costs.
    virtual std::int64_t DataCells() const = 0;
};

using ISheetDrawingPtr = std::shared_ptr<ISheetDrawing>;
using ISheetPicturePtr = std::shared_ptr<ISheetPicture>;
using ISheetChartPtr = std::shared_ptr<ISheetChart>;

#pragma once
// The cells that show host images (editor kind ckImages): the layout asks
// where the images go, the painter asks the host to draw them. A workbook's
// host that shows such cells implements this beside IssWorkbookHost; the view
// finds it on the host (HostPart), so the model's host interface carries
// nothing of painting.

#include "common/base/Rect.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/workbook/ssHostRelay.h"

#include <QFont>

#include <vector>

class TssSheet;
class TssCanvasWrapper;
struct TssTextParameters;

class IssCellImagesHost {
public:
    virtual ~IssCellImagesHost() = default;

    // The image rectangles in control pixels for the cell's rectangle `rect`;
    // `font` is the cell's own font at the zoom, which its text is drawn in.
    virtual std::vector<TRect> CellImages(TssSheet*, const TssPoint& /*cell*/, double /*zoom*/, const TRect& /*rect*/,
                                          const QFont& /*font*/)
    {
        return {};
    }
    virtual void DrawCellImages(TssSheet*, const TssPoint& /*cell*/, TssCanvasWrapper&, const TssTextParameters&,
                                const std::vector<TRect>& /*images*/, const TRect& /*rect*/)
    {
    }
};

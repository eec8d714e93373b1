#pragma once
// The cells that show host images (editor kind ckImages): the layout asks
// where the images go, the painter asks the host to draw them. A workbook's
// host that shows such cells implements this beside IssWorkbookHost; the view
// finds it by asking the host for it, so the model's host interface carries
// nothing of painting.

#include "common/base/Rect.h"

#include <vector>

class TssSheet;
class TssCanvasWrapper;
struct TssTextParameters;

class IssCellImagesHost {
public:
    virtual ~IssCellImagesHost() = default;

    // The image rectangles are in control pixels (1-based cell).
    virtual void OnGetImages(TssSheet*, double /*zoom*/, std::vector<TRect>& /*images*/, const TRect& /*cell*/,
                             int /*row*/, int /*col*/)
    {
    }
    virtual void OnDrawImages(TssSheet*, TssCanvasWrapper&, const TssTextParameters&,
                              const std::vector<TRect>& /*images*/, const TRect& /*rect*/, int /*row*/, int /*col*/)
    {
    }
};

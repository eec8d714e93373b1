#pragma once
// The preview of a conditional-format rule, as the rule editors show it: a
// classic rule's fill and font on a sample text, an icon set's icons, a data
// bar at three quarters, a colour scale's gradient. It lives with the
// painting rather than on the rule because the model sits below it.

#include "common/base/Rect.h"

class TssCanvasWrapper;
class TssMFCRule;

inline constexpr const char16_t* ssMFCSampleText = u"AaBbCcYyZz";

// Nothing without a painter. A colour scale needs at least two colours
// (assertion).
void DrawMFCRuleSample(TssCanvasWrapper& canvas, const TssMFCRule& rule, const TRect& rect);

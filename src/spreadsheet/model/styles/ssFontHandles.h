#pragma once
// Platform fonts of font entries, and the pixel metrics painting reads from
// an entry so that it never measures a font of its own at 100 % zoom.

#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

// Whether a screen can measure text (a GUI application is running).
bool ScreenAvailable();

// A font of the entry's face ("Default" stands for "Arial"), style bits and
// rotation, `pixelHeight` pixels high. With `smallSizeHandling`, a font smaller
// than 7 points on the screen is drawn without antialiasing.
QFont CreateFontHandle(const TssFontRec& entry, int pixelHeight, bool smallSizeHandling);
// Fills the entry's text margin, line height, "##" width, "0" width and
// height from its handle; all 0 without a screen.
void MeasureFontMetrics(TssFontRec& entry);

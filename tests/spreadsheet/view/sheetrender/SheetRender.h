#pragma once
// Lays a fixture's active sheet out on a client rectangle of its size and
// paints it into an image, as the view control does into its back buffer.

#include "SheetFixture.h"

#include <QImage>

QImage RenderSheetFixture(TSheetFixture& fixture);
// The same for the active sheet of any workbook, from a top-left cell (0-based).
QImage RenderWorkbookSheet(TssWorkbook& workbook, QSize size, int leftCol = 0, int topRow = 0);

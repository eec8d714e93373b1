#pragma once
// Lays a fixture's active sheet out on a client rectangle of its size and
// paints it into an image, as the view control does into its back buffer.

#include "SheetFixture.h"

#include <QImage>

QImage RenderSheetFixture(TSheetFixture& fixture);

#pragma once
// A picture of plain red, easy to find in a printed page's pixels, added to a
// sheet from the top left corner of cell `from` (one-cell anchor), its size
// in screen pixels.

#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/sheet/ssSheetDrawing.h"

#include <QImage>

inline ISheetPicturePtr AddRedPicture(TssSheet& sheet, const TssPoint& from, int width, int height)
{
    constexpr int kEmuPerPixel = 9525;
    ISheetPicturePtr picture = sheet.CreatePicture();
    TssDrawingAnchor anchor;
    anchor.Kind = TssAnchorKind::OneCell;
    anchor.From = from;
    anchor.Width = width * kEmuPerPixel;
    anchor.Height = height * kEmuPerPixel;
    picture->SetAnchor(anchor);
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    picture->SetGraphic(red);
    sheet.Pictures().push_back(picture);
    return picture;
}

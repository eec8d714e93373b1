/*
 * Maps a file extension to a picture kind by searching a small fixed table.
 */
#include "common/system/GraphicClass.h"

TGraphicClass GraphicClassFromExtension(const QString& extension)
{
    struct TRow {
        const char* Extension;
        TGraphicClass Class;
    };
    static const TRow kRows[] = {
        {".jpg", TGraphicClass::JPEG},     {".jpeg", TGraphicClass::JPEG}, {".bmp", TGraphicClass::Bitmap},
        {".ico", TGraphicClass::Icon},     {".emf", TGraphicClass::Metafile}, {".wmf", TGraphicClass::Metafile},
        {".png", TGraphicClass::PNG},
    };
    // The rows are in lower case, so ".JPG" matches once lowered; "jpg" without its dot gives
    // None.
    const QString lower = extension.toLower();
    for (const TRow& row : kRows) {
        if (lower == QLatin1String(row.Extension))
            return row.Class;
    }
    return TGraphicClass::None;
}

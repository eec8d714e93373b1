#pragma once
// The picture kind that reads a file, by its extension.

#include <QString>

enum class TGraphicClass { None, JPEG, Bitmap, Icon, Metafile, PNG };

// `extension` with its dot, compared in lower case: ".jpg"/".jpeg" JPEG,
// ".bmp" bitmap, ".ico" icon, ".emf"/".wmf" metafile, ".png" PNG; None otherwise.
TGraphicClass GraphicClassFromExtension(const QString& extension);

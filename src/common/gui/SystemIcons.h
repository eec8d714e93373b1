#pragma once
// The icons behind the indexes of GetSystemIconIndex.

#include <QIcon>

// The theme's icon for the file type of `index`, or the style's generic file
// icon when the theme has none.
QIcon SystemIcon(int index);

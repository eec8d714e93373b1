#pragma once
// The file-type icons of lists: one index per file type, decided from the file
// name alone (the file need not exist). Index 0 is the generic document.

#include <QString>

// The index of the icon of `fileName`'s type; the same type always gives the
// same index during a run.
int GetSystemIconIndex(const QString& fileName);
// The type (MIME name) behind an index; the generic type for an unknown index.
QString SystemIconTypeName(int index);
// The icon-theme name of the type behind an index ("application-pdf").
QString SystemIconThemeName(int index);

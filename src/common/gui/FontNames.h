#pragma once
// Font names checked against the installed scalable (TrueType-like) families.

#include <QString>
#include <QStringList>

// The installed scalable families, sorted; built on first use and kept for the
// run (GUI thread).
const QStringList& InstalledFontFamilies();

// With `check` false the name unchanged; otherwise the name when it is an
// installed scalable family (compared without regard to case), else
// "Microsoft Sans Serif".
QString ValidateFontName(const QString& fontName, bool check);

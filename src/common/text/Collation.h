#pragma once
// The one source of the program's locale-aware text comparison. "The user's
// locale" is Qt's default locale (QLocale()), which the start-up sets from the
// user's format settings; a comparison made after it changes follows it. The
// invariant locale is US English, for what must sort alike everywhere.
//
// Collators are costly to build, so each thread keeps the ones it made (in
// its thread spares) and builds one again only when the default locale has
// changed since.

#include <QStringView>

enum class TCollationLocale { User, Invariant };

// <0, 0 or >0 as `a` sorts before, with or after `b`.
int CollateTexts(QStringView a, QStringView b, Qt::CaseSensitivity caseSensitivity,
                 TCollationLocale locale = TCollationLocale::User);

#pragma once
// The one source of the program's locale-aware text comparison. "The user's
// locale" is Qt's default locale (QLocale()), which the start-up sets from the
// user's format settings through SetUserLocale; a comparison made after it
// changes follows it. The invariant locale is US English, for what must sort
// alike everywhere.
//
// Collators are costly to build, so each thread keeps the ones it made and
// builds one again only when SetUserLocale has been called since: a
// comparison reads one counter, it builds no locale to find out.

#include <QStringView>

class QLocale;

enum class TCollationLocale { User, Invariant };

// <0, 0 or >0 as `a` sorts before, with or after `b`.
int CollateTexts(QStringView a, QStringView b, Qt::CaseSensitivity caseSensitivity,
                 TCollationLocale locale = TCollationLocale::User);

// Makes `locale` Qt's default locale, the user's, and has every thread's
// collators follow it. The program's one way of setting the default locale:
// one set by QLocale::setDefault alone goes unseen by kept collators.
void SetUserLocale(const QLocale& locale);

#pragma once
// The formula language of new questionnaire workbooks, chosen once when the
// questionnaire model starts, from the primary language of the user's locale.
// Formula languages are numbered 0 to 10: English, Danish, Dutch, Finnish,
// French, German, Italian, Norwegian, Portuguese, Spanish, Swedish.

#include "common/text/LocaleInfo.h"

#include <QLocale>

class TQstFormulaLanguage {
public:
    static void Initialize();
    // English until Initialize has run.
    static int Default();
    // For tests and for a locale chosen by other means.
    static void SetDefault(int language);

    // The formula language of a primary language number (a locale id's low
    // 10 bits); 0 for every language without formulas of its own.
    static int FromPrimaryLanguage(int primaryLanguage);
    static int FromLocaleId(TLocaleId locale);
    static int FromLocale(const QLocale& locale);

    // The primary language number of a locale's language; 0 when it is none
    // of the formula languages'.
    static int PrimaryLanguageOf(const QLocale& locale);
};

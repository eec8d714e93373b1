#pragma once
// Runs a check of what a window shows once for each interface language at 96
// and at 144 pixels per inch, with that language and resolution in force.

#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <gtest/gtest.h>

#include <QString>

// `check` gets the language, the pixels per inch and a name suffix for
// pictures ("fr-96dpi"); failures are traced with both. The resolution goes
// back to 96 afterwards.
template <typename FCheck>
void ForEachLanguageAndResolution(FCheck&& check)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        for (const int ppi : {96, 144}) {
            const QString suffix = QStringLiteral("%1-%2dpi").arg(language == lgFrench ? "fr" : "en").arg(ppi);
            SCOPED_TRACE(suffix.toStdString());
            Languages()->SetLanguage(language);
            TScreenMetrics::SetPixelsPerInch(ppi);
            check(language, ppi, suffix);
        }
    }
    TScreenMetrics::SetPixelsPerInch(96);
}

#pragma once
// The engine's own texts (readers' and writers' messages): the session's
// language once a language manager is installed, English before, as the
// format's tools write them for the tools and tests that install none.

#include "common/base/HxFormat.h"
#include "common/lang/LanguageStrings.h"

#include <QString>

QString EngineText(const TLanguageStrings& record);
template <typename... Args>
QString EngineTextFmt(const TLanguageStrings& record, const Args&... args)
{
    return Format(EngineText(record), args...);
}

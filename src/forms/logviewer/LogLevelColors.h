#pragma once
// The colours of the server log's lines by level name, made when the log
// viewer module starts and freed when it ends. Names match exactly; a name not
// in the table is black.

#include "common/containers/StringDictionary.h"
#include "common/base/ColorValue.h"

class TLogLevelColors {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();

    // Raises the assertion exception outside Initialize..Finalize.
    static const TStringDictionary<TColor>& Table();
    static TColor ColorOf(const QString& levelName);
};

#pragma once
// How typed text becomes a cell value (through the value manager's reader)
// or a formula (through the formula compiler).

#include "common/base/FormatSettings.h"
#include "common/base/HxException.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/values/ssValue.h"

class TssFormula;
class TssCell;

// The value of a typed text that is no formula (an apostrophe forces a
// string; `forceText` makes any text a string).
TssValuePtr ParseTypedValue(const QString& text, const TFormatSettings& settings, bool forceText,
                            TssFnctLanguage language);
// A new formula for the cell's workbook with the cell as its origin, compiled
// from the text; answered even when it does not compile.
TssFormula* CompileTypedFormula(const TssCell& cell, const QString& text, const TFormatSettings& settings,
                                TssFnctLanguage language);

#pragma once
// How typed text becomes a cell value or a formula. The value manager and the
// formula compiler that do this are not part of the program yet: until they
// are, both conversions raise ETypedTextUnavailable, so that no cell ever
// receives a guessed value.

#include "common/base/FormatSettings.h"
#include "common/base/HxException.h"
#include "spreadsheet/calc/names/ssFnctNames.h"

class TssValue;
class TssFormula;
class TssCell;

class ETypedTextUnavailable : public Exception {
public:
    using Exception::Exception;
};

// The value of a typed text that is no formula (an apostrophe forces a
// string; `forceText` makes any text a string). A new value the caller owns.
TssValue* ParseTypedValue(const QString& text, const TFormatSettings& settings, bool forceText,
                          TssFnctLanguage language);
// A new formula for the cell's workbook with the cell as its origin, compiled
// from the text; answered even when it does not compile.
TssFormula* CompileTypedFormula(const TssCell& cell, const QString& text, const TFormatSettings& settings,
                                TssFnctLanguage language);

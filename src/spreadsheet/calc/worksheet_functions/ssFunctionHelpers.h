#pragma once
// What the function families share: registering one function with its
// localised names, and the walk over arguments that reads references cell by
// cell, column by column, each column from the top.

#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/values/ssKeptRanges.h"
#include "spreadsheet/model/values/ssValue.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

TssFunction* RegisterFamilyFunction(TssFunctionRepository& repository, const QString& category,
                                    const char* englishName, TssFunctionCallback callback, int minArgs,
                                    int maxArgs);


// A plain number (number kind 1); a value that is not finite is #NUM!.
TssValuePtr NumberValue(double x);

// Calls `visit` for each argument from `first` on, a reference cell by cell
// over its clipped rectangle; stops when `visit` returns false. A reference
// without a sheet is visited as the error #REF!.
void ForEachArgumentValue(const TssValueList& arguments, int first,
                          const std::function<bool(const TssValue& value)>& visit);

// The argument reduced to one value at the calling cell. Inline: every
// function reads its arguments so, and most are no references.
inline const TssValue* ResolveArgument(const TssValueList& arguments, int index, const TssFunctionExtra& extra,
                                       bool strict = true)
{
    const TssValue* value = arguments.GetItem(index);
    return value->IsReference() ? TssValue::GetValueAt(value, extra.Col, extra.Row, strict) : value;
}

// The cell whose formula calls the function.
inline TssCallerCell CallerOf(const TssFunctionExtra& extra) { return {extra.Sheet, extra.Col, extra.Row}; }

// ---- argument readers of the lookup, date-time and own families ----

class TssValueManager;

// The argument at the calling cell as an integer or a text: null when it
// converts (or is past the list, leaving the output as it was), else the
// answer to give: a copy of the error met there, or #VALUE!.
TssValuePtr ReadIntegerArgument(const TssValueList& arguments, int index, const TssFunctionExtra& extra,
                                const TssValueManager& manager, int32_t& n, bool strict = true);
TssValuePtr ReadTextArgument(const TssValueList& arguments, int index, const TssFunctionExtra& extra,
                             const TssValueManager& manager, QString& text);
// The argument is there and not an omitted (empty) one.
bool HasArgument(const TssValueList& arguments, int index);
// The reference of a value when it lies on a sheet, else null.
const TReference* SheetReference(const TssValue& value);
// The argument at the calling cell as a number: null when it converts, else
// the answer to give: a copy of the error met there, or #VALUE!.
TssValuePtr NumberArg(const TssValueList& arguments, int index, TssValueManager* manager,
                      const TssFunctionExtra& extra, double& x, bool strict = true);
// The cells a function walks in a reference: a cell's own range, else the
// rectangle clipped to the sheet.
TssRect WalkedRect(const TReference& ref);

// One row of a family's registration table; RegisterFamilyTable registers
// the rows in the order given (the functions' ids follow it).
struct TFamilyFunctionRow {
    const char* name;
    TssFunctionCallback callback;
    int minArgs;
    int maxArgs;
    bool volatileResult = false;
    bool prefixed = false;
    // The callback's twin that gives into a result, if the family wrote one.
    TssFunctionResultCallback resultCallback = nullptr;
};
void RegisterFamilyTable(TssFunctionRepository& repository, const QString& category,
                         std::initializer_list<TFamilyFunctionRow> rows);

#pragma once
// What the function families share: registering one function with its
// localised names, and the walk over arguments that reads references cell by
// cell, column by column, each column from the top.

#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/model/values/ssValue.h"

#include <functional>
#include <initializer_list>

TssFunction* RegisterFamilyFunction(TssFunctionRepository& repository, const QString& category,
                                    const char* englishName, TssFunctionCallback callback, int minArgs,
                                    int maxArgs);

struct TFamilyFunction {
    const char* Name;
    TssFunctionCallback Callback;
    int MinArgs;
    int MaxArgs;
};
// Registers the functions of a family in the order given.
void RegisterFamilyFunctions(TssFunctionRepository& repository, const QString& category,
                             std::initializer_list<TFamilyFunction> functions);

// A plain number (number kind 1); a value that is not finite is #NUM!.
TssValuePtr NumberValue(double x);

// Calls `visit` for each argument from `first` on, a reference cell by cell
// over its clipped rectangle; stops when `visit` returns false. A reference
// without a sheet is visited as the error #REF!.
void ForEachArgumentValue(const TssValueList& arguments, int first,
                          const std::function<bool(const TssValue& value)>& visit);

// The argument reduced to one value at the calling cell.
const TssValue* ResolveArgument(const TssValueList& arguments, int index, const TssFunctionExtra& extra,
                                bool strict = true);

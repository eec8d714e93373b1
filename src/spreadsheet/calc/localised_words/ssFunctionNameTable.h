#pragma once
// The name table of the function repository: every name the formula
// languages give to the worksheet functions, the error values, the colour
// words of number formats and the languages themselves, in one fixed order:
//   0..8     the first family of the system's own functions (OMB...)
//   9..15    the seven HXMS. aliases, empty until BuildFunctionAliasNames
//   16..27   the second family of the system's own functions (HX...)
//   28..184  the 157 standard functions (from function-names.tsv)
//   185..195 the error names, in their static order
//   196..204 the colour words
//   205      the language codes "EN" ... "SV"

#include "spreadsheet/calc/localised_words/ssFnctNames.h"

constexpr int ssFunctionNameCount = 206;
constexpr int fntOwnOmbFirst = 0;
constexpr int fntAliasFirst = 9;
constexpr int fntOwnHxFirst = 16;
constexpr int fntStandardFirst = 28;
constexpr int fntErrorFirst = 185;
constexpr int fntColorFirst = 196;
constexpr int fntLanguageCodes = 205;
constexpr int ssStandardFunctionCount = 157;

// The entry at a position of the table; an empty entry outside 0..205.
const TssFnctNames& GetFunctionNameEntry(int index);
// The position of the function entry (0..184) whose English name is the
// text, compared exactly; -1 when there is none.
int FindFunctionNameEntry(const QString& englishName);
// The names of a function by its English name, for the registration
// routines; raises when the table has no such function.
const TssFnctNames& GetFunctionNames(const QString& englishName);

// Fills the seven alias entries ("HXMS." and the names of SUM, COUNT, COUNTA,
// MIN, MAX, AVERAGE and CONCATENATE in each language). Run at start-up,
// before any function is registered; running it again changes nothing. The
// table itself is made on its first reading, so at start-up this only asks
// for the aliases; any reading from then on sees them. That first reading may
// come from several threads at once.
void BuildFunctionAliasNames();
bool FunctionAliasNamesBuilt();
// Frees the table at shutdown; a later use builds it again, aliases empty.
void ReleaseFunctionNameTable();

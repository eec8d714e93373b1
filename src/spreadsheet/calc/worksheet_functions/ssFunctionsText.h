#pragma once
// The worksheet functions of the category "Text": character codes,
// concatenation, comparison, search, extraction, replacement, case changes,
// trimming and conversions between numbers and texts. Positions and lengths
// count UTF-16 code units, the first at position 1.

#include <QtGlobal>

class TssFunctionRepository;
class TssWorkbook;

void RegisterTextFunctions(TssFunctionRepository& repository);

// The longest text a function or the "&" operator builds. Callers check the
// length before building, so that a chain of doubling texts stops at once
// instead of exhausting memory.
constexpr qsizetype ssMaxTextLength = 32767;
inline bool TextLengthFits(qsizetype length) { return length >= 0 && length <= ssMaxTextLength; }
// The same, and within what the texts the workbook's formulas compute have
// left (TssWorkbook::ComputedTextRoom): a text that could not be kept is
// not built. Without a workbook, the first bound alone.
bool TextLengthFits(qsizetype length, TssWorkbook* workbook);

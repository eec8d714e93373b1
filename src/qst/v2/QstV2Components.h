#pragma once
// The input components of an older questionnaire's grid: each kind reads its
// own codes from the keyword text, after the codes every kind shares, up to
// the token that ends it (code 0, 6 or 8, given back to the stream). The
// kinds that carry a list, a link or a source build it for their cell once
// their codes are read.

#include "spreadsheet/model/geometry/ssPoint.h"

#include <QString>

class TQstComponentDefinition;
class TQstSheet;
class TQstV2Reader;
class TQstV2Tokens;

// Reads `component`'s codes for `cell` (1-based) of `sheet`; a value the kind
// cannot take raises an Exception with the reader's message.
void LoadComponentFromV2(TQstV2Reader& reader, TQstComponentDefinition& component, TQstSheet& sheet,
                         const TssPoint& cell);

// The codes every kind takes: id, name, mandatory, customizable, display
// name. False for a code that is not one of them.
bool LoadCommonFromV2(TQstV2Reader& reader, TQstComponentDefinition& component);

// A double of the text that must be a number (bounds, sizes): NaN and the
// infinities are refused with "Invalid number for code %d".
double FiniteDoubleFromV2(const TQstV2Tokens& tokens);

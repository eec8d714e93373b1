#pragma once
// The rows of the server message table: each code with its text record.
// Several codes may point at one record.

#include "common/lang/LanguageStrings.h"

#include <QtGlobal>

#include <cstddef>

struct TServerMessageRow {
    qint32 Code;
    const TLanguageStrings* Text;
};

const TServerMessageRow* ServerMessageRows(std::size_t& count);

// The texts of the ranges 21000, 22000 and 24000, and the second line of the
// listed transposition codes.
extern const TLanguageStrings kFarrowkitLaunchRangeText;
extern const TLanguageStrings kTranspositionRangeText;
extern const TLanguageStrings kMailReceptionRangeText;
extern const TLanguageStrings kConsultDetailsLine;

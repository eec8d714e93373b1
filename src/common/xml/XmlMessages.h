#pragma once
// The program's own words for the parser errors a user can meet: libxml2's
// texts name its options and describe an amplification as a loop.

#include <QString>

// `library` (a libxml2 message, maybe with a line ending) said in the
// session's language when the program has its own text for it; otherwise
// `library` as it came.
QString XmlOwnMessage(const QString& library);

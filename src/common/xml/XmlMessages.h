#pragma once
// The program's own words for the parser errors a user can meet: libxml2's
// texts name its options and describe an amplification as a loop.

#include <QString>

// `library` (a libxml2 message, maybe with a line ending) said in the
// session's language when the program has its own text for it; otherwise
// `library` as it came.
QString XmlOwnMessage(const QString& library);

struct _xmlError;

// A document the parser stopped on, said in the session's language: where
// (line and column) and why, in the program's words for the faults a damaged
// or hand-edited file shows; a fault without such words keeps libxml2's
// description in an English session and is called malformed in a French one.
// `unclosed`: elements were still open where the parser stopped (the push
// parser reports a document cut short as content after its end).
QString XmlParseFailureMessage(const _xmlError* error, bool unclosed = false);

// An attribute whose value is not what it must be (a number too large, a
// word for a number), naming the attribute and the value.
QString XmlInvalidAttribute(const QString& value, const QString& name);
// The same for the engine's readers: English where no session language is set.
QString XmlInvalidAttributeInEngine(const QString& value, const QString& name);

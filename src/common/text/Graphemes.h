#pragma once
// Where a character ends: the code points of a UTF-16 text (a lone half of a
// pair is a code point of its own), and where a text may be cut without
// cutting a character as its reader sees it: never inside a pair of UTF-16
// units, never before the marks, joiners, variation selectors, skin tones or
// tags that finish a letter or an emoji, never after a zero-width joiner or a
// prepended sign (Arabic number signs U+0600..., which stand before the
// letters or digits they belong to), never between the two halves of a flag,
// nor between a carriage return and its line feed. Qt's own finder places
// boundaries inside pairs and emoji sequences when a run mixes Thai or
// Devanagari with emoji, and after prepended signs: these rules answer the
// same whatever the run. The one owner of these rules: names, messages and
// the pieces a long line is drawn by all cut by them.

#include <QString>

// The code point starting at `at`.
char32_t CodePointAt(QStringView text, qsizetype at);
// Where the code point ending before `at` starts.
qsizetype CodePointStartBefore(QStringView text, qsizetype at);
// Where the code point starting at `at` ends.
qsizetype CodePointEndAfter(QStringView text, qsizetype at);

// Whether `text` may be cut before the unit at `at` (0 and the size always).
bool IsCharacterBoundary(QStringView text, qsizetype at);
// The last boundary at or before `at` (clamped to the text).
qsizetype CharacterBoundaryAtOrBefore(QStringView text, qsizetype at);
// The first boundary after `at`; the size at the end.
qsizetype NextCharacterBoundary(QStringView text, qsizetype at);

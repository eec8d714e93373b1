#pragma once
// Where a text may be cut without cutting a character as its reader sees it:
// never inside a pair of UTF-16 units, never before the marks, joiners,
// variation selectors, skin tones or tags that finish a letter or an emoji,
// never after a zero-width joiner, never between the two halves of a flag,
// nor between a carriage return and its line feed. Qt's own finder places
// boundaries inside pairs and emoji sequences when a run mixes Thai or
// Devanagari with emoji: these rules answer the same whatever the run.

#include <QString>

// Whether `text` may be cut before the unit at `at` (0 and the size always).
bool IsCharacterBoundary(const QString& text, qsizetype at);
// The last boundary at or before `at` (clamped to the text).
qsizetype CharacterBoundaryAtOrBefore(const QString& text, qsizetype at);
// The first boundary after `at`; the size at the end.
qsizetype NextCharacterBoundary(const QString& text, qsizetype at);

#pragma once
// The reading direction of each character of a one-line text, resolved once
// so that a long line can be drawn in pieces, each with its own direction, in
// the order the whole line shows them.
//
// The levels are those Qt's painter gives a text it draws at a point (the
// Unicode bidirectional algorithm: weak types, bracket pairs, neutrals,
// implicit levels; trailing white space and TABs at the paragraph's level;
// boundary neutrals at their neighbours' lowest). A text that holds explicit
// embeddings, overrides or isolates, a paragraph or line separator, or an
// object replacement character is left to the painter's own layout.

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>
#include <vector>

// The paragraph's level: 1 when it reads right to left, that is when
// `direction` says so or, automatic, when the text's first strong letter does.
int ParagraphLevel(QStringView text, Qt::LayoutDirection direction);

// The level of every UTF-16 unit of `text` (odd: read right to left); a
// character of two units has the same level twice; none when all are 0.
// Nothing for a text the painter's own layout must resolve (above).
std::optional<std::vector<uint8_t>> LineBidiLevels(QStringView text, Qt::LayoutDirection direction);

// The indexes of parts of a line whose levels are `levels`, from left to
// right: from the highest level to the lowest odd one, every run of parts at
// that level or higher is reversed.
std::vector<int32_t> VisualOrder(const std::vector<uint8_t>& levels);

#pragma once
// The reading direction of a one-line text, resolved once so that a long line
// can be drawn in pieces, each with its own direction, in the order the whole
// line shows them.
//
// The levels are those of the Unicode bidirectional algorithm as ICU's
// `ubidi` resolves them (embeddings, overrides, isolates, paragraph
// separators, weak types, bracket pairs, neutrals, implicit levels, trailing
// white space and TABs at the paragraph's level), in one paragraph level for
// the whole line as the painter gives it. A line in which nothing can read
// right to left costs one scan of its characters and nothing more.

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>
#include <vector>

// A stretch of a line read at one level, in the text's order.
struct TssBidiRun {
    qsizetype End = 0;  // where it ends in the line, in UTF-16 units
    uint8_t Level = 0;  // odd: read right to left
};
using TssBidiRuns = std::vector<TssBidiRun>;

// The paragraph's level: 1 when it reads right to left, that is when
// `direction` says so or, automatic, when the text's first strong letter does.
int ParagraphLevel(QStringView text, Qt::LayoutDirection direction);

// Whether something in `text` may read right to left: a letter or number
// that does, or an embedding, override or isolate that may start such a
// run. Without one, a paragraph read left to right shows in its text's order.
bool MayReadRightToLeft(QStringView text);

// The runs of `text` read at one level, in a paragraph of `direction`; empty
// when nothing in it may read right to left (MayReadRightToLeft) in a
// paragraph read left to right: all of it reads left to right at level 0, in
// its own order, each letter as its script reads it. A line whose levels are
// resolved has a run at least, even when all are 0: an override may have
// made letters of a script read right to left read left to right. Nothing
// when the library cannot resolve it (out of memory, a text past its length).
std::optional<TssBidiRuns> LineBidiRuns(QStringView text, Qt::LayoutDirection direction);

// The indexes of parts of a line whose levels are `levels`, from left to
// right as the line shows them (rule L2).
std::vector<int32_t> VisualOrder(const std::vector<uint8_t>& levels);

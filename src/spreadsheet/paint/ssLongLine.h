#pragma once
// A long line's extent past a bound, at the cost of what passes the bound
// rather than of the whole line: shaping a cell of 32,766 characters takes
// milliseconds, and a page or a screen holds hundreds of such cells. A long
// line, whatever it holds and however it is aligned, is measured in pieces
// kept for the next paints, and drawn by the pieces a cell shows, in the
// order its reading directions show them (ssLineBidi).

#include <QFont>
#include <QString>
#include <Qt>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The shortest stretch measured: a text no longer is measured whole, as it always was.
inline constexpr qsizetype ssFirstLineStretch = 256;

// The start (`fromStart`) or the end of `text`, grown 64, 256, 1,024...
// characters at a time (never splitting a surrogate pair), whose width in
// `metrics` passes `width`, with that width; nothing when no stretch shorter
// than the text does. `Metrics` is QFontMetrics or QFontMetricsF. A cell
// shows a few words of its line: the first stretch is about that, so that a
// screen of long lines shapes little more than what it shows.
template <typename Metrics>
auto LineStretchPassing(const Metrics& metrics, const QString& text, decltype(metrics.horizontalAdvance(text)) width,
                      bool fromStart) -> std::optional<std::pair<QString, decltype(metrics.horizontalAdvance(text))>>
{
    for (qsizetype stretch = ssFirstLineStretch / 4; stretch < text.size(); stretch *= 4) {
        qsizetype length = stretch;
        if (fromStart && text[length - 1].isHighSurrogate())
            --length;
        if (!fromStart && text[text.size() - length].isLowSurrogate())
            ++length;
        QString part = fromStart ? text.left(length) : text.right(length);
        const auto measured = metrics.horizontalAdvance(part);
        if (measured > width)
            return std::pair{std::move(part), measured};
    }
    return std::nullopt;
}

// Where the whole line's layout starts an item for a change of script: a
// character of another script than the run's (characters common to all
// scripts, spaces, digits and punctuation, and marks go with the run before
// them; those at the line's start with the first script met). Shaping joins
// nothing across these places (a space after an Arabic word does not kern
// with the Latin letter after it), so the pieces cut there too. Empty for a
// line of Latin and common characters only (found by a scan).
std::vector<qsizetype> ScriptBreaks(QStringView text);

// A piece of a line: it ends where shaping joins nothing across the cut (no
// kerning, ligature, mark or Arabic joining), so that the pieces' widths add up
// to the whole line's and each piece drawn alone at its place shows what the
// whole line shows there. Its characters read in one direction; a TAB is a
// piece of its own, as wide as the whole line's next tab stop makes it.
struct TssLinePiece {
    uint32_t End : 23;    // where the piece ends in the line
    uint32_t Level : 7;   // its reading level: odd reads right to left (embeddings go up to 126)
    uint32_t Tab : 1;
    uint32_t NewItem : 1; // it starts a script's run (ScriptBreaks), shaped apart from what comes before
    int32_t Reach64 = 0; // the line's width from its start to the piece's end, in 1/64 pixel
};
using TssLinePieces = std::vector<TssLinePiece>;

// The length aimed at for a piece: a few words, about what a cell shows of a
// line, which is what is drawn of it.
inline constexpr qsizetype ssLinePiece = 32;

// A line measured in pieces, in its text's order.
struct TssLongLine {
    TssLinePieces Pieces;
    bool BothWays = false; // some piece reads right to left: they do not show in their text's order
    bool Directed = false; // its levels were resolved: its parts are measured and drawn as ShownPart gives them

    int Width() const { return int((int64_t(Pieces.back().Reach64) + 32) >> 6); }
    int32_t Start(int32_t piece) const { return piece == 0 ? 0 : int32_t(Pieces[size_t(piece) - 1].End); }
    int64_t Width64(int32_t piece) const
    {
        return int64_t(Pieces[size_t(piece)].Reach64) - (piece == 0 ? 0 : Pieces[size_t(piece) - 1].Reach64);
    }
    // The pieces' indexes from left to right, as the whole line shows them
    // (empty when they show in their text's order). Found at each paint: kept,
    // they would take half as much again as the pieces of a line whose words
    // change direction every few words, and a screen of them would no longer
    // be kept.
    std::vector<int32_t> Shown() const;
};

// The characters `start` to `end` of a line whose pieces there read at
// `level`, as they are measured and drawn: in a line whose levels were
// resolved (`directed`), under an override of the level's way (a painter's
// own direction flag orders a text's items, not the letters of a script read
// the other way, as an override in the line makes them), without the part's
// own embeddings, overrides and isolates, which take no room and would undo
// it; else as they stand.
QString ShownPart(const QString& text, qsizetype start, qsizetype end, int level, bool directed);

// What a thread keeps of the long lines it measured (their pieces, and the
// texts it alone holds: those shorter than a cell shares with its copies,
// which the display copies): room for the pieces of a screen of some 1,500
// lines of 20,000 characters, also when embeddings, overrides and isolates
// change their direction every few words (each change starts a piece), which
// 32 MB did not hold: every paint of such a screen measured each line again.
inline constexpr qsizetype ssKeptLongLineBytes = qsizetype(48) << 20;
// The longest line measured in pieces (a piece's end has 23 bits).
inline constexpr qsizetype ssLongestLongLine = (qsizetype(1) << 23) - 1;

// The pieces of a line longer than ssFirstLineStretch in `font`, read in a
// paragraph of `direction` (automatic: its first strong letter's; by default
// the application's, which a window's painter starts with, so that the
// layout and the paint of a line share its pieces), measured once and kept for the next
// paints (a screen is painted again at every scroll, selection or edit),
// ssKeptLongLineBytes a thread; nothing for a line that must be drawn whole:
// a short one, one wider than 2^25 pixels or longer than ssLongestLongLine,
// one holding a U+009C (which ends what a font's metrics measure). What is
// handed out stays valid as long as it is held.
std::shared_ptr<const TssLongLine> LongLinePieces(const QFont& font, const QString& text,
                                                  Qt::LayoutDirection direction);
std::shared_ptr<const TssLongLine> LongLinePieces(const QFont& font, const QString& text);

// The width of a line in `font` as QFontMetrics gives it, a long line's from its kept pieces.
int LineWidth(const QFont& font, const QString& text);

// Drops the kept lines whose text only the cache still holds (their
// workbook closed) and tells what the kept lines take: their pieces, the
// cache's bookkeeping and the texts it alone holds.
qsizetype SweptLongLineBytes();

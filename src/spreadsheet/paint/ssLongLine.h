#pragma once
// A long line's extent past a bound, at the cost of what passes the bound
// rather than of the whole line: shaping a cell of 32,766 characters takes
// milliseconds, and a page or a screen holds hundreds of such cells. A line
// whose whole width places it (centred), or whose visual order is not its
// text's (a letter read right to left), is measured in pieces kept for the
// next paints, and drawn by the pieces a cell shows.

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

// Whether every character of `text` reads left to right, so that its visual
// order is its text's and its start or end may be drawn apart from the rest.
bool ReadsLeftToRight(QStringView text);

// A piece of a line: it ends where shaping joins nothing across the cut (no
// kerning, ligature, mark or Arabic joining), so that the pieces' widths add up
// to the whole line's and each piece drawn alone at its place shows what the
// whole line shows there. Its characters read in one direction; a TAB is a
// piece of its own, as wide as the whole line's next tab stop makes it.
struct TssLinePiece {
    uint32_t End : 28;   // where the piece ends in the line
    uint32_t Level : 3;  // its reading level: odd reads right to left
    uint32_t Tab : 1;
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

    int Width() const { return int((int64_t(Pieces.back().Reach64) + 32) >> 6); }
    int32_t Start(int32_t piece) const { return piece == 0 ? 0 : int32_t(Pieces[size_t(piece) - 1].End); }
    int64_t Width64(int32_t piece) const
    {
        return int64_t(Pieces[size_t(piece)].Reach64) - (piece == 0 ? 0 : Pieces[size_t(piece) - 1].Reach64);
    }
    // The pieces' indexes from left to right, as the whole line shows them.
    std::vector<int32_t> Shown() const;
};

// What a thread keeps of the long lines it measured (their pieces, beside
// the texts their cells hold): room for the pieces of a screen of some 1,500
// lines of 20,000 characters, also when their words change direction every
// few words (each change starts a piece), which 8 MB did not hold: every
// paint of such a screen measured each line again.
inline constexpr qsizetype ssKeptLongLineBytes = qsizetype(32) << 20;
// The longest line measured in pieces (a piece's end has 28 bits).
inline constexpr qsizetype ssLongestLongLine = (qsizetype(1) << 28) - 1;

// The pieces of a line longer than ssFirstLineStretch in `font`, read in a
// paragraph of `direction` (automatic: its first strong letter's), measured
// once and kept for the next paints (a screen is painted again at every
// scroll, selection or edit), ssKeptLongLineBytes a thread; nothing for a
// line that must be drawn whole: a short one, one wider than 2^25 pixels or
// longer than ssLongestLongLine, one holding a U+009C (which ends what a font's metrics measure), or explicit
// embeddings, isolates and separators only a painter's own layout resolves.
// What is handed out stays valid as long as it is held.
std::shared_ptr<const TssLongLine> LongLinePieces(const QFont& font, const QString& text,
                                                  Qt::LayoutDirection direction = Qt::LayoutDirectionAuto);

// The width of a line in `font` as QFontMetrics gives it, a long line's from its kept pieces.
int LineWidth(const QFont& font, const QString& text);

#pragma once
// A long line's extent past a bound, at the cost of what passes the bound
// rather than of the whole line: shaping a cell of 32,766 characters takes
// milliseconds, and a page or a screen holds hundreds of such cells. A centred
// line, whose whole width places it, is measured in pieces kept for the next
// paints, and drawn by the pieces a cell shows.

#include <QFont>
#include <QHash>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// The shortest stretch measured: a text no longer is measured whole, as it always was.
inline constexpr qsizetype ssFirstLineStretch = 256;

// The start (`fromStart`) or the end of `text`, grown 256, 1,024, 4,096...
// characters at a time (never splitting a surrogate pair), whose width in
// `metrics` passes `width`, with that width; nothing when no stretch shorter
// than the text does. `Metrics` is QFontMetrics or QFontMetricsF.
template <typename Metrics>
auto LineStretchPassing(const Metrics& metrics, const QString& text, decltype(metrics.horizontalAdvance(text)) width,
                      bool fromStart) -> std::optional<std::pair<QString, decltype(metrics.horizontalAdvance(text))>>
{
    for (qsizetype stretch = ssFirstLineStretch; stretch < text.size(); stretch *= 4) {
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
// order is its text's and a part of it may be drawn apart from the rest.
bool ReadsLeftToRight(QStringView text);

// A line measured in pieces: each ends where shaping joins nothing across the
// cut, so that their widths add up to the whole line's and each piece drawn
// alone at its place shows what the whole line shows there.
struct TssLinePiece {
    int32_t End = 0;     // where the piece ends in the line
    int32_t Reach64 = 0; // the line's width from its start to the piece's end, in 1/64 pixel
};
using TssLinePieces = std::vector<TssLinePiece>;

// The length aimed at for a piece: a few words, about what a cell shows of a
// line, which is what is drawn of it.
inline constexpr qsizetype ssLinePiece = 32;

namespace ssLongLineDetail {

inline char32_t CodeAt(const QString& text, qsizetype at)
{
    const QChar c = text[at];
    return c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()
               ? QChar::surrogateToUcs4(c, text[at + 1])
               : char32_t(c.unicode());
}

inline bool JoinsOrMarks(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// The start of the character ending before `at`.
inline qsizetype CharacterBefore(const QString& text, qsizetype at)
{
    return text[at - 1].isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate() ? at - 2 : at - 1;
}

// A cut before `at` splits no character from its other half, its marks or a
// joiner, nor falls after a mark (kerning passes over marks to their base).
inline bool CutsBetweenCharacters(const QString& text, qsizetype at)
{
    return !text[at].isLowSurrogate() && !JoinsOrMarks(CodeAt(text, at)) &&
           !JoinsOrMarks(CodeAt(text, CharacterBefore(text, at)));
}

} // namespace ssLongLineDetail

// `text` cut into pieces of about `piece` characters, each measured in
// `metrics` (QFontMetricsF, or what keeps its widths). A cut falls after a
// space where one is near, else anywhere near, but only between two
// characters whose widths side by side are their widths alone (no kerning, no
// ligature joins them); past `piece` characters without such a place, between
// any two characters.
// Nothing for a line wider than 2^25 pixels, which is drawn whole.
template <typename Metrics>
TssLinePieces MeasureLinePieces(const Metrics& metrics, const QString& text, qsizetype piece = ssLinePiece)
{
    using namespace ssLongLineDetail;
    QHash<uint64_t, bool> apart; // a pair of characters -> shaped as they are alone
    auto keepsApart = [&](qsizetype at) {
        const qsizetype leftStart = CharacterBefore(text, at);
        const char32_t left = CodeAt(text, leftStart);
        const char32_t right = CodeAt(text, at);
        auto it = apart.constFind(uint64_t(left) << 32 | right);
        if (it == apart.constEnd()) {
            const QString l = text.mid(leftStart, at - leftStart);
            const QString r = text.mid(at, right > 0xFFFF ? 2 : 1);
            it = apart.insert(uint64_t(left) << 32 | right,
                              metrics.horizontalAdvance(l + r) == metrics.horizontalAdvance(l) + metrics.horizontalAdvance(r));
        }
        return *it;
    };
    auto cutFrom = [&](qsizetype from) {
        const qsizetype stop = std::min(text.size(), from + piece);
        for (qsizetype at = from; at < stop; ++at)
            if (text[at - 1] == u' ' && CutsBetweenCharacters(text, at) && keepsApart(at))
                return at;
        for (qsizetype at = from; at < stop; ++at)
            if (CutsBetweenCharacters(text, at) && keepsApart(at))
                return at;
        for (qsizetype at = from; at < text.size(); ++at)
            if (CutsBetweenCharacters(text, at))
                return at;
        return text.size();
    };
    TssLinePieces pieces;
    pieces.reserve(size_t(text.size() / piece + 1));
    int64_t reach = 0;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.size() - start > 2 * piece ? cutFrom(start + piece) : text.size();
        reach += std::llround(metrics.horizontalAdvance(text.mid(start, end - start)) * 64);
        if (reach > std::numeric_limits<int32_t>::max())
            return {};
        pieces.push_back({int32_t(end), int32_t(reach)});
        start = end;
    }
    return pieces;
}

// The pieces of a line longer than ssFirstLineStretch in `font`, measured once
// and kept for the next paints (a screen is painted again at every scroll,
// selection or edit); nothing for a line that must be drawn whole: a short
// one, one holding a letter read right to left, or a U+009C, which ends what
// a font's metrics measure. Valid until the next call.
const TssLinePieces* LongLinePieces(const QFont& font, const QString& text);

// The width of a line in `font` as QFontMetrics gives it, a long line's from its kept pieces.
int LineWidth(const QFont& font, const QString& text);

/*
 * Finds where one visible character ends and the next begins in UTF-16 text, so that combined
 * marks, joined emoji and flags are not split. IsCharacterBoundary makes the decision from the
 * code points on both sides of a position, and the two search functions step one code unit at a
 * time until it agrees. Positions lie between code units, from 0 to the text's size.
 */
#include "common/text/Graphemes.h"

#include <QChar>

#include <algorithm>

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// What finishes the character before it.
bool Extends(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        break;
    }
    // Skin tones, tags and SARA AM are not marks by category, so the test above would miss them.
    return c == kZeroWidthJoiner
        || (c >= 0xFE00 && c <= 0xFE0F)       // variation selectors
        || (c >= 0x1F3FB && c <= 0x1F3FF)     // skin tones
        || (c >= 0xE0020 && c <= 0xE007F)     // tags of subdivision flags
        || (c >= 0xE0100 && c <= 0xE01EF)     // more variation selectors
        || c == 0x0E33 || c == 0x0EB3;        // Thai and Lao SARA AM
}

// A sign written before the letters or digits it belongs to (Grapheme_Cluster_Break=Prepend).
bool IsPrepended(char32_t c)
{
    return (c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x0890 || c == 0x0891 ||
           c == 0x08E2 || c == 0x0D4E || c == 0x110BD || c == 0x110CD || c == 0x111C2 || c == 0x111C3 ||
           c == 0x1193F || c == 0x11941 || c == 0x11A3A || (c >= 0x11A84 && c <= 0x11A89) || c == 0x11D46 ||
           c == 0x11F02;
}

// What never joins a prepended sign: line ends and other controls.
bool IsControl(char32_t c)
{
    return c == u'\r' || c == u'\n' || (QChar::category(c) == QChar::Other_Control) ||
           c == 0x2028 || c == 0x2029;
}

} // namespace

// `at` must be a valid index. A surrogate without its partner is returned as its own value.
char32_t CodePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1]);
    return c.unicode();
}

// `at` must be at least 1 and at most the text's size.
qsizetype CodePointStartBefore(QStringView text, qsizetype at)
{
    return text[at - 1].isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate() ? at - 2 : at - 1;
}

qsizetype CodePointEndAfter(QStringView text, qsizetype at)
{
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? at + 2 : at + 1;
}

bool IsCharacterBoundary(QStringView text, qsizetype at)
{
    // Both ends count as boundaries, also in an empty text, which is what stops the searches
    // below.
    if (at <= 0 || at >= text.size())
        return true;
    if (text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return false;
    if (text[at - 1] == u'\r' && text[at] == u'\n')
        return false;
    const char32_t here = CodePointAt(text, at);
    const char32_t before = CodePointAt(text, CodePointStartBefore(text, at));
    if (Extends(here) || before == kZeroWidthJoiner)
        return false;
    if (IsPrepended(before) && !IsControl(here))
        return false;
    if (IsRegionalIndicator(here) && IsRegionalIndicator(before)) {
        // Flags are pairs from the start of their run.
        qsizetype count = 0;
        // Each indicator takes two code units, hence the step of 2. In a run of three, one
        // indicator precedes position 2, so there is no boundary; two precede position 4, so the
        // third starts a new character.
        for (qsizetype i = at; i >= 2 && IsRegionalIndicator(CodePointAt(text, CodePointStartBefore(text, i))); i -= 2)
            ++count;
        return count % 2 == 0;
    }
    return true;
}

qsizetype CharacterBoundaryAtOrBefore(QStringView text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    while (!IsCharacterBoundary(text, at))
        --at;
    return at;
}

qsizetype NextCharacterBoundary(QStringView text, qsizetype at)
{
    // Moves at least one unit, even from a boundary, so repeated calls advance until the end.
    at = std::max<qsizetype>(at, 0);
    do
        ++at;
    while (at < text.size() && !IsCharacterBoundary(text, at));
    return std::min(at, text.size());
}

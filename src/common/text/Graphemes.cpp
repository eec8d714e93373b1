#include "common/text/Graphemes.h"

#include <algorithm>

namespace {

char32_t CodePointAt(const QString& text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1]);
    return c.unicode();
}

// The code point that ends before `at`.
char32_t CodePointBefore(const QString& text, qsizetype at)
{
    const QChar c = text[at - 1];
    if (c.isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[at - 2], c);
    return c.unicode();
}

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
    return c == kZeroWidthJoiner
        || (c >= 0xFE00 && c <= 0xFE0F)       // variation selectors
        || (c >= 0x1F3FB && c <= 0x1F3FF)     // skin tones
        || (c >= 0xE0020 && c <= 0xE007F)     // tags of subdivision flags
        || (c >= 0xE0100 && c <= 0xE01EF)     // more variation selectors
        || c == 0x0E33 || c == 0x0EB3;        // Thai and Lao SARA AM
}

} // namespace

bool IsCharacterBoundary(const QString& text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return true;
    if (text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return false;
    if (text[at - 1] == u'\r' && text[at] == u'\n')
        return false;
    const char32_t here = CodePointAt(text, at);
    const char32_t before = CodePointBefore(text, at);
    if (Extends(here) || before == kZeroWidthJoiner)
        return false;
    if (IsRegionalIndicator(here) && IsRegionalIndicator(before)) {
        // Flags are pairs from the start of their run.
        qsizetype count = 0;
        for (qsizetype i = at; i >= 2 && IsRegionalIndicator(CodePointBefore(text, i)); i -= 2)
            ++count;
        return count % 2 == 0;
    }
    return true;
}

qsizetype CharacterBoundaryAtOrBefore(const QString& text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    while (!IsCharacterBoundary(text, at))
        --at;
    return at;
}

qsizetype NextCharacterBoundary(const QString& text, qsizetype at)
{
    at = std::max<qsizetype>(at, 0);
    do
        ++at;
    while (at < text.size() && !IsCharacterBoundary(text, at));
    return std::min(at, text.size());
}

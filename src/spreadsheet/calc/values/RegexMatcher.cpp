#include "spreadsheet/calc/values/RegexMatcher.h"

#include "common/base/HxException.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

TRegexMatcher::TRegexMatcher(const QString& pattern, bool ignoreCase)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_DOTALL;
    if (ignoreCase)
        options |= PCRE2_CASELESS | PCRE2_UCP;
    m_code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options,
                              &error, &offset, nullptr);
    if (!m_code)
        throw Exception(QStringLiteral("TRegexMatcher: invalid pattern at ") + QString::number(offset));
    m_data = pcre2_match_data_create_from_pattern_16(m_code, nullptr);
    m_context = pcre2_match_context_create_16(nullptr);
    if (!m_data || !m_context) {
        pcre2_match_data_free_16(m_data);
        pcre2_match_context_free_16(m_context);
        pcre2_code_free_16(m_code);
        throw std::bad_alloc();
    }
    pcre2_set_match_limit_16(m_context, MatchLimit);
    pcre2_set_depth_limit_16(m_context, DepthLimit);
}

TRegexMatcher::~TRegexMatcher()
{
    pcre2_match_context_free_16(m_context);
    pcre2_match_data_free_16(m_data);
    pcre2_code_free_16(m_code);
}

bool TRegexMatcher::Match(QStringView text, QString* matched) const
{
    qsizetype offset = 0;
    if (!Find(text, offset))
        return false;
    if (matched) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(m_data);
        *matched = text.mid(offset, qsizetype(ovector[1] - ovector[0])).toString();
    }
    return true;
}

bool TRegexMatcher::Find(QStringView text, qsizetype& offset) const
{
    // Texts may hold lone surrogates, so the subject is checked rather than trusted.
    const int rc = pcre2_match_16(m_code, reinterpret_cast<PCRE2_SPTR16>(text.utf16()), PCRE2_SIZE(text.size()), 0,
                                  0, m_data, m_context);
    if (rc <= 0)
        return false;
    offset = qsizetype(pcre2_get_ovector_pointer_16(m_data)[0]);
    return true;
}

// ---- wildcard texts without the engine ----

namespace {

bool IsHighSurrogate(char16_t c) { return (c & 0xFC00) == 0xD800; }
bool IsLowSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

// The unit the engine compares at `i`: a surrogate without its other half
// reads as U+FFFD, as texts are handed to it.
char16_t UnitAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (IsHighSurrogate(c))
        return i + 1 < text.size() && IsLowSurrogate(text[i + 1].unicode()) ? c : u'\uFFFD';
    if (IsLowSurrogate(c))
        return i > 0 && IsHighSurrogate(text[i - 1].unicode()) ? c : u'\uFFFD';
    return c;
}

// The offset after the character at `i`: a pair is one character.
qsizetype NextCharacter(QStringView text, qsizetype i)
{
    return IsHighSurrogate(text[i].unicode()) && i + 1 < text.size() && IsLowSurrogate(text[i + 1].unicode()) ? i + 2
                                                                                                            : i + 1;
}

} // namespace

TWildcardPattern::TWildcardPattern(QStringView pattern)
{
    if (pattern.size() > MaxDirectPattern)
        return;
    std::vector<TToken>* tokens = &m_head;
    tokens->reserve(size_t(pattern.size()));
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i].unicode();
        if (c != u'*' && c != u'?') {
            tokens->push_back(UnitAt(pattern, i));
        } else if (i > 0 && pattern[i - 1] == u'~') {
            // The "~" just taken as a literal gives way to the literal wildcard.
            tokens->back() = c;
        } else if (c == u'?') {
            tokens->push_back(AnyOne);
        } else {
            // Two runs can backtrack past the engine's match limit: its answer, not ours.
            if (m_star)
                return;
            m_star = true;
            tokens = &m_tail;
        }
    }
    m_direct = true;
}

qsizetype TWildcardPattern::MatchAt(const std::vector<TToken>& tokens, QStringView text, qsizetype at)
{
    for (const TToken token : tokens) {
        if (at >= text.size())
            return -1;
        if (token == AnyOne)
            at = NextCharacter(text, at);
        else if (UnitAt(text, at) != token)
            return -1;
        else
            ++at;
    }
    return at;
}

qsizetype TWildcardPattern::FindAt(const std::vector<TToken>& tokens, QStringView text, qsizetype from,
                                   qsizetype& end)
{
    const qsizetype n = text.size();
    const TToken first = tokens.empty() ? AnyOne : tokens.front();
    if (first != AnyOne && !IsHighSurrogate(char16_t(first)) && !IsLowSurrogate(char16_t(first)) &&
        first != 0xFFFD) {
        // Only a unit equal to a plain first character can start a match, and
        // such a unit always starts a character.
        const char16_t* units = text.utf16();
        for (qsizetype at = from; at < n; ++at) {
            if (units[at] != first)
                continue;
            end = MatchAt(tokens, text, at);
            if (end >= 0)
                return at;
        }
        return -1;
    }
    for (qsizetype at = from;; at = NextCharacter(text, at)) {
        end = MatchAt(tokens, text, at);
        if (end >= 0)
            return at;
        if (at >= n)
            return -1;
    }
}

bool TWildcardPattern::Find(QStringView text, qsizetype& offset) const
{
    qsizetype headEnd = 0;
    const qsizetype start = FindAt(m_head, text, 0, headEnd);
    if (start < 0)
        return false;
    // Only the first start needs the tail: a later one ends its head further
    // on and leaves the tail less text.
    qsizetype tailEnd = 0;
    if (m_star && FindAt(m_tail, text, headEnd, tailEnd) < 0)
        return false;
    offset = start;
    return true;
}

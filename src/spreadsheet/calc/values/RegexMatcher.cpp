/*
 * Matches texts in two ways: TRegexMatcher wraps a compiled PCRE2 pattern, and TWildcardPattern
 * matches "*" and "?" texts by itself. The wildcard constructor cuts its pattern at the stars into
 * runs of tokens; MatchAt and MatchBefore test one run at a fixed place, and FindRun slides a run
 * forward to its first place. Find and Matches chain the runs, each starting where the previous
 * one ended. Both classes give offsets in UTF-16 units.
 */
#include "spreadsheet/calc/values/RegexMatcher.h"

#include "common/base/HxException.h"

// Must stand before the include: pcre2.h reads it to choose which code unit width the generic
// names stand for.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

TRegexMatcher::TRegexMatcher(const QString& pattern, bool ignoreCase)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    // DOTALL lets "." match line breaks, so ".*" runs on through a text of several lines.
    uint32_t options = PCRE2_UTF | PCRE2_DOTALL;
    if (ignoreCase)
        options |= PCRE2_CASELESS | PCRE2_UCP;
    m_code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options,
                              &error, &offset, nullptr);
    if (!m_code)
        throw Exception(QStringLiteral("TRegexMatcher: invalid pattern at ") + QString::number(offset));
    m_data = pcre2_match_data_create_from_pattern_16(m_code, nullptr);
    m_context = pcre2_match_context_create_16(nullptr);
    // The destructor does not run for an object whose constructor throws, so the parts already
    // made are freed here. The PCRE2 free functions accept null.
    if (!m_data || !m_context) {
        pcre2_match_data_free_16(m_data);
        pcre2_match_context_free_16(m_context);
        pcre2_code_free_16(m_code);
        throw std::bad_alloc();
    }
    // A match that passes either limit ends with a negative code, which Find reports as no match.
    pcre2_set_match_limit_16(m_context, MatchLimit);
    pcre2_set_depth_limit_16(m_context, DepthLimit);
}

TRegexMatcher::~TRegexMatcher()
{
    pcre2_match_context_free_16(m_context);
    pcre2_match_data_free_16(m_data);
    pcre2_code_free_16(m_code);
}

// Although const, a call overwrites m_data, so one matcher must not serve two threads at once.
bool TRegexMatcher::Match(QStringView text, QString* matched) const
{
    qsizetype offset = 0;
    if (!Find(text, offset))
        return false;
    if (matched) {
        // Find has just filled the vector: entry 0 is the start of the whole match and entry 1 its
        // end.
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
    // Every error code is negative, so a subject that is not valid UTF-16 counts as no match too.
    if (rc <= 0)
        return false;
    offset = qsizetype(pcre2_get_ovector_pointer_16(m_data)[0]);
    return true;
}

// ---- wildcard texts without the engine ----

namespace {

bool IsHighSurrogate(char16_t c) { return (c & 0xFC00) == 0xD800; }
bool IsLowSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

// The code point at `at` and the offset after it: a pair is one character,
// a surrogate without its other half reads as U+FFFD.
char32_t CodePointAt(QStringView text, qsizetype at, qsizetype& next)
{
    const char16_t c = text[at].unicode();
    if (IsHighSurrogate(c) && at + 1 < text.size() && IsLowSurrogate(text[at + 1].unicode())) {
        next = at + 2;
        return QChar::surrogateToUcs4(c, text[at + 1].unicode());
    }
    next = at + 1;
    return IsHighSurrogate(c) || IsLowSurrogate(c) ? U'\uFFFD' : char32_t(c);
}

// The offset of the character that ends at `end` (above 0).
qsizetype CharacterBefore(QStringView text, qsizetype end)
{
    // A low surrogate takes its high half along, so walking backwards cuts the text at the same
    // places as walking forwards.
    return end >= 2 && IsLowSurrogate(text[end - 1].unicode()) && IsHighSurrogate(text[end - 2].unicode()) ? end - 2
                                                                                                              : end - 1;
}

} // namespace

TWildcardPattern::TWildcardPattern(QStringView pattern, bool ignoreCase) : m_ignoreCase(ignoreCase)
{
    m_tokens.reserve(size_t(pattern.size()));
    size_t runStart = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        const char16_t c = pattern[i].unicode();
        const bool escaped = i > 0 && pattern[i - 1] == u'~';
        // In "a~*b" the "~" has just been pushed as a token of the current run; overwriting it
        // leaves the three literals a, *, b in a single run.
        if ((c == u'*' || c == u'?') && escaped) {
            // The "~" just taken as a literal gives way to the literal wildcard.
            m_tokens.back() = c;
            ++i;
        } else if (c == u'?') {
            m_tokens.push_back(AnyOne);
            ++i;
        } else if (c == u'*') {
            // A star closes the run before it, even an empty one: "a**b" gives the runs "a", ""
            // and "b".
            m_runs.push_back({runStart, m_tokens.size() - runStart});
            runStart = m_tokens.size();
            ++i;
        } else {
            qsizetype next = 0;
            const char32_t code = CodePointAt(pattern, i, next);
            m_tokens.push_back(TToken(ignoreCase ? QChar::toCaseFolded(code) : code));
            i = next;
        }
    }
    // The run after the last star is added even when empty, so m_runs has at least one entry and
    // front() and back() are valid.
    m_runs.push_back({runStart, m_tokens.size() - runStart});
}

TWildcardPattern::TToken TWildcardPattern::CharAt(QStringView text, qsizetype at, qsizetype& next) const
{
    const char32_t code = CodePointAt(text, at, next);
    return TToken(m_ignoreCase ? QChar::toCaseFolded(code) : code);
}

// An empty run matches anywhere and returns `at` unchanged, without reading the text.
qsizetype TWildcardPattern::MatchAt(const TRun& run, QStringView text, qsizetype at) const
{
    for (size_t t = run.First; t < run.First + run.Count; ++t) {
        if (at >= text.size())
            return -1;
        qsizetype next = 0;
        const TToken c = CharAt(text, at, next);
        if (m_tokens[t] != AnyOne && m_tokens[t] != c)
            return -1;
        at = next;
    }
    return at;
}

// Compares from the last token back, one whole character at a time, which fixes the run's end
// instead of its start.
qsizetype TWildcardPattern::MatchBefore(const TRun& run, QStringView text, qsizetype end) const
{
    for (size_t t = run.First + run.Count; t > run.First; --t) {
        if (end <= 0)
            return -1;
        const qsizetype at = CharacterBefore(text, end);
        qsizetype next = 0;
        const TToken c = CharAt(text, at, next);
        if (m_tokens[t - 1] != AnyOne && m_tokens[t - 1] != c)
            return -1;
        end = at;
    }
    return end;
}

qsizetype TWildcardPattern::FindRun(const TRun& run, QStringView text, qsizetype from, qsizetype& end) const
{
    const qsizetype n = text.size();
    const TToken first = run.Count > 0 ? m_tokens[run.First] : AnyOne;
    // Case folding rules this path out, as one token may then stand for several units; so does a
    // first token from 0xD800 up, which may be a pair or U+FFFD for a lone surrogate.
    if (first != AnyOne && first < 0xD800 && !m_ignoreCase) {
        // Only a unit equal to a plain first character can start a match,
        // and such a unit always starts a character.
        const char16_t* units = text.utf16();
        for (qsizetype at = from; at < n; ++at) {
            if (units[at] != first)
                continue;
            end = MatchAt(run, text, at);
            if (end >= 0)
                return at;
        }
        return -1;
    }
    for (qsizetype at = from;;) {
        end = MatchAt(run, text, at);
        if (end >= 0)
            return at;
        // Tested after MatchAt, so an empty run can still match at the very end of the text.
        if (at >= n)
            return -1;
        CodePointAt(text, at, at);
    }
}

bool TWildcardPattern::Find(QStringView text, qsizetype& offset) const
{
    // A match starts where the first run does; its first place leaves the
    // most text to the others, and a later one could only leave less.
    qsizetype end = 0;
    const qsizetype start = FindRun(m_runs.front(), text, 0, end);
    if (start < 0)
        return false;
    // `from` is passed by value, so `end` can be both the place to start and the result. Each run
    // begins its search where the one before it ended.
    for (size_t r = 1; r < m_runs.size(); ++r)
        if (FindRun(m_runs[r], text, end, end) < 0)
            return false;
    offset = start;
    return true;
}

bool TWildcardPattern::Matches(QStringView text) const
{
    // Without a star before it, the first run must match at offset 0. For "a*b*c" and "aXbYc", "a"
    // ends at 1, "c" starts at 4 and "b" is sought between them.
    qsizetype from = MatchAt(m_runs.front(), text, 0);
    if (from < 0)
        return false;
    if (m_runs.size() == 1)
        return from == text.size();
    // The last run ends the text; the runs between find room before it.
    const qsizetype last = MatchBefore(m_runs.back(), text, text.size());
    // The first and last runs may not share characters: "ab*ba" on "aba" gives from 2 and last 1,
    // so there is no match.
    if (last < from)
        return false;
    const QStringView middle = text.first(last);
    for (size_t r = 1; r + 1 < m_runs.size(); ++r)
        if (FindRun(m_runs[r], middle, from, from) < 0)
            return false;
    return true;
}

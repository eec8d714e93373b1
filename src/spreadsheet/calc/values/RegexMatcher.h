#pragma once
// A compiled PCRE2 pattern matched against UTF-16 texts, with match and depth
// limits so that a hostile pattern or text cannot hang its caller. The
// wildcard texts of the criteria and of SEARCH go through TWildcardPattern
// below, which answers the same within those limits and past them too; the
// tests check it against the expressions the texts convert to.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

struct pcre2_real_code_16;
struct pcre2_real_match_data_16;
struct pcre2_real_match_context_16;

class TRegexMatcher {
public:
    // Raises Exception when the pattern does not compile.
    TRegexMatcher(const QString& pattern, bool ignoreCase);
    ~TRegexMatcher();
    TRegexMatcher(const TRegexMatcher&) = delete;
    TRegexMatcher& operator=(const TRegexMatcher&) = delete;

    // False on no match and when a limit is reached; `matched` receives the matched text.
    bool Match(QStringView text, QString* matched = nullptr) const;
    // The same, giving the offset of the match in UTF-16 units.
    bool Find(QStringView text, qsizetype& offset) const;

    static constexpr uint32_t MatchLimit = 1000000;
    static constexpr uint32_t DepthLimit = 10000;

private:
    pcre2_real_code_16* m_code = nullptr;
    pcre2_real_match_data_16* m_data = nullptr;
    pcre2_real_match_context_16* m_context = nullptr;
};

// A wildcard text ("*" any run of characters, "?" exactly one character, "~"
// right before either makes it literal, every other character literal)
// matched without an expression engine, in time bounded by the text's length
// times the pattern's whatever the stars: the runs between the stars are
// found one after the other, each at its leftmost place, which leaves the
// most text to the runs after it, so no way of sharing the text between the
// stars is ever tried again. Characters are code points: "?" takes a whole
// surrogate pair, and a lone surrogate counts as one character, U+FFFD.
class TWildcardPattern {
public:
    // `ignoreCase`: characters compare by their simple case folding.
    explicit TWildcardPattern(QStringView pattern, bool ignoreCase = false);

    // The offset (UTF-16 units) of the leftmost match anywhere in `text`.
    bool Find(QStringView text, qsizetype& offset) const;
    // Whether the pattern matches `text` whole.
    bool Matches(QStringView text) const;

private:
    // A code point (case-folded when case is ignored), or AnyOne for "?".
    using TToken = int32_t;
    static constexpr TToken AnyOne = -1;
    // The tokens between two stars (or an end of the pattern).
    struct TRun {
        size_t First;
        size_t Count;
    };

    // The character at `at` as a token compares.
    TToken CharAt(QStringView text, qsizetype at, qsizetype& next) const;
    // The end of `run` matched at `at`, or -1.
    qsizetype MatchAt(const TRun& run, QStringView text, qsizetype at) const;
    // The start of `run` matched so as to end at `end`, or -1.
    qsizetype MatchBefore(const TRun& run, QStringView text, qsizetype end) const;
    // The first character from `from` on where `run` matches, or -1; `end` gets the match's end.
    qsizetype FindRun(const TRun& run, QStringView text, qsizetype from, qsizetype& end) const;

    std::vector<TToken> m_tokens;
    // One more than the stars: the runs before, between and after them.
    std::vector<TRun> m_runs;
    bool m_ignoreCase;
};

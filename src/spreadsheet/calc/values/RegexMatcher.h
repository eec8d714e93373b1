#pragma once
// A compiled PCRE2 pattern matched against UTF-16 texts, with match and depth
// limits so that a hostile pattern or text cannot hang a recalculation.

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
// right before either makes it literal) matched unanchored and case-sensitively
// without building an expression, for the shapes where that gives the same
// first match as the expression the text converts to: at most one "*", a
// short pattern and a text the engine's limits cannot cut short. Characters
// are code points: "?" takes a whole surrogate pair, and a lone surrogate
// counts as one character, as the engine sees it once replaced by U+FFFD.
class TWildcardPattern {
public:
    explicit TWildcardPattern(QStringView pattern);

    // False when the pattern needs the expression engine.
    bool IsDirect() const { return m_direct; }
    // Whether `text` is short enough for the direct search to stand in for the engine.
    static bool FitsDirect(QStringView text) { return text.size() <= MaxDirectText; }
    // The offset (UTF-16 units) of the leftmost match; direct patterns only.
    bool Find(QStringView text, qsizetype& offset) const;

    // Longer patterns or texts go to the engine, whose size and match limits
    // decide what they give.
    static constexpr qsizetype MaxDirectPattern = 1024;
    static constexpr qsizetype MaxDirectText = 100000;

private:
    // A literal UTF-16 unit, or AnyOne for "?".
    using TToken = int32_t;
    static constexpr TToken AnyOne = -1;

    // The end of the tokens matched at `at`, or -1.
    static qsizetype MatchAt(const std::vector<TToken>& tokens, QStringView text, qsizetype at);
    // The first character from `from` on where the tokens match, or -1; `end` gets the match's end.
    static qsizetype FindAt(const std::vector<TToken>& tokens, QStringView text, qsizetype from, qsizetype& end);

    std::vector<TToken> m_head; // before the "*" (the whole pattern without one)
    std::vector<TToken> m_tail; // after the "*"
    bool m_star = false;
    bool m_direct = false;
};

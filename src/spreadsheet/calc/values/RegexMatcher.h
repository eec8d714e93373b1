#pragma once
// A compiled PCRE2 pattern matched against UTF-16 texts, with match and depth
// limits so that a hostile pattern or text cannot hang a recalculation.

#include <QString>
#include <QStringView>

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

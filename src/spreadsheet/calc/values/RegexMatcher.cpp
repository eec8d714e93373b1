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

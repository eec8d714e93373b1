#include "spreadsheet/calc/values/ssCriteria.h"

#include "common/base/HxException.h"
#include "common/text/TextUtils.h"
#include "spreadsheet/calc/values/RegexMatcher.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <array>
#include <bit>

namespace {


struct TOperatorPrefix {
    const char16_t* text;
    TCriteriaOperator op;
};

// Tested in this order, so that "<>" wins over "<".
constexpr std::array<TOperatorPrefix, 6> kPrefixes{{{u"<>", TCriteriaOperator::NotEqual},
                                                    {u">=", TCriteriaOperator::GreaterEqual},
                                                    {u"<=", TCriteriaOperator::LessEqual},
                                                    {u"=", TCriteriaOperator::Equal},
                                                    {u">", TCriteriaOperator::Greater},
                                                    {u"<", TCriteriaOperator::Less}}};

bool IsEmptyString(const TssValue& v) { return v.IsString() && v.GetTextView().isEmpty(); }

} // namespace

// ---- bit arrays ----

TCacheBooleanArray::TCacheBooleanArray(int bitCount)
    : m_bits(size_t((std::max(bitCount, 0) + 31) / 32), 0u), m_count(std::max(bitCount, 0))
{
}

bool TCacheBooleanArray::GetBit(int index) const
{
    HX_CHECK(index >= 0 && index < m_count);
    return (m_bits[size_t(index) / 32] >> (index % 32)) & 1u;
}

void TCacheBooleanArray::SetBit(int index, bool value)
{
    HX_CHECK(index >= 0 && index < m_count);
    const uint32_t mask = 1u << (index % 32);
    if (value)
        m_bits[size_t(index) / 32] |= mask;
    else
        m_bits[size_t(index) / 32] &= ~mask;
    ++m_setCount;
}

int TCacheBooleanArray::CountSetBits() const
{
    int count = 0;
    for (uint32_t word : m_bits)
        count += std::popcount(word);
    return count;
}

int TCacheBooleanArray::NextSetBit(int from) const
{
    if (from < 0)
        from = 0;
    if (from >= m_count)
        return m_count;
    size_t word = size_t(from) / 32;
    uint32_t bits = m_bits[word] & (~0u << (from % 32));
    while (bits == 0) {
        if (++word >= m_bits.size())
            return m_count;
        bits = m_bits[word];
    }
    return std::min(int(word * 32) + std::countr_zero(bits), m_count);
}

std::unique_ptr<TCacheBooleanArray> TCacheBooleanArray::AndArrays(const std::vector<const TCacheBooleanArray*>& arrays)
{
    HX_CHECK(!arrays.empty());
    auto result = std::make_unique<TCacheBooleanArray>(arrays.front()->m_count);
    result->m_bits = arrays.front()->m_bits;
    for (size_t i = 1; i < arrays.size(); ++i) {
        HX_CHECK(arrays[i]->m_count == result->m_count);
        for (size_t w = 0; w < result->m_bits.size(); ++w)
            result->m_bits[w] &= arrays[i]->m_bits[w];
    }
    return result;
}

// ---- one criterion ----

TCriteria::TCriteria(TssValueManager& manager, const TssValue& criterion, uint8_t flags)
    : m_manager(manager), m_operand(criterion), m_flags(flags)
{
    if (!criterion.IsString() || criterion.GetTextView().isEmpty())
        return;
    QString text = criterion.GetText();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    if (!(flags & crLiteral)) {
        for (const TOperatorPrefix& prefix : kPrefixes) {
            const QString p = QString::fromUtf16(prefix.text);
            if (text.startsWith(p)) {
                m_operator = prefix.op;
                text.remove(0, p.size());
                break;
            }
        }
    }
    m_operand.SetString(text);
    if (m_operator == TCriteriaOperator::Equal && (text.contains(u'*') || text.contains(u'?'))) {
        const QString pattern = u'^' + WildcardToRegEx(text, u'~') + u'$';
        try {
            m_regex = std::make_unique<TRegexMatcher>(pattern, m_manager.Workbook()->TextComparisonMode() != 2);
            return;
        } catch (const Exception&) {
            // A text the expression engine refuses (a broken surrogate) is compared as it is.
        }
    }
    if (flags & crLiteral)
        return;
    if (text.isEmpty() || text.startsWith(u'\''))
        return;
    const TssValuePtr parsed = m_manager.ParseText(text, false);
    m_operand.Assign(parsed.get());
    m_operand.SetQuotePrefix(false);
}

TCriteria::~TCriteria() = default;

bool TCriteria::TestOrder(int order) const
{
    switch (m_operator) {
    case TCriteriaOperator::NotEqual:
        return order != 0;
    case TCriteriaOperator::GreaterEqual:
        return order >= 0;
    case TCriteriaOperator::LessEqual:
        return order <= 0;
    case TCriteriaOperator::Equal:
        return order == 0;
    case TCriteriaOperator::Greater:
        return order > 0;
    case TCriteriaOperator::Less:
        return order < 0;
    }
    return false;
}

bool TCriteria::Matches(const TssValue& value)
{
    TssValue work;
    const TssValue* operand = &m_operand;
    if (m_regex) {
        QString matched;
        if (!value.IsString() || !m_regex->Match(value.GetTextView(), &matched))
            return false;
        work.SetString(matched);
        operand = &work;
    }
    if (operand->IsError()) {
        if (value.IsError())
            return TestOrder(value.GetErrorTypeNumber() - operand->GetErrorTypeNumber());
        return m_operator == TCriteriaOperator::NotEqual;
    }
    if (value.IsError() || value.IsReference() || operand->IsReference())
        return false;
    return MatchesComparable(value, *operand, m_regex != nullptr);
}

bool TCriteria::MatchesComparable(const TssValue& value, const TssValue& operand, bool throughRegex) const
{
    const bool emptyBeforeText = m_flags & crEmptyBeforeText;
    if (IsEmptyString(value) && !throughRegex) {
        if (IsEmptyString(operand))
            return m_operator == TCriteriaOperator::Equal;
        return m_operator == TCriteriaOperator::NotEqual;
    }
    if (value.IsEmpty() || (throughRegex && IsEmptyString(value))) {
        if (IsEmptyString(operand))
            return m_operator == TCriteriaOperator::Equal && !emptyBeforeText;
        return m_operator == TCriteriaOperator::NotEqual;
    }
    const TssValue* compared = &value;
    TssValue converted;
    if (operand.IsNumber()) {
        if (m_operator == TCriteriaOperator::Equal && value.IsString()) {
            double x = 0;
            if (!m_manager.TryValueToNumber(value, x))
                return false;
            converted.SetNumber(x);
            compared = &converted;
        } else if (!value.IsNumber()) {
            return false;
        }
    }
    return TestOrder(TssValue::Compare(*compared, operand, emptyBeforeText, m_manager.Workbook()->TextComparisonMode()));
}

const TCacheBooleanArray* TCriteria::MatchReference(const TReference& ref)
{
    if (const TCacheBooleanArray* cached = m_arrays.Find(ref)) {
        ++m_hits;
        return cached;
    }
    const TssRect r = ref.GetClippedRect();
    const int cols = std::max(r.ColCount(), 0);
    const int rows = std::max(r.RowCount(), 0);
    auto bits = std::make_unique<TCacheBooleanArray>(cols * rows);
    if (cols > 0 && rows > 0) {
        const int lastRow = ref.Sheet->GetLastDataRow();
        const bool emptyMatches = IsEmptyString(m_operand) && Matches(*TssValue::SharedEmptyValue());
        for (int c = 0; c < cols; ++c) {
            for (int row = 0; row < rows; ++row) {
                const int sheetRow = r.GetTop() + row;
                const int index = c * rows + row;
                if (sheetRow > lastRow) {
                    if (emptyMatches)
                        bits->SetBit(index, true);
                    continue;
                }
                if (Matches(*ref.Sheet->GetCalculatedValue(r.GetLeft() + c, sheetRow)))
                    bits->SetBit(index, true);
            }
        }
    }
    return m_arrays.Keep(ref, std::move(bits));
}

// ---- the cache ----

TCriteriaCache::~TCriteriaCache() = default;

TCriteria* TCriteriaCache::Get(const TssValue& value, uint8_t flags)
{
    if (TCriteria* cached = m_items.Find(TCriteriaKeyView{value, flags})) {
        ++m_hits;
        return cached;
    }
    return m_items.Keep(TCriteriaKey{value, flags}, std::make_unique<TCriteria>(m_manager, value, flags));
}

void TCriteriaCache::Clear()
{
    m_items.Clear();
    m_hits = 0;
}

/*
 * Tests the cells of a range against a criterion such as ">=5" or "a*" and keeps the answers as
 * arrays of one bit per cell, counted column by column. TCriteriaCache holds one TCriteria per
 * value and flags; its constructor splits the text into operator and operand, and MatchReference
 * returns the array for a range. A plain "=" test may look its operand up in a TssEqualityIndex
 * instead, which has to give the same cells as Matches would. Reading a cell may evaluate a
 * formula that tests the same criterion, so arrays go through Keep.
 */
#include "spreadsheet/calc/values/ssCriteria.h"

#include "common/base/HxException.h"
#include "common/containers/BulkMemory.h"
#include "common/text/TextUtils.h"
#include "spreadsheet/calc/values/RegexMatcher.h"
#include "spreadsheet/calc/values/ssKeptRanges.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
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

// The leading rows of `r` down to the sheet's last data row.
int DataRowsOf(const TReference& ref, const TssRect& r)
{
    // A range from row 5 with data down to row 8 gives 4 rows; when the data ends above the range
    // the difference goes negative and is clamped to 0.
    return std::clamp(ref.Sheet->GetLastDataRow() - r.GetTop() + 1, 0, r.RowCount());
}

// Calls visit(index, value) for each cell of the clipped rectangle, column
// by column, down to the sheet's last data row: a range to the sheet's last
// row costs the rows that hold data, the empty rows past them are the
// caller's to fill in at once.
template <class Visit>
void VisitCriteriaRange(const TReference& ref, const TssRect& r, Visit visit)
{
    // Leaves before the sheet is touched, so an empty rectangle costs no cell reads.
    if (r.CellCountOrZero() == 0)
        return;
    const int cols = r.ColCount();
    const int rows = r.RowCount();
    const int dataRows = DataRowsOf(ref, r);
    // The index steps by the full row count, not by the data rows: with 10 rows of which 4 hold
    // data, the second column starts at index 10.
    for (int c = 0; c < cols; ++c)
        for (int row = 0; row < dataRows; ++row)
            visit(c * rows + row, ref.Sheet->GetCalculatedValue(r.GetLeft() + c, r.GetTop() + row));
}

} // namespace

// ---- bit arrays ----

TCacheBooleanArray::TCacheBooleanArray(int bitCount)
    : m_bits(size_t((std::max(bitCount, 0) + 31) / 32), 0u), m_count(std::max(bitCount, 0))
{
}

// Makes an array in its sparse form, a list of set positions in place of a word per 32 cells. The
// positions must be ascending and inside the count, since GetBit and NextSetBit search them by
// halving and MakeDense takes the last one as the highest.
std::unique_ptr<TCacheBooleanArray> TCacheBooleanArray::FromPositions(int bitCount, std::vector<int> positions)
{
    auto array = std::make_unique<TCacheBooleanArray>(0);
    array->m_count = std::max(bitCount, 0);
    HX_CHECK(std::is_sorted(positions.begin(), positions.end()) &&
             (positions.empty() || (positions.front() >= 0 && positions.back() < array->m_count)));
    array->m_setCount = int(positions.size());
    array->m_positions = std::move(positions);
    array->m_sparse = true;
    return array;
}

// Turns the position list into words, for callers about to change bits. Position 37 becomes bit 5
// of word 1; m_setEnd is one past the highest position, or 0 when there is none.
void TCacheBooleanArray::MakeDense()
{
    m_bits.assign(size_t((m_count + 31) / 32), 0u);
    for (int index : m_positions)
        m_bits[size_t(index) / 32] |= 1u << (index % 32);
    m_setEnd = m_positions.empty() ? 0 : m_positions.back() + 1;
    m_positions = {};
    m_sparse = false;
}

bool TCacheBooleanArray::GetBit(int index) const
{
    HX_CHECK(index >= 0 && index < m_count);
    if (m_sparse)
        return std::binary_search(m_positions.begin(), m_positions.end(), index);
    return (m_bits[size_t(index) / 32] >> (index % 32)) & 1u;
}

void TCacheBooleanArray::SetBit(int index, bool value)
{
    HX_CHECK(index >= 0 && index < m_count);
    // The sparse form cannot be written to, so the first write of either value converts the array
    // for good.
    if (m_sparse)
        MakeDense();
    const uint32_t mask = 1u << (index % 32);
    if (value) {
        m_bits[size_t(index) / 32] |= mask;
        // m_setEnd grows here but is not lowered when a bit is cleared, so it is an upper bound
        // for the set bits and not the exact end.
        m_setEnd = std::max(m_setEnd, index + 1);
    } else
        m_bits[size_t(index) / 32] &= ~mask;
    ++m_setCount;
}

void TCacheBooleanArray::SetRange(int first, int end)
{
    HX_CHECK(first >= 0 && first <= end && end <= m_count);
    // An empty range must leave here: with first and end both 0, the last word below would be
    // computed from -1.
    if (first == end)
        return;
    if (m_sparse)
        MakeDense();
    const size_t firstWord = size_t(first) / 32, lastWord = size_t(end - 1) / 32;
    // For first 30 and end 70, head keeps bits 30 and 31 of word 0, tail keeps bits 0 to 5 of word
    // 2, and word 1 is filled whole.
    const uint32_t head = ~0u << (first % 32);
    const uint32_t tail = ~0u >> (31 - (end - 1) % 32);
    if (firstWord == lastWord) {
        // Both ends fall in one word, so the bits to set are those that both masks have.
        m_bits[firstWord] |= head & tail;
    } else {
        m_bits[firstWord] |= head;
        std::fill(m_bits.begin() + ptrdiff_t(firstWord) + 1, m_bits.begin() + ptrdiff_t(lastWord), ~0u);
        m_bits[lastWord] |= tail;
    }
    m_setEnd = std::max(m_setEnd, end);
    m_setCount += end - first;
}

int TCacheBooleanArray::CountSetBits() const
{
    if (m_sparse)
        return int(m_positions.size());
    int count = 0;
    const size_t used = UsedWords();
    for (size_t w = 0; w < used; ++w)
        count += std::popcount(m_bits[w]);
    return count;
}

// Gives the first set position at or after `from`, or the bit count when there is none, so a loop
// can run until the result reaches the count. A negative `from` counts as 0.
int TCacheBooleanArray::NextSetBit(int from) const
{
    if (from < 0)
        from = 0;
    if (from >= m_count)
        return m_count;
    if (m_sparse) {
        const auto it = std::lower_bound(m_positions.begin(), m_positions.end(), from);
        return it == m_positions.end() ? m_count : *it;
    }
    // Past this test `from` lies below m_setEnd, so no search is started where no bit can be set.
    if (from >= m_setEnd)
        return m_count;
    const size_t used = UsedWords();
    size_t word = size_t(from) / 32;
    // The mask hides the bits below `from`. With bits 5 and 40 set and `from` 6, word 0 becomes 0
    // and word 1 gives 32 + 8.
    uint32_t bits = m_bits[word] & (~0u << (from % 32));
    while (bits == 0) {
        if (++word >= used)
            return m_count;
        bits = m_bits[word];
    }
    return std::min(int(word * 32) + std::countr_zero(bits), m_count);
}

// Intersects arrays of equal length into a new one that the caller owns. The result is sparse when
// at least one operand is, as it cannot have more positions than that operand; otherwise it is
// dense.
std::unique_ptr<TCacheBooleanArray> TCacheBooleanArray::AndArrays(const std::vector<const TCacheBooleanArray*>& arrays)
{
    HX_CHECK(!arrays.empty());
    // With one held as positions, its fewest positions are tested in the others.
    const TCacheBooleanArray* fewest = nullptr;
    for (const TCacheBooleanArray* array : arrays)
        if (array->m_sparse && (!fewest || array->m_positions.size() < fewest->m_positions.size()))
            fewest = array;
    if (fewest) {
        std::vector<int> positions;
        for (int index : fewest->m_positions) {
            bool all = true;
            for (const TCacheBooleanArray* array : arrays) {
                HX_CHECK(array->m_count == fewest->m_count);
                // The operand that supplied the position is skipped, since it holds that position
                // by definition.
                all = all && (array == fewest || array->GetBit(index));
            }
            if (all)
                positions.push_back(index);
        }
        return FromPositions(fewest->m_count, std::move(positions));
    }
    // From here every operand is dense, so m_bits and m_setEnd are valid in all of them.
    auto result = std::make_unique<TCacheBooleanArray>(arrays.front()->m_count);
    // No bit of the result lies past the lowest end of the operands' bits.
    int setEnd = arrays.front()->m_setEnd;
    for (const TCacheBooleanArray* array : arrays) {
        HX_CHECK(array->m_count == result->m_count);
        setEnd = std::min(setEnd, array->m_setEnd);
    }
    result->m_setEnd = setEnd;
    const size_t used = result->UsedWords();
    // The words past `used` stay at the zeros the constructor gave them, so they need no work.
    std::copy_n(arrays.front()->m_bits.begin(), used, result->m_bits.begin());
    for (size_t i = 1; i < arrays.size(); ++i)
        for (size_t w = 0; w < used; ++w)
            result->m_bits[w] &= arrays[i]->m_bits[w];
    return result;
}

// ---- one criterion ----

TCriteria::TCriteria(TssValueManager& manager, const TssValue& criterion, uint8_t flags)
    : m_manager(manager), m_operand(criterion), m_flags(flags)
{
    // A number, boolean, error or empty value, or an empty text, is its own operand and has no
    // operator text to read.
    if (!criterion.IsString() || criterion.GetTextView().isEmpty())
        return;
    QString text = criterion.GetText();
    // One pair of surrounding quotes goes before the operator is looked for, so a quoted ">=5" is
    // still read as an operator and 5.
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
    // The remaining text is stored first because the returns below leave it as the operand; the
    // parsed value replaces it at the end.
    m_operand.SetString(text);
    // Wildcards are for "=" alone: "<>a*" builds no pattern. Literal criteria reach this test too,
    // so crLiteral does not turn the wildcards off.
    if (m_operator == TCriteriaOperator::Equal && (text.contains(u'*') || text.contains(u'?'))) {
        m_wildcard = std::make_unique<TWildcardPattern>(text, m_manager.Workbook()->TextComparisonMode() != 2);
        return;
    }
    if (flags & crLiteral)
        return;
    // An empty rest, as in "=" or "<>", and a text that begins with an apostrophe stay text and
    // are not parsed as a value.
    if (text.isEmpty() || text.startsWith(u'\''))
        return;
    const TssValuePtr parsed = m_manager.ParseText(text, false);
    m_operand.Assign(parsed.get());
    m_operand.SetQuotePrefix(false);
}

TCriteria::~TCriteria() = default;

// Turns a three-way comparison of value against operand into the operator's answer; a negative
// order means the value comes first, so it meets "<", "<=" and "<>".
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
    const TssValue* operand = &m_operand;
    if (m_wildcard) {
        // A text the pattern matches whole is its own operand.
        if (!value.IsString() || !m_wildcard->Matches(value.GetTextView()))
            return false;
        // The value is then compared with itself, so the rules for empty texts below still apply
        // to a wildcard match.
        operand = &value;
    }
    // An error operand compares by error number with other errors. A value that is no error can
    // meet it just through "<>".
    if (operand->IsError()) {
        if (value.IsError())
            return TestOrder(value.GetErrorTypeNumber() - operand->GetErrorTypeNumber());
        return m_operator == TCriteriaOperator::NotEqual;
    }
    // An error cell fails every criterion whose operand is no error, "<>5" included.
    if (value.IsError() || value.IsReference() || operand->IsReference())
        return false;
    return MatchesComparable(value, *operand, m_wildcard != nullptr);
}

bool TCriteria::MatchesComparable(const TssValue& value, const TssValue& operand, bool throughWildcard) const
{
    const bool emptyBeforeText = m_flags & crEmptyBeforeText;
    // An empty text meets "=" with an empty operand, or "<>" with an operand that is not empty;
    // the ordering operators fail either way.
    if (IsEmptyString(value) && !throughWildcard) {
        if (IsEmptyString(operand))
            return m_operator == TCriteriaOperator::Equal;
        return m_operator == TCriteriaOperator::NotEqual;
    }
    // An empty cell follows the same rule except that crEmptyBeforeText stops it from meeting an
    // empty operand. It is not taken as 0, so neither "=0" nor "<5" holds for it. An empty text
    // matched by "*" is decided here as well.
    if (value.IsEmpty() || (throughWildcard && IsEmptyString(value))) {
        if (IsEmptyString(operand))
            return m_operator == TCriteriaOperator::Equal && !emptyBeforeText;
        return m_operator == TCriteriaOperator::NotEqual;
    }
    const TssValue* compared = &value;
    TssValue converted;
    if (operand.IsNumber()) {
        // Under "=" a text that reads as a number counts as that number, so 5 finds the text "5".
        // TssEqualityIndex files such texts among its numbers to give the same answer.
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

// Tests the range cell by cell and keeps the array under the reference. The array belongs to
// m_arrays, so the pointer is good as long as this criterion is.
const TCacheBooleanArray* TCriteria::MatchReference(const TReference& ref)
{
    if (const TCacheBooleanArray* cached = m_arrays.Find(ref)) {
        ++m_hits;
        return cached;
    }
    const TssRect r = ref.GetClippedRect();
    auto bits = std::make_unique<TCacheBooleanArray>(std::max(r.ColCount(), 0) * std::max(r.RowCount(), 0));
    // Every criterion an empty cell meets ("", "<>5"...) holds for the rows
    // past the sheet's data too: they are set without being read.
    const bool emptyMatches = r.CellCountOrZero() > 0 && Matches(*TssValue::SharedEmptyValue());
    VisitCriteriaRange(ref, r, [&](int index, const TssValue* value) {
        if (Matches(*value))
            bits->SetBit(index, true);
    });
    if (emptyMatches) {
        const int rows = r.RowCount();
        const int dataRows = DataRowsOf(ref, r);
        // With 10 rows and 4 of data, the second column gets bits 14 to 19 in one call.
        for (int c = 0; c < r.ColCount(); ++c)
            bits->SetRange(c * rows + dataRows, (c + 1) * rows);
    }
    // Evaluating the cells may already have stored an array for this range; Keep then returns that
    // one and frees `bits`.
    return m_arrays.Keep(ref, std::move(bits));
}

bool TCriteria::AsksForOneValue() const
{
    // An ordering, a "<>" or a wildcard can hold for many different values, which a lookup by one
    // value cannot answer.
    if (m_operator != TCriteriaOperator::Equal || m_wildcard)
        return false;
    // An empty text is left out because it also matches empty cells, and the index records neither
    // these nor empty texts. Error operands are left out as errors are not indexed either.
    return m_operand.IsNumber() || m_operand.IsBoolean() || (m_operand.IsString() && !m_operand.GetTextView().isEmpty());
}

// Does the work of the other overload through an index of the range when one can be had, and falls
// back on it otherwise. The index depends on the range and not on the criterion, so it can serve
// other operands too.
const TCacheBooleanArray* TCriteria::MatchReference(const TReference& ref, const TssCallerCell& caller)
{
    if (const TCacheBooleanArray* cached = m_arrays.Find(ref)) {
        ++m_hits;
        return cached;
    }
    if (!AsksForOneValue() || !ref.Sheet)
        return MatchReference(ref);
    const TssRect r = ref.GetClippedRect();
    const std::shared_ptr<const TssEqualityIndex> index = m_manager.KeptRanges().Get<TssEqualityIndex>(
        m_manager, ref, r.CellCountOrZero(), caller, [&] { return std::make_shared<const TssEqualityIndex>(m_manager, ref); });
    // The texts are sorted under the comparison mode of the time of building; under another mode a
    // search by halving would miss matches.
    if (!index || index->TextMode() != m_manager.Workbook()->TextComparisonMode())
        return MatchReference(ref);
    // Reading the range for the index may have evaluated a formula that
    // tested this criterion on it meanwhile.
    if (const TCacheBooleanArray* cached = m_arrays.Find(ref))
        return cached;
    return m_arrays.Keep(ref, TCacheBooleanArray::FromPositions(index->Count(), index->Find(m_operand)));
}

// Answers a number or boolean criterion without making a TCriteria. The caller owns the result and
// no criterion keeps it; null means that this way does not apply and says nothing about matches.
std::unique_ptr<TCacheBooleanArray> TCriteria::MatchOneValue(TssValueManager& manager, const TssValue& criterion,
                                                             const TReference& ref, const TssCallerCell& caller)
{
    // Such a criterion is its own operand, with "=": what AsksForOneValue
    // tells of the criterion made from it.
    if (!(criterion.IsNumber() || criterion.IsBoolean()) || !ref.Sheet)
        return nullptr;
    const TssRect r = ref.GetClippedRect();
    const std::shared_ptr<const TssEqualityIndex> index = manager.KeptRanges().Get<TssEqualityIndex>(
        manager, ref, r.CellCountOrZero(), caller, [&] { return std::make_shared<const TssEqualityIndex>(manager, ref); });
    // An index over a range with formulas is refused here, although MatchReference accepts one.
    if (!index || index->HoldsFormulas() || index->TextMode() != manager.Workbook()->TextComparisonMode())
        return nullptr;
    return TCacheBooleanArray::FromPositions(index->Count(), index->Find(criterion));
}

// ---- the index of a range by value ----

TssEqualityIndex::TssEqualityIndex(TssValueManager& manager, const TReference& ref)
    : m_mode(manager.Workbook()->TextComparisonMode())
{
    const TssRect r = ref.GetClippedRect();
    m_count = std::max(r.ColCount(), 0) * std::max(r.RowCount(), 0);
    // The texts side by side in one block, viewed once it stops growing.
    std::vector<std::pair<size_t, size_t>> spans;
    // Runs parallel to `spans`: entry i is the cell of text i.
    std::vector<int> textPositions;
    // Room for a number per cell at once: growing by copies touches twice
    // the memory, and fresh memory costs its page faults.
    m_numbers.reserve(size_t(m_count));
    VisitCriteriaRange(ref, r, [&](int index, const TssValue* value) {
        if (value->IsNumber()) {
            // Numbers, booleans and texts that are not empty are recorded. Empty cells, empty
            // texts and errors get no entry, which is why AsksForOneValue excludes operands that
            // would need them.
            m_numbers.push_back({value->AsNumber(), index});
        } else if (value->IsBoolean()) {
            (value->GetBoolean() ? m_true : m_false).push_back(index);
        } else if (value->IsString() && !value->GetTextView().isEmpty()) {
            const QStringView text = value->GetTextView();
            // Offsets are stored rather than views, since the next insert may move the block and
            // leave earlier views dangling.
            spans.emplace_back(m_textBlock.size(), size_t(text.size()));
            textPositions.push_back(index);
            m_textBlock.insert(m_textBlock.end(), text.utf16(), text.utf16() + text.size());
            // A number asked for matches a text that reads as one.
            double x = 0;
            // Such a text is entered twice, here for a number operand and in m_texts for a text
            // operand.
            if (manager.TryValueToNumber(*value, x))
                m_numbers.push_back({x, index});
        }
    });
    if (r.CellCountOrZero() > 0 && ref.Sheet->Cells().Formulas().GetCount() > 0) {
        const TssFormulaStorage& formulas = ref.Sheet->Cells().Formulas();
        // The formula scan covers the same rows as the values did and stops at the first formula
        // found.
        const int lastRow = std::min(r.GetBottom(), ref.Sheet->GetLastDataRow());
        for (int col = r.GetLeft(); col <= r.GetRight() && !m_holdsFormulas; ++col) {
            // A column without formulas is passed over whole.
            if (!formulas.MayHaveEntriesInColumn(col))
                continue;
            for (int row = r.GetTop(); row <= lastRow && !m_holdsFormulas; ++row)
                m_holdsFormulas = formulas.GetItem(col, row) != nullptr;
        }
    }
    m_texts.reserve(spans.size());
    // From here on m_textBlock must not change, because the views point into it.
    for (size_t i = 0; i < spans.size(); ++i)
        m_texts.push_back({QStringView(m_textBlock.data() + spans[i].first, qsizetype(spans[i].second)), textPositions[i]});
    // Equal values are ordered by position, which gives the sort one definite result.
    std::sort(m_numbers.begin(), m_numbers.end(), [](const TNumber& a, const TNumber& b) {
        return a.Value < b.Value || (a.Value == b.Value && a.Position < b.Position);
    });
    // One fence per FenceStep numbers, rounded up so that a last partial block has its fence too.
    m_fences.reserve((m_numbers.size() + FenceStep - 1) / FenceStep);
    for (size_t i = 0; i < m_numbers.size(); i += FenceStep)
        m_fences.push_back(m_numbers[i].Value);
    // A merge sort: safe whatever the collation answers.
    const uint8_t mode = m_mode;
    std::stable_sort(m_texts.begin(), m_texts.end(),
                     [mode](const TText& a, const TText& b) { return CompareTextByMode(a.Text, b.Text, mode) < 0; });
}

// Finds the first number that is not below x in two steps: first the block by its fence, then the
// place within that block. The result is the end of m_numbers when every number is below x.
const TssEqualityIndex::TNumber* TssEqualityIndex::FirstNotBelow(double x) const
{
    // A search over the numbers themselves would meet a cache line of its
    // own at nearly every halving once the range is large.
    const size_t block = size_t(std::lower_bound(m_fences.begin(), m_fences.end(), x) - m_fences.begin());
    // The numbers at fences before `block` are below x; the one at `block`, if any, is not.
    const size_t from = block == 0 ? 0 : (block - 1) * FenceStep + 1;
    const size_t to = std::min(m_numbers.size(), block * FenceStep + 1);
    return std::lower_bound(m_numbers.data() + from, m_numbers.data() + to, x,
                            [](const TNumber& k, double y) { return k.Value < y; });
}

// Gives the cells equal to `operand` in ascending order, the order FromPositions demands. An
// operand of another type gives an empty list.
std::vector<int> TssEqualityIndex::Find(const TssValue& operand) const
{
    std::vector<int> positions;
    if (operand.IsBoolean()) {
        positions = operand.GetBoolean() ? m_true : m_false;
    } else if (operand.IsNumber()) {
        // The numbers equal to x lie around it within the tolerance; not
        // every one of that run is equal (two whole numbers never are).
        const double x = operand.AsNumber();
        const TNumber* const begin = m_numbers.data();
        const TNumber* const end = begin + m_numbers.size();
        const TNumber* const at = FirstNotBelow(x);
        // The sort is by exact value while equality has a tolerance, so equal numbers may lie on
        // both sides of `at`: this loop goes up and the next one goes down, each stopping at the
        // first number outside the tolerance.
        for (auto it = at; it != end && WithinNumberTolerance(it->Value, x); ++it)
            if (CompareNumbers(it->Value, x) == 0)
                positions.push_back(it->Position);
        for (auto it = at; it != begin && WithinNumberTolerance((it - 1)->Value, x); --it)
            if (CompareNumbers((it - 1)->Value, x) == 0)
                positions.push_back((it - 1)->Position);
    } else if (operand.IsString()) {
        const QStringView text = operand.GetTextView();
        const uint8_t mode = m_mode;
        // The position 0 in the key is a filler, as the comparison reads Text alone.
        const auto [first, last] = std::equal_range(
            m_texts.begin(), m_texts.end(), TText{text, 0},
            [mode](const TText& a, const TText& b) { return CompareTextByMode(a.Text, b.Text, mode) < 0; });
        // Each text found is compared with the operand again, so that a collation with
        // inconsistent answers cannot add a text that differs.
        for (auto it = first; it != last; ++it)
            if (CompareTextByMode(it->Text, text, mode) == 0)
                positions.push_back(it->Position);
    }
    // Numbers come out in order of value and texts in order of collation, so the cell order has to
    // be restored.
    std::sort(positions.begin(), positions.end());
    return positions;
}

// ---- the cache ----

TCriteriaCache::~TCriteriaCache() = default;

// Returns the one criterion for this value and these flags, making it on first use. The flags
// belong to the key because they change how the same text is read. The cache owns the result, so
// callers must not delete it.
TCriteria* TCriteriaCache::Get(const TssValue& value, uint8_t flags)
{
    // The lookup goes through a view of the key; the full TCriteriaKey is made on a miss.
    if (TCriteria* cached = m_items.Find(TCriteriaKeyView{value, flags})) {
        ++m_hits;
        return cached;
    }
    return m_items.Keep(TCriteriaKey{value, flags}, std::make_unique<TCriteria>(m_manager, value, flags));
}

// Frees the criteria together with the arrays they hold, so pointers from Get and MatchReference
// must not be used after it.
void TCriteriaCache::Clear()
{
    m_items.Clear();
    m_hits = 0;
}

#include "spreadsheet/calc/worksheet_functions/ssFunctionsLookup.h"

#include "common/containers/BulkMemory.h"
#include "common/containers/ThreadSpares.h"
#include "spreadsheet/calc/values/ssCriteria.h"
#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

TssValuePtr NotAReference(const TssValue& value)
{
    return TssValue::CreateError(value.IsError() && value.GetErrorCode() == errName ? errName : errRef);
}

bool BothTextsOrNeither(const TssValue& a, const TssValue& b) { return a.IsString() == b.IsString(); }

// ---- ADDRESS, CHOOSE, COLUMN(S), ROW(S) ----

TssValuePtr FnAddress(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    int32_t row = 0, col = 0, kind = 1;
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 0, extra, *manager, row)) return failed;
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 1, extra, *manager, col)) return failed;
    if (!IsValidColRow(col, row)) return TssValue::CreateError(errValue);
    if (HasArgument(arguments, 2))
        if (TssValuePtr failed = ReadIntegerArgument(arguments, 2, extra, *manager, kind)) return failed;
    if (kind < 0 || kind > 4) return TssValue::CreateError(errValue);
    const bool rowAbsolute = kind <= 2;
    const bool colAbsolute = kind <= 1 || kind == 3;
    QString sheetName;
    if (TssValuePtr failed = ReadTextArgument(arguments, 4, extra, *manager, sheetName)) return failed;
    if (sheetName.isEmpty()) return TssValue::CreateString(CellRefToStr(col, row, colAbsolute, rowAbsolute));
    return TssValue::CreateString(SheetCellRefToStr(sheetName, col, row, colAbsolute, rowAbsolute));
}

TssValuePtr FnChoose(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TssValue* indexValue = ResolveArgument(arguments, 0, extra);
    int32_t index = 0;
    if (indexValue->IsError() || !manager->TryValueToInteger(*indexValue, index) || index < 1 || index > 254 ||
        index >= arguments.Count())
        return TssValue::CreateError(errValue);
    return TssValue::Clone(ResolveArgument(arguments, index, extra));
}

TssValuePtr Position(const TssValueList& arguments, TssFunctionExtra& extra, bool columns)
{
    if (arguments.Count() == 0) return TssValue::CreateNumber(columns ? extra.Col : extra.Row);
    const TReference* ref = SheetReference(*arguments.GetItem(0));
    if (!ref) return NotAReference(*arguments.GetItem(0));
    const int n = columns ? ref->TopLeft.GetCol() : ref->TopLeft.GetRow();
    if (n < 1) return TssValue::CreateError(errValue);
    return TssValue::CreateNumber(n);
}

TssValuePtr FnColumn(const TssValueList& a, TssValueManager*, TssFunctionExtra& e) { return Position(a, e, true); }

TssValuePtr FnRow(const TssValueList& a, TssValueManager*, TssFunctionExtra& e) { return Position(a, e, false); }

TssValuePtr Extent(const TssValueList& arguments, bool columns)
{
    const TReference* ref = SheetReference(*arguments.GetItem(0));
    if (!ref) return NotAReference(*arguments.GetItem(0));
    return TssValue::CreateNumber(columns ? ref->Range().ColCount() : ref->Range().RowCount());
}

TssValuePtr FnColumns(const TssValueList& a, TssValueManager*, TssFunctionExtra&) { return Extent(a, true); }

TssValuePtr FnRows(const TssValueList& a, TssValueManager*, TssFunctionExtra&) { return Extent(a, false); }

// ---- references: INDEX, INDIRECT, OFFSET ----

TssValuePtr ReadPositiveIndex(const TssValueList& arguments, int index, TssFunctionExtra& extra,
                              TssValueManager* manager, int32_t& n)
{
    if (TssValuePtr failed = ReadIntegerArgument(arguments, index, extra, *manager, n)) return failed;
    if (n < 1 || n >= 2147483647) return TssValue::CreateError(errValue);
    return nullptr;
}

TssValuePtr FnIndex(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TssValue& source = *arguments.GetItem(0);
    int32_t row = 0, col = 1;
    if (TssValuePtr failed = ReadPositiveIndex(arguments, 1, extra, manager, row)) return failed;
    const TReference* ref = SheetReference(source);
    if (HasArgument(arguments, 2)) {
        if (TssValuePtr failed = ReadPositiveIndex(arguments, 2, extra, manager, col)) return failed;
    } else if (ref) {
        const TssRect r = ref->Range();
        if (r.RowCount() > 1 && r.ColCount() > 1) return TssValue::CreateError(errRef);
        if (r.RowCount() == 1) std::swap(row, col);
    }
    if (!ref) {
        if (row != 1 || col != 1) return TssValue::CreateError(errRef);
        return TssValue::Clone(&source);
    }
    const TssRect r = ref->Range();
    if (row > r.RowCount() || col > r.ColCount()) return TssValue::CreateError(errRef);
    return TssValue::CreateCellReference(ref->Sheet, ssPoint(r.GetLeft() + col - 1, r.GetTop() + row - 1));
}

TssValuePtr FnIndirect(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra)
{
    const TssValue* value = ResolveArgument(arguments, 0, extra);
    if (value->IsError()) return TssValue::Clone(value);
    if (!value->IsString() || !extra.Sheet) return TssValue::CreateError(errRef);
    const QString text = value->GetText();
    QString sheetName;
    TssRect range;
    TssRefFlags flags;
    TssPoint point;
    bool colAbsolute = false, rowAbsolute = false;
    if (ParseSheetCellRef(text, sheetName, point, colAbsolute, rowAbsolute)) {
        range = TssRect{point, point};
    } else if (!ParseSheetRangeRef(text, sheetName, range, flags) &&
               !ParseSheetColumnsRef(text, sheetName, range, flags) &&
               !ParseSheetRowsRef(text, sheetName, range, flags)) {
        return TssValue::CreateError(errRef);
    }
    TssSheet* sheet = extra.Sheet->Workbook()->FindSheet(sheetName, extra.Sheet);
    if (!sheet) return TssValue::CreateError(errRef);
    if (range.TopLeft == range.BottomRight) return TssValue::CreateCellReference(sheet, range.TopLeft);
    return TssValue::CreateRangeReference(sheet, range);
}

bool IsValidPosition(int64_t col, int64_t row) { return col >= 1 && col <= ssMaxCol && row >= 1 && row <= ssMaxRow; }

TssValuePtr FnOffset(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TReference* ref = SheetReference(*arguments.GetItem(0));
    if (!ref) return TssValue::CreateError(errRef);
    const TssRect r = ref->Range();
    int32_t rows = 0, cols = 0, height = r.RowCount(), width = r.ColCount();
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 1, extra, *manager, rows, false)) return failed;
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 2, extra, *manager, cols, false)) return failed;
    if (HasArgument(arguments, 3))
        if (TssValuePtr failed = ReadIntegerArgument(arguments, 3, extra, *manager, height, false)) return failed;
    if (HasArgument(arguments, 4))
        if (TssValuePtr failed = ReadIntegerArgument(arguments, 4, extra, *manager, width, false)) return failed;
    if (height == 0 || width == 0) return TssValue::CreateError(errRef);
    const int64_t top = int64_t(r.GetTop()) + rows;
    const int64_t left = int64_t(r.GetLeft()) + cols;
    if (!IsValidPosition(left, top)) return TssValue::CreateError(errRef);
    const int64_t bottom = top + height - (height > 0 ? 1 : -1);
    const int64_t right = left + width - (width > 0 ? 1 : -1);
    if (bottom == top && right == left) return TssValue::CreateCellReference(ref->Sheet, ssPoint(int(left), int(top)));
    if (!IsValidPosition(right, bottom)) return TssValue::CreateError(errRef);
    return TssValue::CreateRangeReference(ref->Sheet, ssRect(int(std::min(left, right)), int(std::min(top, bottom)),
                                                             int(std::max(left, right)), int(std::max(top, bottom))));
}

// ---- searching tables ----

// The comparison of a lookup value with a key: 0 equal, above 0 the key is
// smaller, below 0 greater. Errors and references count as smaller keys.
int CompareKey(const TssValue& v, const TssValue& k)
{
    if (v.IsError() || k.IsError() || v.IsReference() || k.IsReference()) return 1;
    if (v.Kind() != k.Kind() && (v.IsEmpty() || k.IsEmpty())) return 1;
    return TssValue::Compare(v, k, true);
}

// The keys of a table inside its value array: key i sits at First + i x Stride.
struct TKeyLine {
    TssValueArray* Array = nullptr;
    int First = 0;
    int Stride = 1;
    int Count = 0;

    const TssValue& Key(int i) const { return *Array->GetValue(First + i * Stride); }

    // The keys from here on lie past every formula and value of the sheet:
    // all empty, read as one.
    int DataCount() const
    {
        const int rows = Array->Rect().RowCount();
        if (rows <= 0) return 0;
        const int col = First / rows, row = First % rows;
        if (col >= Array->DataCols() || row >= Array->DataRows()) return 0;
        if (Stride == 1 && rows > 1) return std::clamp(Array->DataRows() - row, 0, Count);
        if (Stride == rows) return std::clamp(Array->DataCols() - col, 0, Count);
        return Count;
    }
};

// ---- sorted keys of the tables that several formulas search ----
//
// A table that the value manager keeps for the whole recalculation (several
// formulas read it) gets, per key line, its keys sorted once. The searches
// below then give what the scans give, found by binary search: an exact key
// as the first of its equals, an approximate one as the first key not
// smaller than the lookup value when the keys are in ascending order.
//
// The sorted keys hold their own copies of the keys, so they outlive the
// recalculation that made them: the next one reads the keys again, and sorts
// them again only when one differs from its copy or the text comparison
// changed.

constexpr int kIndexedMinimum = 32;

enum class TKeyKind : uint8_t { Number, Text, False, True, Other };

TKeyKind KeyKindOf(const TssValue& k)
{
    if (k.IsNumber()) return TKeyKind::Number;
    if (k.IsString()) return TKeyKind::Text;
    if (k.IsBoolean()) return k.GetBoolean() ? TKeyKind::True : TKeyKind::False;
    return TKeyKind::Other;
}

// Numbers, then texts, then booleans: the order of the key comparison.
int KindRank(TKeyKind kind) { return kind == TKeyKind::Number ? 0 : kind == TKeyKind::Text ? 1 : 2; }

int Sign(int v) { return (v > 0) - (v < 0); }

struct TTextKey {
    QStringView Text;
    int Position;
};

struct TNumberKey {
    double Number;
    int Position;
};

class TKeyIndex {
public:
    // Reads every key that may hold a value, in order; the empty keys past
    // the sheet's data take no room (a line to the sheet's last row costs
    // its data rows).
    explicit TKeyIndex(const TKeyLine& keys)
        : m_mode(GetTextComparisonMode()), m_count(keys.Count), m_data(keys.DataCount()), m_kinds(size_t(m_data)),
          m_numbers(size_t(m_data)), m_texts(size_t(m_data))
    {
        // The texts side by side in one block: one allocation for them all.
        HxBulkMemory::TBulkVector<std::pair<size_t, size_t>> spans(static_cast<size_t>(m_data));
        for (int i = 0; i < m_data; ++i) {
            const TssValue& k = keys.Key(i);
            m_kinds[i] = KeyKindOf(k);
            if (k.IsNumber()) {
                m_numbers[i] = k.AsNumber();
            } else if (k.IsString()) {
                const QStringView text = k.GetTextView();
                spans[i] = {m_textBlock.size(), size_t(text.size())};
                m_textBlock.insert(m_textBlock.end(), text.utf16(), text.utf16() + text.size());
            }
        }
        for (int i = 0; i < m_data; ++i)
            if (m_kinds[i] == TKeyKind::Text) m_texts[i] = QStringView(m_textBlock.data() + spans[i].first, spans[i].second);
        // An empty key is no number, text or boolean: keys with an empty
        // tail are never ascending.
        m_ascending = m_data == m_count;
        for (int i = 0; i < m_data; ++i) {
            switch (m_kinds[i]) {
            case TKeyKind::Number: Numbers.push_back({m_numbers[i], i}); break;
            case TKeyKind::Text: Texts.push_back({m_texts[i], i}); break;
            case TKeyKind::False: if (m_firstFalse < 0) m_firstFalse = i; break;
            case TKeyKind::True: if (m_firstTrue < 0) m_firstTrue = i; break;
            case TKeyKind::Other: break;
            }
            if (m_kinds[i] == TKeyKind::Other) m_ascending = false;
            else if (i > 0 && m_ascending) m_ascending = NotAfter(i - 1, i);
        }
        // Merge sorts: safe whatever the collation answers, and equal keys keep their order.
        std::stable_sort(Numbers.begin(), Numbers.end(),
                         [](const TNumberKey& a, const TNumberKey& b) { return a.Number < b.Number; });
        std::stable_sort(Texts.begin(), Texts.end(), [](const TTextKey& a, const TTextKey& b) {
            return CompareTextByMode(a.Text, b.Text) < 0;
        });
    }

    TKeyIndex(const TKeyIndex&) = delete;
    TKeyIndex& operator=(const TKeyIndex&) = delete;

    int Count() const { return m_count; }
    // The keys held, those before the empty tail: what the index costs.
    int DataCount() const { return m_data; }
    // Every key a number, text or boolean, and each not smaller than the one before.
    bool Ascending() const { return m_ascending; }

    // Whether these keys are sorted as `keys` would be: the same texts code
    // unit for code unit, the same numbers to the bit, the same comparison.
    // Reads every key, in order.
    bool Fits(const TKeyLine& keys) const
    {
        if (keys.Count != m_count || keys.DataCount() != m_data || GetTextComparisonMode() != m_mode) return false;
        for (int i = 0; i < m_data; ++i) {
            const TssValue& k = keys.Key(i);
            const TKeyKind kind = KeyKindOf(k);
            if (kind != m_kinds[i]) return false;
            if (kind == TKeyKind::Number) {
                const double x = k.AsNumber();
                if (std::memcmp(&x, &m_numbers[i], sizeof x) != 0) return false;
            } else if (kind == TKeyKind::Text && k.GetTextView() != m_texts[i]) {
                return false;
            }
        }
        return true;
    }

    // The first key equal to a number, boolean or plain text (no wildcard),
    // -1 for none.
    int FindEqual(const TssValue& v) const
    {
        if (v.IsBoolean()) return v.GetBoolean() ? m_firstTrue : m_firstFalse;
        if (v.IsString()) return FindText(v.GetTextView());
        const double x = v.AsNumber();
        const auto at = std::lower_bound(Numbers.begin(), Numbers.end(), x,
                                         [](const TNumberKey& k, double y) { return k.Number < y; });
        // The keys equal to x lie around `at`, within the tolerance; other
        // whole numbers among them are not equal to a whole x.
        int best = -1;
        const auto consider = [&](const TNumberKey& k) {
            if (CompareNumbers(k.Number, x) == 0 && (best < 0 || k.Position < best)) best = k.Position;
        };
        for (auto it = at; it != Numbers.end() && WithinNumberTolerance(it->Number, x); ++it) consider(*it);
        for (auto it = at; it != Numbers.begin() && WithinNumberTolerance((it - 1)->Number, x); --it)
            consider(*(it - 1));
        return best;
    }

    // What an earlier search for this plain text answered; kNotRemembered
    // for a text not searched yet (or not plain).
    int Remembered(QStringView text) const
    {
        if (m_answerSlots.empty()) return kNotRemembered;
        const size_t mask = m_answerSlots.size() - 1;
        for (size_t slot = qHash(text) & mask;; slot = (slot + 1) & mask) {
            const int32_t at = m_answerSlots[slot];
            if (at < 0) return kNotRemembered;
            if (AnswerText(m_answers[size_t(at)]) == text) return m_answers[size_t(at)].Found;
        }
    }
    static constexpr int kNotRemembered = -2;

    // Ascending keys only: the first key that is not smaller than v (a
    // number, text or boolean), Count when none.
    int FirstNotSmaller(const TssValue& v) const
    {
        const TKeyKind kind = KeyKindOf(v);
        const double x = kind == TKeyKind::Number ? v.AsNumber() : 0;
        if (kind == TKeyKind::Number) {
            // The number keys come first, in their order: found by value,
            // then moved back to the first smaller key that the comparison
            // makes equal; such keys lie within the tolerance, and whole
            // numbers among them may not be equal to a whole x.
            const auto at = std::lower_bound(Numbers.begin(), Numbers.end(), x,
                                             [](const TNumberKey& k, double y) { return k.Number < y; });
            auto first = at;
            for (auto it = at; it != Numbers.begin() && WithinNumberTolerance(x, (it - 1)->Number); --it)
                if (CompareNumbers(x, (it - 1)->Number) == 0) first = it - 1;
            return int(first - Numbers.begin());
        }
        const QStringView text = kind == TKeyKind::Text ? v.GetTextView() : QStringView();
        int low = 0, high = m_data;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (Compare(kind, x, text, mid) > 0) low = mid + 1;
            else high = mid;
        }
        return low;
    }

    // Positions of the number keys by value, of the text keys by collation,
    // each equal run by position.
    HxBulkMemory::TBulkVector<TNumberKey> Numbers;
    HxBulkMemory::TBulkVector<TTextKey> Texts;

private:
    // The collation's binary search costs a dozen comparisons of whole
    // texts; the same text asked again (the next recalculation of the same
    // formulas) is found by its code units.
    int FindText(QStringView text) const
    {
        if (const int known = Remembered(text); known != kNotRemembered) return known;
        const auto it = std::lower_bound(Texts.begin(), Texts.end(), text, [](const TTextKey& k, QStringView t) {
            return CompareTextByMode(k.Text, t) < 0;
        });
        const int found = it != Texts.end() && CompareTextByMode(it->Text, text) == 0 ? it->Position : -1;
        if (m_answers.size() < size_t(m_data) + kMaxExtraAnswers) Remember(text, found);
        return found;
    }

    struct TAnswer {
        size_t Start;
        size_t Length;
        int Found;
    };

    QStringView AnswerText(const TAnswer& a) const { return QStringView(m_answerTexts.data() + a.Start, a.Length); }

    // Slots of the answers by hash, open addressing, at most half full.
    void Remember(QStringView text, int found) const
    {
        if (2 * (m_answers.size() + 1) > m_answerSlots.size()) {
            m_answerSlots.assign(std::max<size_t>(64, 2 * m_answerSlots.size()), -1);
            for (size_t i = 0; i < m_answers.size(); ++i) Slot(AnswerText(m_answers[i])) = int32_t(i);
        }
        Slot(text) = int32_t(m_answers.size());
        m_answers.push_back({m_answerTexts.size(), size_t(text.size()), found});
        m_answerTexts.insert(m_answerTexts.end(), text.utf16(), text.utf16() + text.size());
    }

    // The free slot for a text not remembered yet.
    int32_t& Slot(QStringView text) const
    {
        const size_t mask = m_answerSlots.size() - 1;
        size_t slot = qHash(text) & mask;
        while (m_answerSlots[slot] >= 0) slot = (slot + 1) & mask;
        return m_answerSlots[slot];
    }

    // Texts that are no key may be asked too; a bound on what they keep.
    static constexpr size_t kMaxExtraAnswers = 1024;

    // The key comparison of a number, text or boolean with the key at `i`.
    int Compare(TKeyKind kind, double x, QStringView text, int i) const
    {
        const TKeyKind other = m_kinds[i];
        if (KindRank(kind) != KindRank(other)) return KindRank(kind) < KindRank(other) ? -1 : 1;
        if (kind == TKeyKind::Number) return CompareNumbers(x, m_numbers[i]);
        if (kind == TKeyKind::Text) return CompareTextByMode(text, m_texts[i]);
        return Sign(int(kind == TKeyKind::True) - int(other == TKeyKind::True));
    }

    // Two numbers in order by value alone: keys equal within the
    // comparison's tolerance but in falling order are not ascending.
    bool NotAfter(int a, int b) const
    {
        const TKeyKind ka = m_kinds[a], kb = m_kinds[b];
        if (KindRank(ka) != KindRank(kb)) return KindRank(ka) < KindRank(kb);
        if (ka == TKeyKind::Number) return m_numbers[a] <= m_numbers[b];
        return Compare(ka, 0, m_texts[a], b) <= 0;
    }

    uint8_t m_mode = 0;
    int m_count = 0;
    int m_data = 0;
    // Copies of the keys by position before the empty tail: kind, number, text.
    HxBulkMemory::TBulkVector<TKeyKind> m_kinds;
    HxBulkMemory::TBulkVector<double> m_numbers;
    HxBulkMemory::TBulkVector<char16_t> m_textBlock;
    HxBulkMemory::TBulkVector<QStringView> m_texts;
    int m_firstFalse = -1;
    int m_firstTrue = -1;
    bool m_ascending = false;
    // What FindText answered, by the hash of the text asked.
    mutable std::vector<int32_t> m_answerSlots;
    mutable std::vector<TAnswer> m_answers;
    mutable std::vector<char16_t> m_answerTexts;
};

// Where a key line lies: its table and its place in the table's values.
struct TKeyLinePlace {
    const TssSheet* Sheet = nullptr;
    TssRect Rect;
    int First = 0;
    int Stride = 1;
    int Count = 0;

    bool operator==(const TKeyLinePlace& o) const
    {
        return Sheet == o.Sheet && Rect == o.Rect && First == o.First && Stride == o.Stride && Count == o.Count;
    }
};

TKeyLinePlace PlaceOf(const TKeyLine& keys)
{
    return {keys.Array->Reference().Sheet, keys.Array->Rect(), keys.First, keys.Stride, keys.Count};
}

// The sorted keys kept between recalculations, the most recently used last.
// A place names no workbook for good (a sheet freed and another made at its
// address): what is found is only used after Fits.
class TKeyIndexShelf {
public:
    std::shared_ptr<const TKeyIndex> Find(const TKeyLinePlace& place)
    {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (!(m_items[i].Place == place)) continue;
            std::rotate(m_items.begin() + i, m_items.begin() + i + 1, m_items.end());
            return m_items.back().Index;
        }
        return nullptr;
    }

    void Keep(const TKeyLinePlace& place, std::shared_ptr<const TKeyIndex> index)
    {
        std::erase_if(m_items, [&](const TItem& item) { return item.Place == place; });
        if (index->DataCount() > kMaxKeys) return;
        m_items.push_back({place, std::move(index)});
        while (m_items.size() > kMaxLines || Keys() > kMaxKeys)
            m_items.erase(m_items.begin());
    }

private:
    // Bounds on what lies here between recalculations: a few large tables.
    static constexpr size_t kMaxLines = 16;
    static constexpr int64_t kMaxKeys = 1 << 18;

    struct TItem {
        TKeyLinePlace Place;
        std::shared_ptr<const TKeyIndex> Index;
    };

    int64_t Keys() const
    {
        int64_t n = 0;
        for (const TItem& item : m_items) n += item.Index->DataCount();
        return n;
    }

    std::vector<TItem> m_items;
};

struct TSearchIndex {
    std::vector<std::pair<TKeyLinePlace, std::shared_ptr<const TKeyIndex>>> Lines;
};

// The cells of a key line inside its table.
TssRect KeyLineRect(const TKeyLine& keys)
{
    const TssRect& r = keys.Array->Rect();
    const int rows = r.RowCount();
    const int first = keys.First;
    const int last = keys.First + (keys.Count - 1) * keys.Stride;
    return ssNormalizedRect(r.GetLeft() + first / rows, r.GetTop() + first % rows, r.GetLeft() + last / rows,
                            r.GetTop() + last % rows);
}

// Whether reading every key could meet the formula being computed: the
// calling cell among the keys, or in the table beside keys that may be
// formulas (plain keys are read without evaluating anything).
bool KeysMayMeetCaller(const TKeyLine& keys, const TssFunctionExtra& extra)
{
    const TssValueArray* array = keys.Array;
    if (array->Reference().Sheet != extra.Sheet || !array->Rect().Contains(ssPoint(extra.Col, extra.Row)))
        return false;
    const TssRect line = KeyLineRect(keys);
    return line.Contains(extra.Col, extra.Row) ||
           extra.Sheet->Cells().Formulas().MayHaveEntriesInColumns(line.GetLeft(), line.GetRight());
}

// The sorted keys of a table kept for the recalculation; none for a small
// table, one read once, or one whose keys reading all could meet the formula
// being computed.
const TKeyIndex* IndexOf(const TKeyLine& keys, const TssFunctionExtra& extra)
{
    TssValueArray* array = keys.Array;
    if (!array->Cached || keys.Count < kIndexedMinimum) return nullptr;
    if (KeysMayMeetCaller(keys, extra)) return nullptr;
    if (!array->SearchIndex) array->SearchIndex = std::make_shared<TSearchIndex>();
    auto& lines = static_cast<TSearchIndex*>(array->SearchIndex.get())->Lines;
    const TKeyLinePlace place = PlaceOf(keys);
    for (const auto& line : lines)
        if (line.first == place) return line.second.get();
    // Collators belong to their thread (TextComparison.cpp), so do the keys
    // sorted by them: the shelf is the thread's.
    const TThreadSpares<TKeyIndexShelf>::TLoan shelf;
    std::shared_ptr<const TKeyIndex> index = shelf->Find(place);
    if (!index || !index->Fits(keys)) {
        index = std::make_shared<const TKeyIndex>(keys);
        shelf->Keep(place, index);
    }
    lines.emplace_back(place, index);
    return index.get();
}

// A lookup value the sorted keys can answer for: no error, reference or
// empty value, and a text without wildcards or enclosing quotes.
bool IsPlainLookupValue(const TssValue& v)
{
    if (v.IsNumber() || v.IsBoolean()) return true;
    if (!v.IsString()) return false;
    const QStringView text = v.GetTextView();
    if (text.isEmpty() || text.contains(u'*') || text.contains(u'?')) return false;
    return !(text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'));
}

// The exact text search of a text key: wildcards, the whole key, no operator.
int FindTextExactly(TssValueManager* manager, const TssValue& v, const TKeyLine& keys)
{
    TCriteria* criteria = manager->GetCriteria(v, crLiteral | crEmptyBeforeText);
    const int data = keys.DataCount();
    for (int i = 0; i < data; ++i)
        if (criteria->Matches(keys.Key(i))) return i;
    return data < keys.Count && criteria->Matches(*TssValue::SharedEmptyValue()) ? data : -1;
}

int FindEqual(const TssValue& v, const TKeyLine& keys)
{
    const int data = keys.DataCount();
    for (int i = 0; i < data; ++i)
        if (CompareKey(v, keys.Key(i)) == 0) return i;
    return data < keys.Count && CompareKey(v, *TssValue::SharedEmptyValue()) == 0 ? data : -1;
}

// The scan that assumes no order: an equal key, else the last smaller key
// before the first greater one. `kindAtEnd` asks the text-or-not test also
// when the scan runs to the end. -1 when nothing qualifies.
int FindApproximately(const TssValue& v, const TKeyLine& keys, bool kindAtEnd, const TKeyIndex* index)
{
    if (index && index->Ascending() && (v.IsNumber() || v.IsString() || v.IsBoolean())) {
        const int at = index->FirstNotSmaller(v);
        if (at < keys.Count && CompareKey(v, keys.Key(at)) == 0) return at;
        const int before = at - 1;
        if (before < 0 || ((at < keys.Count || kindAtEnd) && !BothTextsOrNeither(keys.Key(before), v))) return -1;
        return before;
    }
    // An empty key is passed over, never taken as the match: a table whose
    // range runs past its rows gives its last row for a value beyond every
    // key, not an empty cell after it. Past the sheet's data every key is
    // empty, so the scan ends there.
    int candidate = -1;
    const int data = keys.DataCount();
    for (int i = 0; i < data; ++i) {
        const TssValue& key = keys.Key(i);
        if (key.IsEmpty()) continue;
        const int c = CompareKey(v, key);
        if (c == 0) return i;
        if (c > 0) {
            candidate = i;
            continue;
        }
        return candidate >= 0 && BothTextsOrNeither(keys.Key(candidate), v) ? candidate : -1;
    }
    if (candidate >= 0 && kindAtEnd && !BothTextsOrNeither(keys.Key(candidate), v)) return -1;
    return candidate;
}

// The first key equal to v found through the sorted keys;
// TKeyIndex::kNotRemembered when they cannot answer for v.
int FindEqualIndexed(const TKeyIndex& index, const TssValue& v)
{
    // A text searched before was a plain one.
    if (v.IsString())
        if (const int known = index.Remembered(v.GetTextView()); known != TKeyIndex::kNotRemembered) return known;
    return IsPlainLookupValue(v) ? index.FindEqual(v) : TKeyIndex::kNotRemembered;
}

int FindKey(TssValueManager* manager, const TssValue& v, const TKeyLine& keys, bool exact,
            const TssFunctionExtra& extra)
{
    const TKeyIndex* index = IndexOf(keys, extra);
    if (!exact) return FindApproximately(v, keys, false, index);
    if (index)
        if (const int found = FindEqualIndexed(*index, v); found != TKeyIndex::kNotRemembered) return found;
    if (v.IsString()) return FindTextExactly(manager, v, keys);
    return FindEqual(v, keys);
}

// MATCH with a positive type on ascending keys: the first key equal to v,
// else the last key before the first greater one that is a text when v is
// one and no text when v is none.
int MatchAscending(const TssValue& v, const TKeyLine& keys, const TKeyIndex& index)
{
    const int at = index.FirstNotSmaller(v);
    if (at < keys.Count && CompareKey(v, keys.Key(at)) == 0) return at;
    const int numbers = int(index.Numbers.size());
    const int textsEnd = numbers + int(index.Texts.size());
    if (v.IsString()) {
        const int lastText = std::min(at, textsEnd) - 1;
        return lastText >= numbers ? lastText : -1;
    }
    return at > textsEnd ? at - 1 : std::min(at, numbers) - 1;
}

// An error value made in place.
TssValue ErrorValue(uint8_t code)
{
    TssValue value;
    value.SetError(code);
    return value;
}

// VLOOKUP and, with `vertical` false, HLOOKUP; the value in place.
TssValue TableLookup(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra,
                     bool vertical)
{
    const TssValue* v = ResolveArgument(arguments, 0, extra);
    if (v->IsError()) return *v;
    int32_t index = 0;
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 2, extra, *manager, index)) return std::move(*failed);
    bool approximate = true;
    if (arguments.Count() > 3) {
        const TssValue* mode = ResolveArgument(arguments, 3, extra);
        if (mode->IsError()) return *mode;
        if (!manager->TryValueToBoolean(*mode, approximate)) return ErrorValue(errValue);
    }
    const TssValue& table = *arguments.GetItem(1);
    if (v->IsEmpty() || !SheetReference(table)) return ErrorValue(errNA);
    TssValueArrayLease array = manager->GetValueArray(table);
    const int rows = array->Rect().RowCount();
    const int cols = array->Rect().ColCount();
    if (rows <= 0 || cols <= 0) return ErrorValue(errNA);
    const TKeyLine keys{array.get(), 0, vertical ? 1 : rows, vertical ? rows : cols};
    const int found = FindKey(manager, *v, keys, !approximate, extra);
    if (found < 0) return ErrorValue(errNA);
    if (index < 1) return ErrorValue(errValue);
    if (index > (vertical ? cols : rows)) return ErrorValue(errRef);
    const int at = vertical ? (index - 1) * rows + found : found * rows + index - 1;
    return *array->GetValue(at);
}

void VLookupInto(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e, TssValue& result)
{
    result = TableLookup(a, m, e, true);
}

void HLookupInto(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e, TssValue& result)
{
    result = TableLookup(a, m, e, false);
}

TssValuePtr FnLookup(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TssValue* v = ResolveArgument(arguments, 0, extra);
    if (v->IsError()) return TssValue::Clone(v);
    if (v->IsEmpty()) return TssValue::CreateError(errNA);
    const TssValue& vector = *arguments.GetItem(1);
    if (vector.IsEmpty()) return TssValue::CreateError(errValue);
    if (!SheetReference(vector)) return TssValue::CreateError(errNA);
    if (arguments.Count() < 3) {
        TssValueArrayLease array = manager->GetValueArray(vector);
        const int rows = array->Rect().RowCount();
        const int cols = array->Rect().ColCount();
        if (rows <= 0 || cols <= 0) return TssValue::CreateError(errNA);
        const bool vertical = rows >= cols;
        const TKeyLine keys{array.get(), 0, vertical ? 1 : rows, vertical ? rows : cols};
        const int found = FindApproximately(*v, keys, false, IndexOf(keys, extra));
        if (found < 0) return TssValue::CreateError(errNA);
        const int at = vertical ? (cols - 1) * rows + found : found * rows + rows - 1;
        return TssValue::Clone(array->GetValue(at));
    }
    const TssValue& results = *arguments.GetItem(2);
    if (!SheetReference(results) || !vector.IsVectorOrScalar() || !results.IsVectorOrScalar())
        return TssValue::CreateError(errNA);
    TssValueArrayLease keyArray = manager->GetValueArray(vector);
    TssValueArrayLease resultArray = manager->GetValueArray(results);
    if (keyArray->Count() != resultArray->Count()) return TssValue::CreateError(errNA);
    const TKeyLine keys{keyArray.get(), 0, 1, keyArray->Count()};
    const int found = FindApproximately(*v, keys, true, IndexOf(keys, extra));
    if (found < 0) return TssValue::CreateError(errNA);
    return TssValue::Clone(resultArray->GetValue(found));
}

// The key MATCH answers with for a match type, -1 for none.
int MatchPosition(TssValueManager* manager, const TssValue& v, const TKeyLine& keys, const TKeyIndex* index,
                  int32_t type)
{
    if (index && type == 0)
        if (const int found = FindEqualIndexed(*index, v); found != TKeyIndex::kNotRemembered) return found;
    if (index && index->Ascending() && type > 0 && (v.IsNumber() || v.IsString() || v.IsBoolean()))
        return MatchAscending(v, keys, *index);
    if (type == 0 && v.IsString()) return FindTextExactly(manager, v, keys);
    int candidate = -1;
    // Empty keys are passed over: those past the data need no reading.
    const int data = keys.DataCount();
    for (int i = 0; i < data; ++i) {
        const TssValue& k = keys.Key(i);
        if (k.IsEmpty()) continue;
        const int c = CompareKey(v, k);
        if (c == 0) return i;
        if ((type > 0 && c < 0) || (type < 0 && c > 0)) break;
        if (BothTextsOrNeither(k, v)) candidate = i;
    }
    return type != 0 ? candidate : -1;
}

TssValue Match(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TssValue* v = ResolveArgument(arguments, 0, extra);
    if (v->IsError()) return *v;
    const TssValue& vector = *arguments.GetItem(1);
    if (!SheetReference(vector) || !vector.IsVectorOrScalar()) return ErrorValue(errNA);
    int32_t type = 1;
    if (arguments.Count() > 2)
        if (TssValuePtr failed = ReadIntegerArgument(arguments, 2, extra, *manager, type)) return std::move(*failed);
    TssValueArrayLease array = manager->GetValueArray(vector);
    const TKeyLine keys{array.get(), 0, 1, array->Count()};
    const int found = MatchPosition(manager, *v, keys, IndexOf(keys, extra), type);
    if (found < 0) return ErrorValue(errNA);
    TssValue position;
    position.SetNumber(found + 1);
    return position;
}

void MatchInto(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e, TssValue& result)
{
    result = Match(a, m, e);
}

} // namespace

void RegisterLookupReferenceFunctions(TssFunctionRepository& repository)
{
    RegisterFamilyTable(repository, ssCategoryLookupReference,
                        {
                            {"ADDRESS", FnAddress, 2, 5},
                            {"CHOOSE", FnChoose, 2, ssUnboundedArgs},
                            {"COLUMN", FnColumn, 0, 1},
                            {"COLUMNS", FnColumns, 1, 1},
                            {"HLOOKUP", CallIntoNewValue<HLookupInto>, 3, 4, false, false, HLookupInto},
                            {"INDEX", FnIndex, 2, 3},
                            {"INDIRECT", FnIndirect, 1, 2, true},
                            {"MATCH", CallIntoNewValue<MatchInto>, 2, 3, false, false, MatchInto},
                            {"LOOKUP", FnLookup, 2, 3},
                            {"OFFSET", FnOffset, 3, 5, true},
                            {"ROW", FnRow, 0, 1},
                            {"ROWS", FnRows, 1, 1},
                            {"VLOOKUP", CallIntoNewValue<VLookupInto>, 3, 4, false, false, VLookupInto},
                        });
}

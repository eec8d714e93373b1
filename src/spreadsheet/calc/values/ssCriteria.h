#pragma once
// One parsed criterion of the conditional functions (COUNTIF, SUMIF...):
// an operator, an operand and, for "=" with wildcards, a wildcard pattern;
// with the match bit arrays it computed per range, and the cache that keeps
// each criterion for one recalculation. A range that many criteria test
// gets an index of its cells by value, which answers those asking for one
// value without testing every cell.

#include "common/containers/BulkMemory.h"
#include "spreadsheet/calc/values/EvaluationCache.h"
#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

class TssValueManager;
class TWildcardPattern;
struct TssCallerCell;

enum : uint8_t { crLiteral = 1, crEmptyBeforeText = 2 };
enum class TCriteriaOperator : uint8_t {
    NotEqual = 0,
    GreaterEqual = 1,
    LessEqual = 2,
    Equal = 3,
    Greater = 4,
    Less = 5,
};

class TCacheBooleanArray {
public:
    explicit TCacheBooleanArray(int bitCount);
    // `bitCount` bits, those at `positions` (ascending) set, held as the
    // positions: what an index found costs its matches, not the range.
    static std::unique_ptr<TCacheBooleanArray> FromPositions(int bitCount, std::vector<int> positions);
    int Count() const { return m_count; }
    bool GetBit(int index) const;
    void SetBit(int index, bool value);
    // Sets the bits from `first` up to, not including, `end`, word by word.
    void SetRange(int first, int end);
    int SetCount() const { return m_setCount; }
    // The number of bits that are 1.
    int CountSetBits() const;
    // The index of the first 1 bit at or after `from`; Count() when there is none.
    int NextSetBit(int from) const;
    // A new array, the bitwise AND of `arrays` (non-empty, equal sizes).
    static std::unique_ptr<TCacheBooleanArray> AndArrays(const std::vector<const TCacheBooleanArray*>& arrays);

private:
    void MakeDense();

    // The words up to the last one a bit was ever set in: past them every
    // word is 0, so a range to the sheet's last row costs its data rows.
    size_t UsedWords() const { return std::min(m_bits.size(), size_t(m_setEnd + 31) / 32); }

    std::vector<uint32_t> m_bits;
    // One past the highest index ever set to 1 (dense).
    int m_setEnd = 0;
    // Sparse: the set positions, ascending, and no bits.
    std::vector<int> m_positions;
    bool m_sparse = false;
    int m_count;
    int m_setCount = 0;
};

// The cells of a criteria range by value: the numbers (a text that reads as
// a number counted with them), the texts in the workbook's text order, the
// booleans; empty cells, empty texts and errors left out.
class TssEqualityIndex {
public:
    // Reads the cells as the criteria's scan does.
    TssEqualityIndex(TssValueManager& manager, const TReference& ref);
    TssEqualityIndex(const TssEqualityIndex&) = delete;
    TssEqualityIndex& operator=(const TssEqualityIndex&) = delete;

    int Count() const { return m_count; }
    uint8_t TextMode() const { return m_mode; }
    // Whether a cell of the range holds a formula: its value may then change
    // while a recalculation runs, and the criteria cache, which keeps the
    // first answer each criterion got, is the one to ask.
    bool HoldsFormulas() const { return m_holdsFormulas; }
    // The positions (as in the match arrays), ascending, of the cells equal
    // to `operand`, a number, a boolean or a non-empty text.
    std::vector<int> Find(const TssValue& operand) const;

private:
    struct TNumber {
        double Value;
        int Position;
    };
    struct TText {
        QStringView Text;
        int Position;
    };

    // The first of the numbers not below `x`.
    const TNumber* FirstNotBelow(double x) const;

    int m_count = 0;
    uint8_t m_mode = 0;
    bool m_holdsFormulas = false;
    HxBulkMemory::TBulkVector<TNumber> m_numbers;
    // Every FenceStep-th of the numbers' values, from the first: a search
    // halves this small array, which stays in the caches, down to the block
    // that holds the answer, then only that block of the numbers.
    static constexpr size_t FenceStep = 16;
    std::vector<double> m_fences;
    std::vector<char16_t> m_textBlock;
    std::vector<TText> m_texts;
    std::vector<int> m_false;
    std::vector<int> m_true;
};

class TCriteria {
public:
    TCriteria(TssValueManager& manager, const TssValue& criterion, uint8_t flags);
    ~TCriteria();
    TCriteria(const TCriteria&) = delete;
    TCriteria& operator=(const TCriteria&) = delete;

    bool Matches(const TssValue& value);
    // One bit per cell of the reference's clipped rectangle, column-major; owned by the criteria.
    const TCacheBooleanArray* MatchReference(const TReference& ref);
    // The same for a formula in `caller`, through the range's index when it
    // has one and this criterion asks for one value.
    const TCacheBooleanArray* MatchReference(const TReference& ref, const TssCallerCell& caller);
    // "=" (or no operator) with a number, a boolean or a text without wildcards.
    bool AsksForOneValue() const;
    // The matches in `ref` of a criterion that is a number or a boolean, for
    // a formula in `caller`, through the range's kept index; null when the
    // range has none, holds formulas, or the criterion is of another kind:
    // the cache is then the way. N formulas each asking one range for a value of their own
    // would otherwise make and keep N criteria, each with its own cache.
    static std::unique_ptr<TCacheBooleanArray> MatchOneValue(TssValueManager& manager, const TssValue& criterion,
                                                             const TReference& ref, const TssCallerCell& caller);

    TCriteriaOperator Operator() const { return m_operator; }
    const TssValue& Operand() const { return m_operand; }
    bool HasWildcard() const { return m_wildcard != nullptr; }
    uint8_t Flags() const { return m_flags; }
    uint32_t HitCount() const { return m_hits; }

private:
    bool TestOrder(int order) const;
    bool MatchesComparable(const TssValue& value, const TssValue& operand, bool throughWildcard) const;

    TssValueManager& m_manager;
    std::unique_ptr<TWildcardPattern> m_wildcard;
    TssValue m_operand;
    TEvaluationCache<TReference, TCacheBooleanArray, TReferenceHasher> m_arrays;
    uint32_t m_hits = 0;
    uint8_t m_flags;
    TCriteriaOperator m_operator = TCriteriaOperator::Equal;
};

// The key of the criteria cache: the criterion as given and the flags.
struct TCriteriaKey {
    TssValue Value;
    uint8_t Flags;
};
// A key to look up without copying the criterion.
struct TCriteriaKeyView {
    const TssValue& Value;
    uint8_t Flags;
};

struct TCriteriaKeyHasher {
    using is_transparent = void;
    static size_t Hash(const TssValue& value, uint8_t flags) { return uint32_t(flags & 3) * 4 + value.GetHashCode(); }
    size_t operator()(const TCriteriaKey& key) const { return Hash(key.Value, key.Flags); }
    size_t operator()(const TCriteriaKeyView& key) const { return Hash(key.Value, key.Flags); }
};

struct TCriteriaKeyEqual {
    using is_transparent = void;
    // Numbers by their bits, as the hash reads them: two numbers the
    // comparison finds equal need not be the same criterion (it is no
    // equivalence), and must not become one by a chance meeting in a bucket.
    static bool Same(const TssValue& a, uint8_t fa, const TssValue& b, uint8_t fb)
    {
        if (fa != fb) return false;
        if (a.IsNumber() && b.IsNumber())
            return a.NumberKind() == b.NumberKind() &&
                   std::bit_cast<uint64_t>(a.AsNumber()) == std::bit_cast<uint64_t>(b.AsNumber());
        return TssValue::Equals(a, &b);
    }
    bool operator()(const TCriteriaKey& a, const TCriteriaKey& b) const { return Same(a.Value, a.Flags, b.Value, b.Flags); }
    bool operator()(const TCriteriaKeyView& a, const TCriteriaKey& b) const
    {
        return Same(a.Value, a.Flags, b.Value, b.Flags);
    }
    bool operator()(const TCriteriaKey& a, const TCriteriaKeyView& b) const
    {
        return Same(a.Value, a.Flags, b.Value, b.Flags);
    }
};

class TCriteriaCache {
public:
    explicit TCriteriaCache(TssValueManager& manager) : m_manager(manager) {}
    ~TCriteriaCache();
    TCriteria* Get(const TssValue& value, uint8_t flags);
    int Count() const { return m_items.Count(); }
    uint32_t HitCount() const { return m_hits; }
    void Clear();

private:
    TssValueManager& m_manager;
    TEvaluationCache<TCriteriaKey, TCriteria, TCriteriaKeyHasher, TCriteriaKeyEqual> m_items;
    uint32_t m_hits = 0;
};

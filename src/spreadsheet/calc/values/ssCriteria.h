#pragma once
// One parsed criterion of the conditional functions (COUNTIF, SUMIF...):
// an operator, an operand and, for "=" with wildcards, a regular expression;
// with the match bit arrays it computed per range, and the cache that keeps
// each criterion for one recalculation.

#include "spreadsheet/calc/values/EvaluationCache.h"
#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/model/values/ssValue.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

class TssValueManager;
class TRegexMatcher;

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
    int Count() const { return m_count; }
    bool GetBit(int index) const;
    void SetBit(int index, bool value);
    int SetCount() const { return m_setCount; }
    // The number of bits that are 1.
    int CountSetBits() const;
    // The index of the first 1 bit at or after `from`; Count() when there is none.
    int NextSetBit(int from) const;
    // A new array, the bitwise AND of `arrays` (non-empty, equal sizes).
    static std::unique_ptr<TCacheBooleanArray> AndArrays(const std::vector<const TCacheBooleanArray*>& arrays);

private:
    std::vector<uint32_t> m_bits;
    int m_count;
    int m_setCount = 0;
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

    TCriteriaOperator Operator() const { return m_operator; }
    const TssValue& Operand() const { return m_operand; }
    bool HasRegex() const { return m_regex != nullptr; }
    uint8_t Flags() const { return m_flags; }
    uint32_t HitCount() const { return m_hits; }

private:
    bool TestOrder(int order) const;
    bool MatchesComparable(const TssValue& value, const TssValue& operand, bool throughRegex) const;

    TssValueManager& m_manager;
    std::unique_ptr<TRegexMatcher> m_regex;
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

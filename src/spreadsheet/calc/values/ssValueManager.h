#pragma once
// The workbook's calculator of values: typed text to values and back with the
// workbook's format settings and formula language, conversions, the
// arithmetic of the formula operators, the walks of the aggregate functions,
// and the two caches that the conditional and lookup functions share during
// one recalculation (parsed criteria, values of referenced ranges).

#include "common/base/FormatSettings.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <memory>

class TssWorkbook;
class TssFormula;
class TCriteria;
class TCriteriaCache;
class TssValueArray;
class TssValueArrayLease;
class TCacheValueArrayDictionary;
class TssKeptRanges;

// How ValueToTextByMode writes numbers with a number kind.
enum class TssTextMode : uint8_t { Plain = 0, Display = 1, List = 2 };

class TssValueManager {
public:
    // One aggregate step: `value` is one argument or one cell of a range.
    using TWalkStep = void (*)(TssValueManager& manager, TssValue& accumulator, TssValue* extra, const TssValue& value);

    explicit TssValueManager(TssWorkbook* workbook);
    ~TssValueManager();
    TssValueManager(const TssValueManager&) = delete;
    TssValueManager& operator=(const TssValueManager&) = delete;

    TssWorkbook* Workbook() const { return m_workbook; }
    const TFormatSettings& Settings() const;
    TssFnctLanguage Language() const;

    // Text to values.
    TssValuePtr ParseText(const QString& text, bool forceText);
    static TssValuePtr ParseTextWithSettings(const QString& text, const TFormatSettings& settings, bool forceText,
                                           TssFnctLanguage language);
    static bool TryTextToNumberValue(const QString& text, const TFormatSettings& settings, TssValue& value);
    static bool TryTextToBoolean(const QString& text, TssFnctLanguage language, TssValue& value);
    static bool TryTextToDate(const QString& text, const TFormatSettings& settings, TssValue& value);
    static bool TryTextToError(const QString& text, TssFnctLanguage language, TssValue& value);
    static bool TryTextToNumber(const QString& text, const TFormatSettings& settings, double& x);
    // A trailing "%" divides by 100 and sets `percent`.
    static bool TryTextToNumberWithPercent(const QString& text, const TFormatSettings& settings, double& x,
                                           bool& percent);
    static bool TryTextToNumberOrDate(const QString& text, const TFormatSettings& settings, double& x);

    // Values to text; false (and no text) for a reference.
    bool ValueToText(const TssValue& value, QString& text) const;
    static bool ValueToTextWithSettings(const TssValue& value, const TFormatSettings& settings,
                                        TssFnctLanguage language, QString& text);
    bool ValueToDisplayText(const TssValue& value, QString& text) const;
    static bool ValueToDisplayTextWithSettings(const TssValue& value, const TFormatSettings& settings,
                                               TssFnctLanguage language, QString& text);
    bool ValueToListText(const TssValue& value, QString& text) const;
    static bool ValueToTextByMode(const TssValue& value, const TFormatSettings& settings, TssFnctLanguage language,
                                  TssTextMode mode, QString& text);

    // Conversions. A string's numeric reading is remembered in the value.
    bool TryValueToNumber(const TssValue& value, double& x) const;
    bool TryValueToInteger(const TssValue& value, int32_t& n) const;
    bool TryValueToBoolean(const TssValue& value, bool& b) const;
    // Empty when the value is not numeric.
    TssValuePtr ValueToNumberValue(const TssValue& value) const;
    // #VALUE! (and not Ok) when the value reads as no date-time.
    struct TDateTimeReading {
        TssValuePtr Value;
        bool Ok = false;
    };
    TDateTimeReading TryValueToDateTime(const TssValue& value) const;

    // Arithmetic: `result` may be one of the operands. The sum or difference
    // of two numbers, what nearly every one meets, is made without a call.
    void Add(const TssValue& a, const TssValue& b, TssValue& result) const
    {
        if (a.IsNumber() && b.IsNumber())
            SetSumOfNumbers(result, a.AsNumber() + b.AsNumber(), CombineNumberKinds(a.NumberKind(), b.NumberKind()));
        else
            AddOrSubtract(a, b, result, false);
    }
    void Subtract(const TssValue& a, const TssValue& b, TssValue& result) const
    {
        if (a.IsNumber() && b.IsNumber())
            SetSumOfNumbers(result, a.AsNumber() - b.AsNumber(), CombineNumberKinds(a.NumberKind(), b.NumberKind()));
        else
            AddOrSubtract(a, b, result, true);
    }
    void Multiply(const TssValue& a, const TssValue& b, TssValue& result) const;
    void Divide(const TssValue& a, const TssValue& b, TssValue& result) const;
    void Power(const TssValue& a, const TssValue& b, TssValue& result) const;
    void Negate(const TssValue& a, TssValue& result) const;
    void Abs(const TssValue& a, TssValue& result) const;
    void Square(const TssValue& a, TssValue& result) const;
    void Sqrt(const TssValue& a, TssValue& result) const;
    // Inline: every sum of two numbers asks it.
    static TssNumberKind CombineNumberKinds(TssNumberKind a, TssNumberKind b)
    {
        if (b == TssNumberKind::None)
            return a;
        if (a == TssNumberKind::None)
            return b;
        if (a == TssNumberKind::Number)
            return b;
        if (b == TssNumberKind::Number)
            return a;
        if (a == TssNumberKind::Percent && b == TssNumberKind::Percent)
            return TssNumberKind::Percent;
        return TssNumberKind::Number;
    }

    // Walks and aggregates; each returns a new value. A null accumulator
    // starts from an empty value.
    TssValuePtr WalkArguments(const TssValueList& args, TssValuePtr accumulator, TssValue* extra, TWalkStep step);
    TssValuePtr WalkArgumentsSkippingSubtotals(const TssValueList& args, TssValuePtr accumulator, TssValue* extra,
                                               TWalkStep step);
    TssValuePtr SumValues(const TssValueList& args);
    // The same into `result`, a fresh value of the caller's.
    void SumValuesInto(const TssValueList& args, TssValue& result);
    TssValuePtr SumAllValues(const TssValueList& args);
    TssValuePtr SumSquares(const TssValueList& args);
    TssValuePtr CountNumbers(const TssValueList& args);
    TssValuePtr CountNonEmpty(const TssValueList& args);
    TssValuePtr MaxValue(const TssValueList& args);
    TssValuePtr MinValue(const TssValueList& args);
    TssValuePtr AverageValues(const TssValueList& args);
    TssValuePtr SubtotalSum(const TssValueList& args);
    TssValuePtr SubtotalCount(const TssValueList& args);
    TssValuePtr SubtotalCountNonEmpty(const TssValueList& args);
    TssValuePtr SubtotalMax(const TssValueList& args);
    TssValuePtr SubtotalMin(const TssValueList& args);

    // Criteria and caches.
    // Flags: bit 0 literal, bit 1 empty-before-text. The cache owns the result.
    TCriteria* GetCriteria(const TssValue& value, uint8_t flags);
    TCriteriaCache& CriteriaCache() { return *m_criteria; }
    // `reference` must be a reference.
    TssValueArrayLease GetValueArray(const TssValue& reference);
    int ValueArrayCacheCount() const;
    // Ranges in which the evaluator found no pending formula, kept with the
    // other caches: while they last no formula becomes pending again.
    bool IsSettledRange(const TReference& ref) const;
    void NoteSettledRange(const TReference& ref);
    // Ordered copies of ranges that many formulas read, kept with the other caches.
    TssKeptRanges& KeptRanges() { return *m_kept; }
    void ClearCaches();

private:
    TssValuePtr Walk(const TssValueList& args, TssValuePtr accumulator, TssValue* extra, TWalkStep step,
                     bool skipSubtotals);
    void WalkInto(const TssValueList& args, TssValue& accumulator, TssValue* extra, TWalkStep step,
                  bool skipSubtotals);
    TssValuePtr Extremum(const TssValueList& args, bool max, bool skipSubtotals);
    // With the operands read by the caller: a result that is not finite is #NUM!.
    static void SetSumOfNumbers(TssValue& result, double x, TssNumberKind kind)
    {
        if (!std::isfinite(x)) {
            result.SetError(errNum);
            return;
        }
        result.SetNumber(x);
        result.SetNumberKind(kind);
    }
    // Operands other than two numbers.
    void AddOrSubtract(const TssValue& a, const TssValue& b, TssValue& result, bool subtract) const;

    TssWorkbook* m_workbook;
    std::unique_ptr<TCriteriaCache> m_criteria;
    std::unique_ptr<TCacheValueArrayDictionary> m_arrays;
    struct TSettledRanges;
    std::unique_ptr<TSettledRanges> m_settled;
    std::unique_ptr<TssKeptRanges> m_kept;
};

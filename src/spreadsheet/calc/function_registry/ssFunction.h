#pragma once
// One worksheet function of the repository: its callback, its names in the
// eleven formula languages, its category, the argument counts it accepts,
// its flags and its 16-bit id.

#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QString>

#include <cstdint>
#include <memory>

class TssFunction;
class TssSheet;
class TssValueManager;

// What a callback knows of the call: the function itself (set before each
// call), the sheet and the cell at which the formula is evaluated. Owned by
// the evaluator for one evaluation.
struct TssFunctionExtra {
    TssFunction* Function = nullptr;
    TssSheet* Sheet = nullptr;
    int Col = 0;
    int Row = 0;
};

// Receives the arguments in order (references unresolved, omitted arguments
// empty), the workbook's value manager and the call context; returns a new
// value. Failures are error values; a callback keeps nothing of its
// arguments or context after it returns.
using TssFunctionCallback = TssValuePtr (*)(const TssValueList& arguments, TssValueManager* valueManager,
                                            TssFunctionExtra& extra);
// The same call giving its value into `result`, a fresh (empty) value of the
// caller's: the evaluator's stack slot, so that a call makes no value object.
using TssFunctionResultCallback = void (*)(const TssValueList& arguments, TssValueManager* valueManager,
                                           TssFunctionExtra& extra, TssValue& result);

// The plain callback of a function written as a result callback.
template <TssFunctionResultCallback Into>
TssValuePtr CallIntoNewValue(const TssValueList& arguments, TssValueManager* valueManager, TssFunctionExtra& extra)
{
    auto result = std::make_unique<TssValue>();
    Into(arguments, valueManager, extra, *result);
    return result;
}

// The categories of the function families.
inline const QString ssCategoryDateTime = QStringLiteral("Date & Time");
inline const QString ssCategoryLogic = QStringLiteral("Logic");
inline const QString ssCategoryMath = QStringLiteral("Math");
inline const QString ssCategoryText = QStringLiteral("Text");
inline const QString ssCategoryLookupReference = QStringLiteral("Lookup & Reference");
inline const QString ssCategoryInformation = QStringLiteral("Information");
inline const QString ssCategoryStatistical = QStringLiteral("Statistical");
inline const QString ssCategoryOmbrel = QStringLiteral("Ombrel");
inline const QString ssCategoryFinancial = QStringLiteral("Financial");

// Unbounded maximum argument count.
constexpr int ssUnboundedArgs = -1;

class TssFunction {
public:
    // One to one argument, not volatile; the SUBTOTAL flag follows the English name.
    TssFunction(const QString& category, const TssFnctNames& names, TssFunctionCallback callback,
                bool own = false, bool alias = false, bool prefixed = false);
    static std::unique_ptr<TssFunction> Create(const QString& category, const TssFnctNames& names,
                                               TssFunctionCallback callback, bool own = false,
                                               bool alias = false, bool prefixed = false);

    // A maximum of 0 means the same as the minimum; -1 means unbounded.
    void SetArgCount(int minimum, int maximum);
    bool AcceptsArgCount(int count) const;

    // Runs the callback under the repository's guard: a refused argument
    // count or a missing callback gives #PARAM! without calling; an exception
    // leaving the callback (or a callback giving nothing) gives #NUM!. The
    // extra is required.
    TssValuePtr Call(const TssValueList& arguments, TssValueManager* valueManager, TssFunctionExtra* extra);
    // The same, the value given into `result` (fresh): through the result
    // callback when the function has one, else moved out of Call's value.
    void CallInto(const TssValueList& arguments, TssValueManager* valueManager, TssFunctionExtra* extra,
                  TssValue& result);
    // Set beside the callback, for the same answers.
    void SetResultCallback(TssFunctionResultCallback callback) { m_resultCallback = callback; }
    TssFunctionResultCallback ResultCallback() const { return m_resultCallback; }

    const QString& GetName(TssFnctLanguage language) const;
    const TssFnctNames& Names() const { return m_names; }
    const QString& Category() const { return m_category; }
    TssFunctionCallback Callback() const { return m_callback; }
    int MinArgs() const { return m_minArgs; }
    int MaxArgs() const { return m_maxArgs; }
    bool IsVolatile() const { return m_volatile; }
    void SetVolatile(bool value) { m_volatile = value; }
    bool IsSubtotal() const { return m_subtotal; }
    bool IsOwn() const { return m_own; }
    bool IsAlias() const { return m_alias; }
    bool IsPrefixed() const { return m_prefixed; }
    void SetPrefixed(bool value) { m_prefixed = value; }
    // The position in the repository plus one; 0 until registered.
    uint16_t Id() const { return m_id; }

private:
    friend class TssFunctionRepository;

    TssFunctionCallback m_callback = nullptr;
    TssFunctionResultCallback m_resultCallback = nullptr;
    TssFnctNames m_names;
    QString m_category;
    int32_t m_minArgs = 1;
    int32_t m_maxArgs = 1;
    bool m_volatile = false;
    bool m_subtotal = false;
    bool m_own = false;
    bool m_alias = false;
    bool m_prefixed = false;
    uint16_t m_id = 0;
};

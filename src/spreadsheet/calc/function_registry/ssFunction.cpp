/*
 * Holds what the program knows of one worksheet function, its names by language, argument limits
 * and callbacks, and runs it. Both ways of calling check the argument count first, then record the
 * function in the extra data and invoke a callback. Bad counts and standard exceptions become
 * error values in the result, so callers get a value either way.
 */
#include "spreadsheet/calc/function_registry/ssFunction.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/values/ssValue.h"

#include <exception>

TssFunction::TssFunction(const QString& category, const TssFnctNames& names, TssFunctionCallback callback,
                         bool own, bool alias, bool prefixed)
    : m_callback(callback),
      m_names(names),
      m_category(category),
      m_subtotal(names[flEN] == QStringLiteral("SUBTOTAL")),
      m_own(own),
      m_alias(alias),
      m_prefixed(prefixed)
{
}

std::unique_ptr<TssFunction> TssFunction::Create(const QString& category, const TssFnctNames& names,
                                                 TssFunctionCallback callback, bool own, bool alias,
                                                 bool prefixed)
{
    return std::make_unique<TssFunction>(category, names, callback, own, alias, prefixed);
}

// A maximum of 0 stands for "same as the minimum": (2, 0) accepts exactly two arguments.
void TssFunction::SetArgCount(int minimum, int maximum)
{
    m_minArgs = minimum;
    m_maxArgs = maximum == 0 ? minimum : maximum;
}

bool TssFunction::AcceptsArgCount(int count) const
{
    return count >= m_minArgs && (m_maxArgs == ssUnboundedArgs || m_maxArgs >= count);
}

const QString& TssFunction::GetName(TssFnctLanguage language) const
{
    // Static, so the reference returned for a language beyond the table stays valid.
    static const QString none;
    if (int(language) >= FnctLanguageCount) return none;
    return m_names[language];
}

TssValuePtr TssFunction::Call(const TssValueList& arguments, TssValueManager* valueManager, TssFunctionExtra* extra)
{
    HX_ASSERT(extra != nullptr, QStringLiteral("ssFunction"), __LINE__);
    if (!m_callback || !AcceptsArgCount(arguments.Count())) return TssValue::CreateError(errParam);
    // Set before the callback runs, so that it can see which function it is serving.
    extra->Function = this;
    try {
        TssValuePtr result = m_callback(arguments, valueManager, *extra);
        // A callback that returns null yields #NUM!, so CallInto can dereference what it gets from
        // here.
        return result ? std::move(result) : TssValue::CreateError(errNum);
    } catch (const std::exception&) {
        // A failing worksheet function is a #NUM! result, never an error of the
        // program. A read too deep (TssDeferredEvaluation) passes: a cell it
        // read is computed first, and the call made again then.
        return TssValue::CreateError(errNum);
    }
}

// Lets the result callback write straight into the caller's value. Without one, or without the
// plain callback, it goes through Call and moves the value over.
void TssFunction::CallInto(const TssValueList& arguments, TssValueManager* valueManager, TssFunctionExtra* extra,
                           TssValue& result)
{
    if (!m_resultCallback || !m_callback) {
        result = std::move(*Call(arguments, valueManager, extra));
        return;
    }
    HX_ASSERT(extra != nullptr, QStringLiteral("ssFunction"), __LINE__);
    if (!AcceptsArgCount(arguments.Count())) {
        result.SetError(errParam);
        return;
    }
    extra->Function = this;
    try {
        m_resultCallback(arguments, valueManager, *extra, result);
    } catch (const std::exception&) {
        // As Call: a failing worksheet function is a #NUM! result.
        result.SetError(errNum);
    }
}

/*
 * Answers questions about a value's kind without computing on it. Most callbacks resolve their
 * argument to one value and apply a predicate through TestResolved, so an error becomes an answer
 * and is not passed on. ISREF looks at the unresolved argument, while ISEVEN, ISODD and N fetch a
 * reference's top left cell through FirstCellValue and do pass errors on. A table at the end
 * registers them all with a fixed argument count.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionsInformation.h"

#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <cmath>

namespace {

using TValueTest = bool (*)(const TssValue& value);

// `test` must be a plain function or a lambda without captures, since TValueTest is a function
// pointer. It is also handed error values, so it has to cope with them.
TssValuePtr TestResolved(const TssValueList& arguments, TssFunctionExtra& extra, TValueTest test)
{
    return TssValue::CreateBoolean(test(*ResolveArgument(arguments, 0, extra)));
}

TssValuePtr FnErrorType(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra)
{
    const TssValue* value = ResolveArgument(arguments, 0, extra);
    // Here the absence of an error is the failing case, answered with #N/A.
    if (!value->IsError()) return TssValue::CreateError(errNA);
    return TssValue::CreateNumber(value->GetErrorTypeNumber());
}

TssValuePtr FnIsBlank(const TssValueList& a, TssValueManager*, TssFunctionExtra& e)
{
    return TestResolved(a, e, [](const TssValue& v) { return v.IsEmpty(); });
}

TssValuePtr FnIsErr(const TssValueList& a, TssValueManager*, TssFunctionExtra& e)
{
    // Differs from ISERROR only in leaving out #N/A.
    return TestResolved(a, e, [](const TssValue& v) { return v.IsStandardError() && !v.IsNA(); });
}

TssValuePtr FnIsError(const TssValueList& a, TssValueManager*, TssFunctionExtra& e)
{
    return TestResolved(a, e, [](const TssValue& v) { return v.IsStandardError(); });
}

TssValuePtr FnIsLogical(const TssValueList& a, TssValueManager*, TssFunctionExtra& e)
{
    return TestResolved(a, e, [](const TssValue& v) { return v.IsBoolean(); });
}

TssValuePtr FnIsNA(const TssValueList& a, TssValueManager*, TssFunctionExtra& e)
{
    return TestResolved(a, e, [](const TssValue& v) { return v.IsNA(); });
}

TssValuePtr FnIsNonText(const TssValueList& a, TssValueManager*, TssFunctionExtra& e)
{
    return TestResolved(a, e, [](const TssValue& v) { return !v.IsString(); });
}

TssValuePtr FnIsNumber(const TssValueList& a, TssValueManager*, TssFunctionExtra& e)
{
    // Looks at the stored kind and converts nothing, so a text holding digits is not a number
    // here, although ISEVEN may read it as one.
    return TestResolved(a, e, [](const TssValue& v) { return v.IsNumber(); });
}

TssValuePtr FnIsText(const TssValueList& a, TssValueManager*, TssFunctionExtra& e)
{
    return TestResolved(a, e, [](const TssValue& v) { return v.IsString(); });
}

TssValuePtr FnIsRef(const TssValueList& arguments, TssValueManager*, TssFunctionExtra&)
{
    // Tests the argument as passed, since resolving it would replace a reference by the value it
    // points to.
    return TssValue::CreateBoolean(arguments.GetItem(0)->IsReference());
}

// The value of the argument's first cell for a reference, else the argument.
const TssValue* FirstCellValue(const TssValue& argument)
{
    // Three outcomes: a non-reference returns itself, a reference without a sheet returns null,
    // which callers turn into #REF!, and any other returns its top left cell's calculated value.
    // The pointer is borrowed, so a caller must clone what it returns.
    const TReference* ref = argument.GetReference();
    if (!ref) return &argument;
    if (!ref->Sheet) return nullptr;
    const TssRect r = ref->Range();
    return ref->Sheet->GetCalculatedValue(r.GetLeft(), r.GetTop());
}

TssValuePtr Parity(const TssValueList& arguments, TssValueManager* manager, bool even)
{
    const TssValue& argument = *arguments.GetItem(0);
    // Ranges are refused first, so the first cell taken below is the only one.
    if (argument.IsRangeReference()) return TssValue::CreateError(errValue);
    const TssValue* value = FirstCellValue(argument);
    if (!value) return TssValue::CreateError(errRef);
    if (value->IsError()) return TssValue::Clone(value);
    double x = 0;
    if (!manager->TryValueToNumber(*value, x) || !std::isfinite(x)) return TssValue::CreateError(errValue);
    // The fraction is cut towards zero before the test: 2.9 counts as 2, even, and -3.7 as -3. Its
    // remainder is -1, so comparing with 0, and not with 1, keeps negative odd numbers right.
    const bool isEven = std::fmod(std::trunc(x), 2.0) == 0;
    return TssValue::CreateBoolean(isEven == even);
}

TssValuePtr FnIsEven(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return Parity(a, m, true); }

TssValuePtr FnIsOdd(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return Parity(a, m, false); }

TssValuePtr FnN(const TssValueList& arguments, TssValueManager*, TssFunctionExtra&)
{
    // Unlike ISEVEN and ISODD, a range is accepted here and stands for its first cell.
    const TssValue* value = FirstCellValue(*arguments.GetItem(0));
    if (!value) return TssValue::CreateError(errRef);
    if (value->IsNumber()) return TssValue::CreateNumber(value->AsNumber());
    if (value->IsBoolean()) return TssValue::CreateNumber(value->GetBoolean() ? 1 : 0);
    if (value->IsError()) return TssValue::Clone(value);
    // Whatever is left, such as text, counts as 0; no attempt is made to read a number from it.
    return TssValue::CreateNumber(0);
}

TssValuePtr FnNA(const TssValueList&, TssValueManager*, TssFunctionExtra&) { return TssValue::CreateError(errNA); }

TssValuePtr FnType(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra)
{
    const TssValue* value = ResolveArgument(arguments, 0, extra);
    // 1 is the answer for numbers and also for any kind not named below, an empty value included.
    int type = 1;
    if (value->IsString()) type = 2;
    else if (value->IsBoolean()) type = 4;
    else if (value->IsError()) type = 16;
    return TssValue::CreateNumber(type);
}

} // namespace

void RegisterInformationFunctions(TssFunctionRepository& repository)
{
    const struct {
        const char* name;
        TssFunctionCallback callback;
        int minArgs;
    } functions[] = {
        {"ERROR.TYPE", FnErrorType, 1}, {"ISBLANK", FnIsBlank, 1},     {"ISERR", FnIsErr, 1},
        {"ISERROR", FnIsError, 1},      {"ISEVEN", FnIsEven, 1},       {"ISLOGICAL", FnIsLogical, 1},
        {"ISNA", FnIsNA, 1},            {"ISNONTEXT", FnIsNonText, 1}, {"ISNUMBER", FnIsNumber, 1},
        {"ISODD", FnIsOdd, 1},          {"ISREF", FnIsRef, 1},         {"ISTEXT", FnIsText, 1},
        {"N", FnN, 1},                  {"NA", FnNA, 0},               {"TYPE", FnType, 1},
    };
    // The one count in the table serves as both minimum and maximum, so none of these functions
    // has optional arguments. The callbacks rely on that when they read argument 0 unchecked.
    for (const auto& f : functions)
        RegisterFamilyFunction(repository, ssCategoryInformation, f.name, f.callback, f.minArgs, f.minArgs);
}

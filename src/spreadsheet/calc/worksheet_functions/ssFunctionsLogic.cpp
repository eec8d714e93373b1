/*
 * Computes the worksheet's logical functions and enters them in the function repository under
 * their category. AND and OR share one walk over the argument values and differ only in the
 * boolean that settles the result. IF, IFERROR and NOT read fixed argument positions, and IF and
 * NOT pass an error in their tested value through as the result. Results are handed back as new
 * values, clones where an argument is the answer.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionsLogic.h"

#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/calc/values/ssValueManager.h"

namespace {

// AND and OR: the first value that gives `decisive` decides; errors end the walk.
TssValuePtr Connective(const TssValueList& arguments, TssValueManager* manager, bool decisive)
{
    bool any = false;
    bool decided = false;
    TssValue error;
    ForEachArgumentValue(arguments, 0, [&](const TssValue& value) {
        if (value.IsError()) {
            error.Assign(&value);
            return false;
        }
        if (value.IsEmpty() || value.IsString()) return true;
        // The walk goes on after the decision, because a later error still replaces the result:
        // FALSE followed by an error makes AND return that error.
        if (decided) return true;
        bool b = false;
        if (!manager->TryValueToBoolean(value, b)) return true;
        any = true;
        if (b == decisive) decided = true;
        return true;
    });
    if (error.IsError()) return TssValue::Clone(&error);
    // Empty values, texts and values that do not convert leave `any` unset, so arguments made up
    // only of these give an error, not a boolean.
    if (!any) return TssValue::CreateError(errValue);
    // For AND `decisive` is false: TRUE, FALSE sets `decided` and gives FALSE, while TRUE, TRUE
    // leaves it unset and gives TRUE.
    return TssValue::CreateBoolean(decided ? decisive : !decisive);
}

TssValuePtr FnAnd(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra&)
{
    return Connective(arguments, manager, false);
}

TssValuePtr FnOr(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra&)
{
    return Connective(arguments, manager, true);
}

TssValuePtr FnFalse(const TssValueList&, TssValueManager*, TssFunctionExtra&) { return TssValue::CreateBoolean(false); }

TssValuePtr FnTrue(const TssValueList&, TssValueManager*, TssFunctionExtra&) { return TssValue::CreateBoolean(true); }

TssValuePtr FnIf(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TssValue* condition = ResolveArgument(arguments, 0, extra, false);
    if (condition->IsError()) return TssValue::Clone(condition);
    bool truth = false;
    if (!manager->TryValueToBoolean(*condition, truth)) return TssValue::CreateError(errValue);
    // The chosen branch is cloned as it stands, without ResolveArgument; an error in the other
    // branch has no effect on the result.
    if (truth) return TssValue::Clone(arguments.GetItem(1));
    if (arguments.Count() < 3) return TssValue::CreateBoolean(false);
    return TssValue::Clone(arguments.GetItem(2));
}

TssValuePtr FnIfError(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra)
{
    const TssValue* value = ResolveArgument(arguments, 0, extra);
    // The replacement is not tested again, so an error there becomes the result.
    if (value->IsStandardError()) value = ResolveArgument(arguments, 1, extra);
    return TssValue::Clone(value);
}

TssValuePtr FnNot(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TssValue* value = ResolveArgument(arguments, 0, extra);
    if (value->IsError()) return TssValue::Clone(value);
    // Text is refused before any conversion, unlike in IF, which lets the value manager try it.
    if (value->IsString()) return TssValue::CreateError(errValue);
    bool b = false;
    if (!manager->TryValueToBoolean(*value, b)) return TssValue::CreateError(errValue);
    return TssValue::CreateBoolean(!b);
}

} // namespace

void RegisterLogicFunctions(TssFunctionRepository& repository)
{
    RegisterFamilyFunction(repository, ssCategoryLogic, "AND", FnAnd, 1, ssUnboundedArgs);
    RegisterFamilyFunction(repository, ssCategoryLogic, "FALSE", FnFalse, 0, 0);
    RegisterFamilyFunction(repository, ssCategoryLogic, "IF", FnIf, 2, 3);
    RegisterFamilyFunction(repository, ssCategoryLogic, "IFERROR", FnIfError, 2, 2);
    RegisterFamilyFunction(repository, ssCategoryLogic, "NOT", FnNot, 1, 1);
    RegisterFamilyFunction(repository, ssCategoryLogic, "OR", FnOr, 1, ssUnboundedArgs);
    RegisterFamilyFunction(repository, ssCategoryLogic, "TRUE", FnTrue, 0, 0);
}

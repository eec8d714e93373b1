#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"

#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <cmath>

TssFunction* RegisterFamilyFunction(TssFunctionRepository& repository, const QString& category,
                                    const char* englishName, TssFunctionCallback callback, int minArgs,
                                    int maxArgs)
{
    auto function = TssFunction::Create(category, GetFunctionNames(QString::fromLatin1(englishName)), callback);
    TssFunction* registered = repository.Register(std::move(function));
    registered->SetArgCount(minArgs, maxArgs);
    return registered;
}

void RegisterFamilyFunctions(TssFunctionRepository& repository, const QString& category,
                             std::initializer_list<TFamilyFunction> functions)
{
    for (const TFamilyFunction& f : functions)
        RegisterFamilyFunction(repository, category, f.Name, f.Callback, f.MinArgs, f.MaxArgs);
}

TssValuePtr NumberValue(double x)
{
    if (!std::isfinite(x)) return TssValue::CreateError(errNum);
    TssValuePtr value = TssValue::CreateNumber(x);
    value->SetNumberKind(TssNumberKind::Number);
    return value;
}

void ForEachArgumentValue(const TssValueList& arguments, int first,
                          const std::function<bool(const TssValue& value)>& visit)
{
    for (int i = first; i < arguments.Count(); ++i) {
        const TssValue* argument = arguments.GetItem(i);
        const TReference* ref = argument->GetReference();
        if (!ref) {
            if (!visit(*argument)) return;
            continue;
        }
        if (!ref->Sheet) {
            TssValue error;
            error.SetError(errRef);
            visit(error);
            return;
        }
        const TssRect r = ref->IsCell() ? ref->Range() : ref->GetClippedRect();
        for (int col = r.GetLeft(); col <= r.GetRight(); ++col) {
            for (int row = r.GetTop(); row <= r.GetBottom(); ++row) {
                if (!visit(*ref->Sheet->GetCalculatedValue(col, row))) return;
            }
        }
    }
}

const TssValue* ResolveArgument(const TssValueList& arguments, int index, const TssFunctionExtra& extra, bool strict)
{
    return TssValue::GetValueAt(arguments.GetItem(index), extra.Col, extra.Row, strict);
}

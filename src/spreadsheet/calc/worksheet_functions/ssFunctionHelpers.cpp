/*
 * Shared groundwork for the worksheet function families: it puts functions into the repository,
 * reads single arguments and walks ranges. The readers resolve an argument at the calling cell,
 * pass on an error found there and only then convert, with a null return meaning that the caller
 * may go on. The walk hands values to a visitor, which can end it early.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"

#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <algorithm>
#include <cmath>

TssFunction* RegisterFamilyFunction(TssFunctionRepository& repository, const QString& category,
                                    const char* englishName, TssFunctionCallback callback, int minArgs,
                                    int maxArgs)
{
    auto function = TssFunction::Create(category, GetFunctionNames(QString::fromLatin1(englishName)), callback);
    // Ownership moves into the repository here, so the local pointer is spent and later settings
    // must go through the returned one.
    TssFunction* registered = repository.Register(std::move(function));
    registered->SetArgCount(minArgs, maxArgs);
    return registered;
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
        // The visitor's answer is ignored here: the walk ends after this error, and later
        // arguments are not visited.
        if (!ref->Sheet) {
            TssValue error;
            error.SetError(errRef);
            visit(error);
            return;
        }
        const TssRect r = ref->IsCell() ? ref->Range() : ref->GetClippedRect();
        TssCellStorage& cells = ref->Sheet->Cells();
        // Past every formula and value the cells are empty: visited as such
        // without a look-up (the visits count positions, so each is made).
        const int bottom = std::min(r.GetBottom(), cells.DataRowBound(r.GetLeft(), r.GetRight()));
        for (int col = r.GetLeft(); col <= r.GetRight(); ++col) {
            // A column beyond the data bound gets a bottom one above the top row, so both reading
            // branches make no pass and the last loop visits the whole column as empty.
            const int dataBottom = col <= cells.DataColumnBound() ? bottom : r.GetTop() - 1;
            // Without formulas in the column there is nothing to compute first.
            if (!cells.Formulas().MayHaveEntriesInColumn(col)) {
                bool goOn = true;
                cells.Values().ForEachInColumn(col, r.GetTop(), dataBottom, [&](const TssValue* cell) {
                    // An empty position may arrive as null; the shared empty value stands in, so
                    // the visitor still counts it. The flag carries a stop out of the lambda to
                    // end the whole walk.
                    goOn = visit(cell ? *cell : *TssValue::SharedEmptyValue());
                    return goOn;
                });
                if (!goOn) return;
            } else {
                for (int row = r.GetTop(); row <= dataBottom; ++row) {
                    if (!visit(*ref->Sheet->GetCalculatedValue(col, row))) return;
                }
            }
            // The maximum keeps the start inside the range when the data ends above it. For rows 5
            // to 8 with data down to row 2, the start is max(3, 5) = 5, giving four empty visits.
            for (int row = std::max(dataBottom + 1, r.GetTop()); row <= r.GetBottom(); ++row) {
                if (!visit(*TssValue::SharedEmptyValue())) return;
            }
        }
    }
}


TssValuePtr ReadIntegerArgument(const TssValueList& arguments, int index, const TssFunctionExtra& extra,
                                const TssValueManager& manager, int32_t& n, bool strict)
{
    if (index >= arguments.Count()) return nullptr;
    const TssValue* value = ResolveArgument(arguments, index, extra, strict);
    // Tested before converting, so that the caller gets the original error and not #VALUE!.
    if (value->IsError()) return TssValue::Clone(value);
    if (!manager.TryValueToInteger(*value, n)) return TssValue::CreateError(errValue);
    return nullptr;
}

TssValuePtr ReadTextArgument(const TssValueList& arguments, int index, const TssFunctionExtra& extra,
                             const TssValueManager& manager, QString& text)
{
    if (index >= arguments.Count()) return nullptr;
    const TssValue* value = ResolveArgument(arguments, index, extra);
    if (value->IsError()) return TssValue::Clone(value);
    if (!manager.ValueToText(*value, text)) return TssValue::CreateError(errValue);
    return nullptr;
}

bool HasArgument(const TssValueList& arguments, int index)
{
    // The bound is tested first, so an index past the list never reaches GetItem. A reference is
    // not resolved here.
    return index < arguments.Count() && !arguments.GetItem(index)->IsEmpty();
}

const TReference* SheetReference(const TssValue& value)
{
    const TReference* ref = value.GetReference();
    return ref && ref->Sheet ? ref : nullptr;
}

void RegisterFamilyTable(TssFunctionRepository& repository, const QString& category,
                         std::initializer_list<TFamilyFunctionRow> rows)
{
    for (const TFamilyFunctionRow& row : rows) {
        TssFunction* function =
            RegisterFamilyFunction(repository, category, row.name, row.callback, row.minArgs, row.maxArgs);
        // These settings are applied to every row, so one that leaves out the trailing fields gets
        // false, false and a null result callback.
        function->SetVolatile(row.volatileResult);
        function->SetPrefixed(row.prefixed);
        function->SetResultCallback(row.resultCallback);
    }
}

TssValuePtr NumberArg(const TssValueList& arguments, int index, TssValueManager* manager,
                      const TssFunctionExtra& extra, double& x, bool strict)
{
    // Unlike the integer and text readers, this has no test of the index: the caller must know
    // that the argument exists.
    const TssValue* value = ResolveArgument(arguments, index, extra, strict);
    if (value->IsError()) return TssValue::Clone(value);
    if (!manager->TryValueToNumber(*value, x)) return TssValue::CreateError(errValue);
    return nullptr;
}

// The same choice of rectangle as in ForEachArgumentValue; keep the two alike, or positions
// counted in one will not match the other.
TssRect WalkedRect(const TReference& ref) { return ref.IsCell() ? ref.Range() : ref.GetClippedRect(); }

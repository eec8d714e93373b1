#pragma once
// The one process-wide registry of worksheet functions: by id for the
// evaluator, by name in any formula language for the compiler. Built on first
// use by the registration routines of the function families, in a fixed
// order, and never changed afterwards.

#include "common/containers/StringDictionary.h"
#include "spreadsheet/calc/function_registry/ssFunction.h"

#include <array>
#include <memory>
#include <vector>

class TssFunctionRepository {
public:
    TssFunctionRepository();
    ~TssFunctionRepository();
    TssFunctionRepository(const TssFunctionRepository&) = delete;
    TssFunctionRepository& operator=(const TssFunctionRepository&) = delete;

    // Adds the function under its upper-cased name in each language and gives
    // it the next id. An empty name raises "function(%s) without name for
    // locale %s"; a name already present in one language raises the
    // dictionary's duplicate error. On failure nothing is kept.
    TssFunction* Register(std::unique_ptr<TssFunction> function);

    // The function whose name in the language equals the upper-cased text.
    TssFunction* Find(const QString& name, TssFnctLanguage language) const;
    // None for 0 and for ids past the list.
    TssFunction* GetById(int id) const;
    int Count() const { return int(m_functions.size()); }

private:
    using TNameDictionary = TStringDictionary<TssFunction*>;

    std::array<std::unique_ptr<TNameDictionary>, FnctLanguageCount> m_names;
    std::vector<std::unique_ptr<TssFunction>> m_functions;
};

// The function families, in their order of registration.
enum TssFunctionFamily : uint8_t {
    sffDateTime = 0,
    sffLogic,
    sffMath,
    sffText,
    sffLookupReference,
    sffInformation,
    sffStatistical,
    sffOwn,
    sffFinancial,
};
constexpr int ssFunctionFamilyCount = 9;

using TssFunctionFamilyRoutine = void (*)(TssFunctionRepository& repository);

// Installs a family's registration routine; it runs when the repository is
// built. Installing after the repository was built has no effect on it.
void SetFunctionFamilyRoutine(TssFunctionFamily family, TssFunctionFamilyRoutine routine);

// The repository; the first call builds it (alias names first, then every
// installed family in order).
TssFunctionRepository& GetFunctionRepository();
bool FunctionRepositoryExists();
// Frees the repository and every function at shutdown.
void FreeFunctionRepository();

/*
 * Builds the process-wide function registry on the first request and answers lookups in it by name
 * or id. Family routines wait in gFamilies until GetFunctionRepository runs them in index order on
 * a local repository, which is published through gReadyRepository once it is complete. Routines
 * therefore have to be installed before that first request. Pointers handed out by Register, Find
 * and GetById last until FreeFunctionRepository.
 */
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/containers/SharedComparers.h"
#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"

#include <atomic>
#include <mutex>

namespace {

// The first compile or evaluation may come from several threads at once:
// readers that find the repository built take no lock; building it, the
// family routines and freeing it take the lock.
std::mutex gRepositoryLock;
std::array<TssFunctionFamilyRoutine, ssFunctionFamilyCount> gFamilies{};
std::unique_ptr<TssFunctionRepository> gRepository;
std::atomic<TssFunctionRepository*> gReadyRepository{nullptr};

// Ids are list positions plus one, kept in 16 bits: the 65535th function gets the last id and a
// further one is refused.
constexpr int MaxFunctionId = 0xFFFF;

} // namespace

TssFunctionRepository::TssFunctionRepository()
{
    // The comparer can be case-sensitive because Register and Find both upper-case the name first.
    for (auto& names : m_names) names = std::make_unique<TNameDictionary>(CaseSensitiveStringEqualityComparer());
}

TssFunctionRepository::~TssFunctionRepository() = default;

TssFunction* TssFunctionRepository::Register(std::unique_ptr<TssFunction> function)
{
    if (!function) throw EArgumentNullException(QStringLiteral("function"));
    if (Count() >= MaxFunctionId) throw Exception(QStringLiteral("TssFunctionRepository: too many functions"));
    std::vector<std::pair<int, QString>> added;
    // Takes back just the keys this call added: a duplicate met in the fourth language removes the
    // first three and leaves the earlier function's entry alone.
    auto undo = [&] {
        for (const auto& [language, key] : added) m_names[size_t(language)]->Remove(key);
    };
    try {
        for (int i = 0; i < FnctLanguageCount; ++i) {
            const QString& name = function->m_names[size_t(i)];
            if (name.isEmpty())
                throw Exception(Format(QStringLiteral("function(%s) without name for locale %s"),
                                       function->m_names[flEN], GetLanguageCode(TssFnctLanguage(i))));
            const QString key = UpperCaseName(name);
            // The dictionary holds a plain pointer, which stays valid after the move into
            // m_functions because moving a unique_ptr does not move the function itself.
            m_names[size_t(i)]->Add(key, function.get());
            added.emplace_back(i, key);
        }
    } catch (...) {
        undo();
        throw;
    }
    m_functions.push_back(std::move(function));
    TssFunction* registered = m_functions.back().get();
    registered->m_id = uint16_t(m_functions.size());
    return registered;
}

TssFunction* TssFunctionRepository::Find(const QString& name, TssFnctLanguage language) const
{
    if (int(language) >= FnctLanguageCount || name.isEmpty()) return nullptr;
    TssFunction* function = nullptr;
    m_names[language]->TryGetValue(UpperCaseName(name), function);
    return function;
}

TssFunction* TssFunctionRepository::GetById(int id) const
{
    if (id <= 0 || id > Count()) return nullptr;
    return m_functions[size_t(id - 1)].get();
}

void SetFunctionFamilyRoutine(TssFunctionFamily family, TssFunctionFamilyRoutine routine)
{
    if (int(family) >= ssFunctionFamilyCount)
        throw EArgumentOutOfRangeException(QStringLiteral("SetFunctionFamilyRoutine: unknown family"));
    std::lock_guard<std::mutex> lock(gRepositoryLock);
    gFamilies[family] = routine;
}

TssFunctionRepository& GetFunctionRepository()
{
    if (TssFunctionRepository* ready = gReadyRepository.load(std::memory_order_acquire)) return *ready;
    std::lock_guard<std::mutex> lock(gRepositoryLock);
    // Checked again under the lock, since another thread may have built the repository while this
    // one waited.
    if (!gRepository) {
        BuildFunctionAliasNames();
        // If a routine throws, this local repository is destroyed and gRepository stays empty, so
        // the next call builds again from the start.
        auto repository = std::make_unique<TssFunctionRepository>();
        for (TssFunctionFamilyRoutine routine : gFamilies) {
            // The routine runs with the non-recursive gRepositoryLock held: it must register
            // through the reference it is given and not call GetFunctionRepository or
            // SetFunctionFamilyRoutine.
            if (routine) routine(*repository);
        }
        gRepository = std::move(repository);
        gReadyRepository.store(gRepository.get(), std::memory_order_release);
    }
    return *gRepository;
}

bool FunctionRepositoryExists()
{
    return gReadyRepository.load(std::memory_order_acquire) != nullptr;
}

void FreeFunctionRepository()
{
    // Only when nothing compiles or evaluates any more (shutdown, tests).
    std::lock_guard<std::mutex> lock(gRepositoryLock);
    // Cleared before the functions are destroyed, so that a later lock-free read does not pick up
    // the old pointer. gFamilies is kept, so a new request builds the repository again.
    gReadyRepository.store(nullptr, std::memory_order_release);
    gRepository.reset();
}

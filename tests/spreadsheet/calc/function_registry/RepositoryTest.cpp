/*
 * Exercises lookup, registration and calling of spreadsheet functions, first on a repository owned
 * by the fixture and then on the process-wide one. The fixture fills its repository with stub
 * families and resets a shared call counter, so a test can tell whether a callback ran. Functions
 * built by hand cover callbacks that throw or are absent. The process-wide tests change shared
 * state, namely the installed family routines and the built repository, so they clear it before
 * they start and again when they finish.
 */
#include "support/functions/StubFamilies.h"

#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/model/values/ssValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class FunctionRepositoryTest : public ::testing::Test {
protected:
    // Alias entries of the name table are empty until they are built, and Register refuses a
    // function with an empty name, so the aliases are built before the families register.
    void SetUp() override
    {
        BuildFunctionAliasNames();
        for (int f = 0; f < ssFunctionFamilyCount; ++f) RegisterStubFamily(repository, TssFunctionFamily(f));
        // The counter outlives the fixture, so without this reset a test would see the calls of
        // earlier ones.
        gStubCalls = 0;
    }

    TssFunction* Find(const char* name, TssFnctLanguage language)
    {
        return repository.Find(QString::fromUtf8(name), language);
    }

    TssFunctionRepository repository;
};

// Passes the numbers 0 to argumentCount - 1, so a count of 2 sends 0 and 1. No value manager is
// given, so this suits only callbacks that do without one.
TssValuePtr CallWith(TssFunction& function, int argumentCount)
{
    TssValueList arguments;
    for (int i = 0; i < argumentCount; ++i) arguments.Add(TssValue::CreateNumber(i));
    TssFunctionExtra extra;
    return function.Call(arguments, nullptr, &extra);
}

// Ids start at 1 and have no gaps. With 184 functions, 0, -1 and 185 give null, and each id in
// between gives the function that reports that same id.
TEST_F(FunctionRepositoryTest, IdsFollowTheRegistrationOrder)
{
    EXPECT_EQ(repository.Count(), 184);
    EXPECT_EQ(repository.GetById(0), nullptr);
    EXPECT_EQ(repository.GetById(185), nullptr);
    EXPECT_EQ(repository.GetById(-1), nullptr);
    EXPECT_EQ(repository.GetById(1)->GetName(flEN), QStringLiteral("DATE"));
    EXPECT_EQ(repository.GetById(184)->GetName(flEN), QStringLiteral("XNPV"));
    for (int id = 1; id <= repository.Count(); ++id) EXPECT_EQ(repository.GetById(id)->Id(), id);
    // CELL has names but no function.
    EXPECT_EQ(Find("CELL", flEN), nullptr);
}

// Comparing pointers shows that the names in all languages lead to one function object, not merely
// to equal ones. Each name is also tried in lower case.
TEST_F(FunctionRepositoryTest, FindsEveryNameInEveryLanguage)
{
    for (const char* english : {"SUM", "IF", "EOMONTH", "NETWORKDAYS.INTL", "VLOOKUP", "CONCATENATE", "HXMS.SUM",
                                "HXMS.CONCATENATE", "OMBHASH", "ERROR.TYPE"}) {
        const TssFnctNames& names = GetFunctionNames(QString::fromLatin1(english));
        TssFunction* function = Find(english, flEN);
        // Stops here on null, because the comparisons below would otherwise pass when both sides
        // are null.
        ASSERT_NE(function, nullptr) << english;
        for (int language = 0; language < FnctLanguageCount; ++language) {
            EXPECT_EQ(repository.Find(names[size_t(language)], TssFnctLanguage(language)), function)
                << english << " " << language;
            EXPECT_EQ(repository.Find(names[size_t(language)].toLower(), TssFnctLanguage(language)), function)
                << english << " " << language;
        }
    }
}

// The language is part of the key. SOMME finds SUM in French whatever its case, but gives null in
// English and German, where the word is not a function name.
TEST_F(FunctionRepositoryTest, FindIgnoresCaseWithinOneLanguageOnly)
{
    TssFunction* sum = Find("SUM", flEN);
    EXPECT_EQ(Find("sum", flEN), sum);
    EXPECT_EQ(Find("SuM", flEN), sum);
    EXPECT_EQ(Find("somme", flFR), sum);
    EXPECT_EQ(Find("somme", flEN), nullptr);
    EXPECT_EQ(Find("SOMME", flDE), nullptr);
    EXPECT_EQ(Find("hxms.somme", flFR), Find("HXMS.SUM", flEN));
    // Names shared across languages and names equal to the English one.
    EXPECT_EQ(Find("HVIS", flDA), Find("IF", flEN));
    EXPECT_EQ(Find("HVIS", flNO), Find("IF", flEN));
    EXPECT_EQ(Find("DATE", flFR), Find("DATE", flEN));
    EXPECT_EQ(Find("fin.mois", flFR), Find("EOMONTH", flEN));
    EXPECT_EQ(Find("", flEN), nullptr);
    // The languages are numbered 0 to 10, so 11 is one past the last and must give null instead of
    // reading beyond the names.
    EXPECT_EQ(Find("SUM", TssFnctLanguage(11)), nullptr);
}

TEST_F(FunctionRepositoryTest, FlagsAndArgumentCounts)
{
    TssFunction* subtotal = Find("SUBTOTAL", flEN);
    EXPECT_TRUE(subtotal->IsSubtotal());
    EXPECT_FALSE(Find("SUM", flEN)->IsSubtotal());
    EXPECT_TRUE(Find("ISOWEEKNUM", flEN)->IsPrefixed());
    EXPECT_TRUE(Find("NOW", flEN)->IsVolatile());
    EXPECT_FALSE(Find("DATE", flEN)->IsVolatile());
    EXPECT_TRUE(Find("HXMS.MAX", flEN)->IsAlias());
    EXPECT_TRUE(Find("HXPJSIZE", flEN)->IsOwn());
    EXPECT_EQ(Find("HXPJSIZE", flEN)->Category(), ssCategoryOmbrel);
    EXPECT_EQ(Find("NPV", flEN)->Category(), ssCategoryFinancial);

    // The rows sit on both sides of the limits. IF takes 2 or 3 arguments, so 1 and 4 are refused,
    // while ADDRESS accepts 5 and refuses 6.
    struct Case {
        const char* name;
        int count;
        bool accepted;
    } cases[] = {
        {"PI", 0, true},  {"PI", 1, false},  {"IF", 1, false}, {"IF", 2, true},  {"IF", 3, true},
        {"IF", 4, false}, {"SUM", 0, false}, {"SUM", 255, true}, {"ADDRESS", 5, true}, {"ADDRESS", 6, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Find(c.name, flEN)->AcceptsArgCount(c.count), c.accepted) << c.name << c.count;
}

// A new function takes exactly one argument. A maximum of 0 stands for the minimum, so
// SetArgCount(2, 0) gives a maximum of 2 and not an empty range.
TEST(FunctionTest, MaximumZeroMeansTheMinimum)
{
    TssFunction function(ssCategoryMath, GetFunctionNames(QStringLiteral("ROUND")), CountArgumentsCallback);
    EXPECT_EQ(function.MinArgs(), 1);
    EXPECT_EQ(function.MaxArgs(), 1);
    function.SetArgCount(2, 0);
    EXPECT_EQ(function.MaxArgs(), 2);
    function.SetArgCount(1, ssUnboundedArgs);
    EXPECT_TRUE(function.AcceptsArgCount(1000));
    // A function that was never registered keeps id 0, the id for which the repository gives null.
    EXPECT_EQ(function.Id(), 0);
}

// Call turns failures into error values instead of letting them out. A wrong argument count or an
// absent callback gives errParam, and an exception in the callback gives errNum.
TEST_F(FunctionRepositoryTest, CallGuardsTheCallback)
{
    auto result = CallWith(*Find("IF", flEN), 1);
    EXPECT_TRUE(result->IsError());
    EXPECT_EQ(result->GetErrorCode(), errParam);
    result = CallWith(*Find("PI", flEN), 1);
    EXPECT_EQ(result->GetErrorCode(), errParam);
    // Still zero after two refused calls, which shows that the count is checked before the
    // callback is entered.
    EXPECT_EQ(gStubCalls, 0);

    TssFunction* round = Find("ROUND", flEN);
    result = CallWith(*round, 2);
    ASSERT_TRUE(result->IsNumber());
    // The callback saw its own function in the context.
    EXPECT_EQ(result->AsNumber(), 2000 + round->Id());
    EXPECT_EQ(gStubCalls, 1);

    // The default of one argument lets this call past the count check, so the error comes from the
    // exception in the callback.
    TssFunction raising(ssCategoryMath, GetFunctionNames(QStringLiteral("SQRT")), RaisingCallback);
    result = CallWith(raising, 1);
    EXPECT_EQ(result->GetErrorCode(), errNum);
    // The argument count fits here, so errParam comes from the null callback alone.
    TssFunction noCallback(ssCategoryMath, GetFunctionNames(QStringLiteral("SQRT")), nullptr);
    result = CallWith(noCallback, 1);
    EXPECT_EQ(result->GetErrorCode(), errParam);

    // The empty list would itself be refused with errParam, as this function needs one argument.
    // The exception shows that the null extra is checked before the count, and that this mistake
    // is not turned into an error value.
    TssValueList arguments;
    EXPECT_THROW(raising.Call(arguments, nullptr, nullptr), EAssertionFailed);
}

// A result callback: the count of its arguments, or an exception for none.
void CountIntoResult(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra, TssValue& result)
{
    result.SetNumber(arguments.Count());   // set before failing: the guard's answer replaces it
    // Throwing on a null Function means that the two-argument case succeeds only if the context
    // carries the function being called.
    if (arguments.Count() == 0 || !extra.Function)
        throw Exception(QStringLiteral("no arguments"));
}

// Runs the same work through CallInto and Call, on a function with both kinds of callback and on
// one with the plain kind only. The second shows that CallInto also works when no result callback
// was set.
TEST_F(FunctionRepositoryTest, CallIntoGuardsTheResultCallbackAsCallDoes)
{
    // CallIntoNewValue wraps the result callback as a plain one, so both routes run the same code
    // and differences can come only from the guards.
    TssFunction twin(ssCategoryMath, GetFunctionNames(QStringLiteral("ROUND")), CallIntoNewValue<CountIntoResult>);
    twin.SetResultCallback(CountIntoResult);
    // The minimum of 0 lets an empty list reach the callback, which then throws. The maximum of 2
    // makes 3 the refused count.
    twin.SetArgCount(0, 2);
    TssFunction plainOnly(ssCategoryMath, GetFunctionNames(QStringLiteral("ROUND")), CallIntoNewValue<CountIntoResult>);
    plainOnly.SetArgCount(0, 2);
    // Answered (2), refused count (#PARAM!, nothing called), thrown (#NUM!):
    // the same through either way and either function.
    for (const int count : {2, 3, 0}) {
        TssValueList arguments;
        for (int i = 0; i < count; ++i) arguments.Add(TssValue::CreateNumber(i));
        for (TssFunction* function : {&twin, &plainOnly}) {
            TssFunctionExtra extra;
            TssValue into;
            function->CallInto(arguments, nullptr, &extra, into);
            TssValuePtr called = function->Call(arguments, nullptr, &extra);
            EXPECT_TRUE(TssValue::Equals(into, called.get())) << count;
            if (count == 2)
                EXPECT_EQ(into.AsNumber(), 2);
            else
                EXPECT_EQ(into.GetErrorCode(), count == 3 ? errParam : errNum) << count;
            EXPECT_EQ(into.IsError(), count != 2) << count;
        }
    }
    // An empty list is within the limits of twin, so only the null extra can cause this exception.
    TssValueList arguments;
    TssValue into;
    EXPECT_THROW(twin.CallInto(arguments, nullptr, nullptr, into), EAssertionFailed);
}

// A refused registration must leave no trace: no name in any language, no change to the count and
// no id used up.
TEST_F(FunctionRepositoryTest, RefusesANameRepeatedInOneLanguage)
{
    // Danish and Norwegian share HVIS: only a repeat inside one language is refused.
    TssFnctNames names = GetFunctionNames(QStringLiteral("CELL"));
    // This edits a copy, so the name table keeps its entry. The lower-case summa clashes with the
    // Swedish name of SUM, because names are compared without regard to case, and the message
    // shows it upper-cased.
    names[flSV] = QStringLiteral("summa");
    try {
        repository.Register(TssFunction::Create(ssCategoryInformation, names, CountArgumentsCallback));
        FAIL() << "registered a repeated name";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(".Duplicate value: SUMMA"))) << e.Message().toStdString();
    }
    // Nothing of the refused function stays behind.
    EXPECT_EQ(repository.Count(), 184);
    // Swedish is the last language of the enumeration, so a registration that entered names one
    // language at a time would already hold the English and Danish ones when it met the clash.
    EXPECT_EQ(Find("CELL", flEN), nullptr);
    EXPECT_EQ(Find("CELLE", flDA), nullptr);
    EXPECT_EQ(Find("SUMMA", flSV), Find("SUM", flEN));
    // The same names without the repeat register fine afterwards.
    TssFunction* cell = repository.Register(
        TssFunction::Create(ssCategoryInformation, GetFunctionNames(QStringLiteral("CELL")), CountArgumentsCallback));
    // The next id after 184, so the refused attempt consumed none.
    EXPECT_EQ(cell->Id(), 185);
    EXPECT_EQ(Find("celle", flNO), cell);
}

// One empty name is enough to refuse the whole function. The message gives the English name and
// the code of the language that lacks one.
TEST_F(FunctionRepositoryTest, RefusesAMissingName)
{
    TssFnctNames names = GetFunctionNames(QStringLiteral("CELL"));
    names[flPT].clear();
    try {
        repository.Register(TssFunction::Create(ssCategoryInformation, names, CountArgumentsCallback));
        FAIL() << "registered an empty name";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("function(CELL) without name for locale PT"));
    }
    EXPECT_EQ(Find("CELL", flEN), nullptr);
    // A null function has its own exception type, apart from the one for bad names.
    EXPECT_THROW(repository.Register(nullptr), EArgumentNullException);
}

// Installing the routines builds nothing. The first GetFunctionRepository call does, and later
// calls return the same object until it is freed.
TEST(FunctionRepositorySingleton, BuiltOnFirstUseFromTheInstalledFamilies)
{
    // An earlier test may have left an instance behind. The name table is released too, so the
    // build has to see to the alias names itself.
    FreeFunctionRepository();
    ReleaseFunctionNameTable();
    InstallStubFamilies();
    EXPECT_FALSE(FunctionRepositoryExists());
    TssFunctionRepository& repository = GetFunctionRepository();
    EXPECT_TRUE(FunctionRepositoryExists());
    EXPECT_EQ(&GetFunctionRepository(), &repository);
    EXPECT_EQ(repository.Count(), 184);
    // The alias names were built before the families registered.
    EXPECT_EQ(repository.Find(QStringLiteral("HXMS.SUMA"), flES)->Id(), 176);
    EXPECT_EQ(repository.GetById(155)->GetName(flEN), QStringLiteral("OMBCONCATLIST"));
    // Ends the life of the instance, so the reference taken above must not be used from here on.
    // Freeing it also lets the next request build anew from the routines installed at that time.
    FreeFunctionRepository();
    UninstallFamilies();
    EXPECT_FALSE(FunctionRepositoryExists());
    // With no families installed the request still succeeds and gives an empty repository.
    EXPECT_EQ(GetFunctionRepository().Count(), 0);
    FreeFunctionRepository();
    EXPECT_THROW(SetFunctionFamilyRoutine(TssFunctionFamily(9), nullptr), EArgumentOutOfRangeException);
}

// Atomic because, if the build were ever run twice, the increments could come from different
// threads.
std::atomic<int> gSlowFamilyRuns{0};

// A family that takes its time, so that every thread asks while it runs.
void SlowFamily(TssFunctionRepository& repository)
{
    ++gSlowFamilyRuns;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Registers only after the pause, so a thread that was handed the repository too early would
    // count 0 functions.
    RegisterStubFamily(repository, sffMath);
}

// Six threads make the first request together. One must build while the others wait for the
// finished repository.
TEST(FunctionRepositorySingleton, ThreadsAskingAtOnceShareOneBuild)
{
    FreeFunctionRepository();
    UninstallFamilies();
    // This is the only family installed, so the number of its runs equals the number of builds.
    SetFunctionFamilyRoutine(sffMath, SlowFamily);
    gSlowFamilyRuns = 0;
    // Holds the threads back until all have been created, so that their requests overlap.
    std::atomic<bool> go{false};
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed. The results are read after the joins.
    std::vector<TssFunctionRepository*> seen(6, nullptr);
    std::vector<int> counts(seen.size(), 0);
    std::vector<std::thread> readers;
    for (size_t i = 0; i < seen.size(); ++i)
        readers.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = &GetFunctionRepository();
            counts[i] = seen[i]->Count();
        });
    go = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(gSlowFamilyRuns.load(), 1);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], seen[0]) << i;
        EXPECT_EQ(counts[i], counts[0]) << i;
    }
    // Equal counts alone would also hold if all threads had seen an empty repository.
    EXPECT_GT(counts[0], 0);
    FreeFunctionRepository();
    UninstallFamilies();
}

} // namespace

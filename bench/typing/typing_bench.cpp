// Formulas typed one by one, as a user commits them from the sheet view
// (each through the cell's typed-text reading, the dependency index and the
// recalculation of its dependents), against the same formula texts compiled
// into their cells and recalculated once.
//
// Typing is linear when one input costs about what one compiled and
// evaluated formula costs: BM_TypingAgainstCompile runs both on the same
// texts and reports the ratio (goal: 2 at most). BM_TypeFormulas and
// BM_TypeRangeFormulas at three sizes show the growth: the time per formula
// should stay flat.
//
// The workload: A1 = 1, then A<r> = A<r-1>+1 for the following rows, top to
// bottom, so each typed formula reads the one typed just before it.

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

struct TBook {
    TBook() { sheet = wb.AddSheet(QStringLiteral("Sheet1")); }
    TssWorkbook wb{flEN};
    TssSheet* sheet = nullptr;
};

std::vector<QString> ChainTexts(int formulas)
{
    std::vector<QString> texts;
    texts.reserve(size_t(formulas) + 1);
    texts.push_back(QStringLiteral("1"));
    for (int r = 2; r <= formulas + 1; ++r)
        texts.push_back(QStringLiteral("=A%1+1").arg(r - 1));
    return texts;
}

// Each text committed as the input of its cell.
void Type(TBook& book, const std::vector<QString>& texts)
{
    bool circular = false;
    for (size_t i = 0; i < texts.size(); ++i)
        book.sheet->SetInput(1, int(i) + 1, texts[i], circular);
}

// Each text read into its cell through the cell handle (compiled, not
// registered), then one full recalculation.
void CompileAndRecalculate(TBook& book, const std::vector<QString>& texts)
{
    for (size_t i = 0; i < texts.size(); ++i)
        TssCell(book.sheet, 1, int(i) + 1).SetText(texts[i]);
    book.wb.Recalculate(TssRecalcMode::Full);
}

bool LastIsRight(TBook& book, const std::vector<QString>& texts)
{
    const TssValue* v = book.sheet->GetValue(1, int(texts.size()));
    return v && v->IsNumber() && v->AsNumber() == double(texts.size());
}

// Wall and processor time of one piece of work. The machine may be shared:
// the processor time of this single-threaded work is the steadier figure.
struct TTimes {
    double wallMs = 0;
    double cpuMs = 0;
};

class TStopwatch {
public:
    TStopwatch() : m_wall(std::chrono::steady_clock::now()), m_cpu(std::clock()) {}
    TTimes Elapsed() const
    {
        return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall).count(),
                double(std::clock() - m_cpu) * 1000.0 / CLOCKS_PER_SEC};
    }

private:
    std::chrono::steady_clock::time_point m_wall;
    std::clock_t m_cpu;
};

template <typename FWork>
TTimes Timed(const std::vector<QString>& texts, FWork&& work, bool& right)
{
    auto book = std::make_unique<TBook>();
    const TStopwatch watch;
    work(*book, texts);
    const TTimes times = watch.Elapsed();
    right = LastIsRight(*book, texts);
    book.reset();   // freeing the book is not part of the measure
    return times;
}

void Report(benchmark::State& state, const TTimes& times, int formulas)
{
    state.SetIterationTime(times.wallMs / 1000);
    state.counters["cpu_ms"] = times.cpuMs;
    state.counters["cpu_us_per_formula"] = times.cpuMs * 1000 / formulas;
}

// One chain of state.range(0) formulas, typed or compiled.
template <typename FWork>
void RunChain(benchmark::State& state, FWork&& work)
{
    InstallCalculationEngine();
    const auto texts = ChainTexts(int(state.range(0)));
    for (auto _ : state) {
        bool right = false;
        Report(state, Timed(texts, work, right), int(state.range(0)));
        if (!right)
            state.SkipWithError("wrong result");
    }
}

void BM_TypeFormulas(benchmark::State& state) { RunChain(state, Type); }
BENCHMARK(BM_TypeFormulas)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseManualTime();

void BM_CompileAndRecalculate(benchmark::State& state) { RunChain(state, CompileAndRecalculate); }
BENCHMARK(BM_CompileAndRecalculate)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Every typed row an input and a formula summing a window of ten inputs
// from its own row down: each formula reads a range, whose key the
// dependency index must find near the typed cell rather than among all.
void BM_TypeRangeFormulas(benchmark::State& state)
{
    InstallCalculationEngine();
    const int rows = int(state.range(0));
    for (auto _ : state) {
        auto book = std::make_unique<TBook>();
        bool circular = false;
        const TStopwatch watch;
        for (int r = 1; r <= rows; ++r) {
            book->sheet->SetInput(1, r, QString::number(r % 1000), circular);
            book->sheet->SetInput(2, r, QStringLiteral("=SUM(A%1:A%2)").arg(r).arg(r + 9), circular);
        }
        Report(state, watch.Elapsed(), rows);
        const TssValue* v = book->sheet->GetValue(2, 1);
        if (!v || v->AsNumber() != 55)
            state.SkipWithError("wrong result");
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeRangeFormulas)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseManualTime();

// Both on the same 100,000 texts in one run; the measured time is the typing.
// The first to run finds the heap cold, so the order alternates between
// iterations and the counters are their means.
void BM_TypingAgainstCompile(benchmark::State& state)
{
    InstallCalculationEngine();
    const auto texts = ChainTexts(100000);
    bool typeFirst = false;
    for (auto _ : state) {
        bool typedRight = false;
        bool compiledRight = false;
        TTimes typed;
        if (typeFirst)
            typed = Timed(texts, Type, typedRight);
        const TTimes compiled = Timed(texts, CompileAndRecalculate, compiledRight);
        if (!typeFirst)
            typed = Timed(texts, Type, typedRight);
        typeFirst = !typeFirst;
        state.SetIterationTime(typed.wallMs / 1000);
        if (!typedRight || !compiledRight)
            state.SkipWithError("wrong result");
        state.counters["typing_ms"] = typed.wallMs;
        state.counters["compile_recalc_ms"] = compiled.wallMs;
        state.counters["ratio"] = typed.wallMs / compiled.wallMs;
        state.counters["cpu_ratio"] = typed.cpuMs / compiled.cpuMs;
    }
}
BENCHMARK(BM_TypingAgainstCompile)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

} // namespace

BENCHMARK_MAIN();

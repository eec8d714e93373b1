// Recalculation with operators only: a chain compiled and computed from
// scratch, and one input changed in a sheet of a million cells.

#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/evaluator/ssFormulaEngine.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <memory>
#include <vector>

namespace {

// The real evaluator; typed input read as a plain formula or value, without
// the cell's look at its format.
class TOperatorsEngine : public TssFormulaEngine {
public:
    TssCellInput ParseCellInput(TssSheet& sheet, int col, int row, const QString& text) override
    {
        TssWorkbook* wb = sheet.Workbook();
        TssCellInput input;
        if (text.size() >= 2 && text.startsWith(u'=')) {
            auto parsed = std::make_unique<TssFormula>(wb, &sheet, ssPoint(col, row));
            parsed->Parse(text, wb->FormatSettings(), wb->GetFormulaLanguage());
            input.Formula = parsed.release();
            return input;
        }
        input.Value = TssValueManager::ParseTextWithSettings(text, wb->FormatSettings(), false, wb->GetFormulaLanguage());
        return input;
    }

protected:
    bool UsesLibraryEvaluation() const override { return true; }
};

void Install() { TOperatorCharTable::Initialize(); }

struct TBook {
    TBook()
    {
        wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb));
        sheet = wb.AddSheet(QStringLiteral("S"));
    }
    ~TBook() { wb.SetDependencyManager(nullptr); }
    void Put(int col, int row, const QString& text)
    {
        auto f = std::make_unique<TssFormula>(&wb, sheet, ssPoint(col, row));
        f->Parse(text, wb.FormatSettings(), flEN);
        sheet->Cells().Formulas().SetFormula(col, row, f.release());
    }
    TssWorkbook wb{flEN, nullptr, nullptr, 0, std::make_unique<TOperatorsEngine>()};
    TssSheet* sheet = nullptr;
};

// 100,000 formulas, each adding 1 to the cell above: compile and full recalculation.
void BM_CompileAndRecalcChain100k(benchmark::State& state)
{
    Install();
    const int n = 100000;
    for (auto _ : state) {
        auto owned = std::make_unique<TBook>();
        TBook& book = *owned;
        book.sheet->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(1));
        for (int row = 2; row <= n; ++row)
            book.Put(1, row, QStringLiteral("=A%1+1").arg(row - 1));
        book.wb.Recalculate(TssRecalcMode::Full);
        benchmark::DoNotOptimize(book.sheet->GetCalculatedValue(1, n)->AsNumber());
        state.PauseTiming();
        owned.reset();   // freeing the book is not part of the measure
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompileAndRecalcChain100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 rows of 10 columns: one input and nine formulas reading their left neighbour
// and the input; one input changed, then its row recalculated.
void BM_RecalcOneInputIn1MCells(benchmark::State& state)
{
    Install();
    const int rows = 100000;
    TBook book;
    for (int row = 1; row <= rows; ++row) {
        book.sheet->Cells().Values().SetValue(1, row, TssValue::CreateNumber(row));
        for (int col = 2; col <= 10; ++col)
            book.Put(col, row, QStringLiteral("=%1%2*2+$A%2").arg(QChar(u'A' + col - 2)).arg(row));
    }
    book.wb.Recalculate(TssRecalcMode::Full);
    int value = 0;
    for (auto _ : state) {
        bool circular = false;
        book.sheet->SetInput(1, rows / 2, QString::number(++value), circular);
        benchmark::DoNotOptimize(book.sheet->GetValue(10, rows / 2));
    }
}
BENCHMARK(BM_RecalcOneInputIn1MCells)->Unit(benchmark::kMicrosecond);

// A million formulas chained upward (each reads the cell below): the full
// recalculation meets every formula before its precedent, then one input at
// the bottom changes the whole chain. Neither may nest evaluations.
void BM_MillionChainUpward(benchmark::State& state)
{
    Install();
    const int n = 1000000;
    for (auto _ : state) {
        auto owned = std::make_unique<TBook>();
        TBook& book = *owned;
        for (int row = 1; row < n; ++row)
            book.Put(1, row, QStringLiteral("=A%1+1").arg(row + 1));
        book.sheet->Cells().Values().SetValue(1, n, TssValue::CreateNumber(1));
        book.wb.Recalculate(TssRecalcMode::Full);
        bool circular = false;
        book.sheet->SetInput(1, n, QStringLiteral("2"), circular);
        if (book.sheet->GetCalculatedValue(1, 1)->AsNumber() != n + 1)
            state.SkipWithError("wrong result");
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MillionChainUpward)->Unit(benchmark::kMillisecond)->Iterations(1);

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The full recalculation of a million formulas chained upward, in a process
// that has made none before ("Cold") or after one whole round of the same
// work ("Warm": build, recalculate, free). Each mode only means something in
// a process of its own: cold_warm.py runs them alternately and compares.
// The time is the recalculation's; building the chain is the "build_s" counter.
void MillionChainFullRecalc(benchmark::State& state, bool warm)
{
    Install();
    const int n = 1000000;
    auto build = [n]() {
        auto book = std::make_unique<TBook>();
        for (int row = 1; row < n; ++row)
            book->Put(1, row, QStringLiteral("=A%1+1").arg(row + 1));
        book->sheet->Cells().Values().SetValue(1, n, TssValue::CreateNumber(1));
        return book;
    };
    if (warm) {
        auto round = build();
        round->wb.Recalculate(TssRecalcMode::Full);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const auto started = std::chrono::steady_clock::now();
        auto owned = build();
        state.counters["build_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const long faults = MinorFaults();
        state.ResumeTiming();
        owned->wb.Recalculate(TssRecalcMode::Full);
        state.PauseTiming();
        // Pages touched for the first time: what the cold run pays and the warm one not.
        state.counters["recalc_faults"] = double(MinorFaults() - faults);
        state.ResumeTiming();
        if (owned->sheet->GetCalculatedValue(1, 1)->AsNumber() != n)
            state.SkipWithError("wrong result");
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(MillionChainFullRecalc, Cold, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MillionChainFullRecalc, Warm, true)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- recalculation only, beside its physical floor ----

// The floor: the same million-step chain as a flat array of small bytecodes
// (load the cell above, add a constant, store) run by a minimal switch loop
// over a flat array of doubles. No engine does less for this work.
struct TBareStep {
    uint8_t op;       // 0: load cell, 1: add constant, 2: store cell, 3: add cell
    int32_t operand;
};

std::vector<TBareStep> BareChainCode(int n)
{
    std::vector<TBareStep> code;
    code.reserve(size_t(n) * 3);
    for (int row = 1; row < n; ++row) {
        code.push_back({0, row - 1});
        code.push_back({1, 1});
        code.push_back({2, row});
    }
    return code;
}

// Each formula sums its 10-row window of an input column: load, nine adds, store.
std::vector<TBareStep> BareWindowCode(int n, int window)
{
    std::vector<TBareStep> code;
    code.reserve(size_t(n) * size_t(window + 1));
    for (int row = 0; row < n; ++row) {
        code.push_back({0, row});
        for (int k = 1; k < window; ++k)
            code.push_back({3, row + k});
        code.push_back({2, n + window + row});
    }
    return code;
}

double RunBare(const std::vector<TBareStep>& code, std::vector<double>& cells)
{
    double acc = 0;
    double* c = cells.data();
    for (const TBareStep& step : code) {
        switch (step.op) {
        case 0:
            acc = c[step.operand];
            break;
        case 1:
            acc += double(step.operand);
            break;
        case 2:
            c[step.operand] = acc;
            break;
        default:
            acc += c[step.operand];
            break;
        }
    }
    return acc;
}

constexpr int RecalcCells = 1000000;
constexpr int Window = 10;

// The thread's processor time, so that the floor and the engine compare in
// one run however loaded the machine is.
double ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// The loop's processor time per formula, recorded as "cpu_ns".
template <typename F>
void TimedLoop(benchmark::State& state, int formulas, F&& body)
{
    const double started = ThreadCpuNs();
    int64_t rounds = 0;
    for (auto _ : state) {
        body();
        ++rounds;
    }
    state.counters["cpu_ns"] = (ThreadCpuNs() - started) / double(std::max<int64_t>(rounds, 1)) / formulas;
}

// The engine's rounds with a round of its floor before each, timed apart, so
// that both see the machine in the same instants: "cpu_ns" the engine's
// processor time per formula, "floor_ns" the floor's, "x_floor" their ratio
// (minimum over the rounds of each, the least disturbed).
template <typename Floor, typename F>
void TimedBeside(benchmark::State& state, int formulas, Floor&& floor, F&& body)
{
    double engineBest = 0;
    double floorBest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double floorStart = ThreadCpuNs();
        floor();
        const double floorNs = ThreadCpuNs() - floorStart;
        state.ResumeTiming();
        const double start = ThreadCpuNs();
        body();
        const double engineNs = ThreadCpuNs() - start;
        floorBest = floorBest > 0 ? std::min(floorBest, floorNs) : floorNs;
        engineBest = engineBest > 0 ? std::min(engineBest, engineNs) : engineNs;
    }
    state.counters["cpu_ns"] = engineBest / formulas;
    state.counters["floor_ns"] = floorBest / formulas;
    if (floorBest > 0)
        state.counters["x_floor"] = engineBest / floorBest;
}

// The bare chain and window, ready to run beside the engine.
struct TBareChain {
    std::vector<TBareStep> code = BareChainCode(RecalcCells);
    std::vector<double> cells = std::vector<double>(size_t(RecalcCells), 0.0);
    TBareChain() { cells[0] = 1; }
    void operator()()
    {
        benchmark::DoNotOptimize(RunBare(code, cells));
        benchmark::ClobberMemory();
    }
};

struct TBareWindow {
    std::vector<TBareStep> code = BareWindowCode(RecalcCells, Window);
    std::vector<double> cells = std::vector<double>(size_t(RecalcCells) * 2 + Window, 0.0);
    TBareWindow()
    {
        for (int i = 0; i < RecalcCells + Window; ++i)
            cells[size_t(i)] = i % 7;
    }
    void operator()()
    {
        benchmark::DoNotOptimize(RunBare(code, cells));
        benchmark::ClobberMemory();
    }
};

void BM_RecalcOnlyAnchorChain1M(benchmark::State& state)
{
    const auto code = BareChainCode(RecalcCells);
    std::vector<double> cells(size_t(RecalcCells), 0.0);
    cells[0] = 1;
    TimedLoop(state, RecalcCells - 1, [&] {
        benchmark::DoNotOptimize(RunBare(code, cells));
        benchmark::ClobberMemory();
    });
    if (cells[RecalcCells - 1] != RecalcCells)
        state.SkipWithError("wrong result");
    state.counters["ns_per_formula"] =
        benchmark::Counter(double(RecalcCells - 1), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecalcOnlyAnchorChain1M)->Unit(benchmark::kMillisecond);

void BM_RecalcOnlyAnchorWindow1M(benchmark::State& state)
{
    const auto code = BareWindowCode(RecalcCells, Window);
    std::vector<double> cells(size_t(RecalcCells) * 2 + Window, 0.0);
    for (int i = 0; i < RecalcCells + Window; ++i)
        cells[size_t(i)] = i % 7;
    TimedLoop(state, RecalcCells, [&] {
        benchmark::DoNotOptimize(RunBare(code, cells));
        benchmark::ClobberMemory();
    });
    state.counters["ns_per_formula"] = benchmark::Counter(
        double(RecalcCells), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecalcOnlyAnchorWindow1M)->Unit(benchmark::kMillisecond);

// A1 holds 1 and every cell below adds 1 to the cell above; recalculated once.
void BuildChain(TBook& book)
{
    Install();
    book.sheet->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(1));
    for (int row = 2; row <= RecalcCells; ++row)
        book.Put(1, row, QStringLiteral("=A%1+1").arg(row - 1));
    book.wb.Recalculate(TssRecalcMode::Full);
}

// The engine's full recalculation of a book built once: A1 holds 1 and every
// cell below adds 1 to the cell above.
void BM_RecalcOnlyChain1M(benchmark::State& state)
{
    TBook book;
    BuildChain(book);
    TBareChain floor;
    TimedBeside(state, RecalcCells - 1, floor, [&] {
        book.wb.Recalculate(TssRecalcMode::Full);
        if (book.sheet->GetCalculatedValue(1, RecalcCells)->AsNumber() != RecalcCells)
            state.SkipWithError("wrong result");
    });
    state.counters["ns_per_formula"] = benchmark::Counter(
        double(RecalcCells - 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecalcOnlyChain1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same, with the last formula typed again before each full recalculation:
// the index and the row order are then made anew from every formula.
void BM_RecalcOnlyChain1MAfterAnEdit(benchmark::State& state)
{
    TBook book;
    BuildChain(book);
    const QString last = QStringLiteral("=A%1+1").arg(RecalcCells - 1);
    TBareChain floor;
    TimedBeside(state, RecalcCells - 1, floor, [&] {
        bool circular = false;
        book.sheet->SetInput(1, RecalcCells, last, circular);
        book.wb.Recalculate(TssRecalcMode::Full);
        if (book.sheet->GetCalculatedValue(1, RecalcCells)->AsNumber() != RecalcCells)
            state.SkipWithError("wrong result");
    });
}
BENCHMARK(BM_RecalcOnlyChain1MAfterAnEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

// A million formulas in column B, each the SUM of its 10-row window of column A.
void BM_RecalcOnlyWindowSum1M(benchmark::State& state)
{
    InstallCalculationEngine();
    TBook book;
    for (int row = 1; row < RecalcCells + Window; ++row)
        book.sheet->Cells().Values().SetValue(1, row, TssValue::CreateNumber(row % 7));
    for (int row = 1; row <= RecalcCells; ++row)
        book.Put(2, row, QStringLiteral("=SUM(A%1:A%2)").arg(row).arg(row + Window - 1));
    book.wb.Recalculate(TssRecalcMode::Full);
    TBareWindow floor;
    TimedBeside(state, RecalcCells, floor, [&] {
        book.wb.Recalculate(TssRecalcMode::Full);
        benchmark::DoNotOptimize(book.sheet->GetCalculatedValue(2, RecalcCells)->AsNumber());
    });
    state.counters["ns_per_formula"] = benchmark::Counter(
        double(RecalcCells), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecalcOnlyWindowSum1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- many formulas over one range: growth with their count ----

// N formulas, each reading the same N-row range (column A numbers, column C
// texts or numbers beside them): RANK, MEDIAN, SUMIF, COUNTIF and exact VLOOKUP. A
// kept, ordered copy of the range answers each in log N, so the time per
// formula ("ns_per_formula", processor time of the first full recalculation)
// should grow at most with log N from 2,500 to
// 160,000; a search of the range per formula grows with N. Every size runs.
// VLOOKUP is typed beside its keys, inside its own table (every formula's
// range then holds all the others), and apart from it.
enum class TOverOne { Rank, Median, SumIf, CountIf, VLookup, VLookupApart };

QString OverOneFormula(TOverOne kind, int row, int n)
{
    switch (kind) {
    case TOverOne::Rank:
        return QStringLiteral("=RANK(A%1,A$1:A$%2)").arg(row).arg(n);
    case TOverOne::Median:
        return QStringLiteral("=MEDIAN(A$1:A$%1)+A%2").arg(n).arg(row);
    case TOverOne::SumIf:
        return QStringLiteral("=SUMIF(A$1:A$%1,A%2,C$1:C$%1)").arg(n).arg(row);
    case TOverOne::CountIf:
        return QStringLiteral("=COUNTIF(A$1:A$%1,A%2)").arg(n).arg(row);
    case TOverOne::VLookup:
    case TOverOne::VLookupApart:
        return QStringLiteral("=VLOOKUP(A%2,A$1:C$%1,3,FALSE)").arg(n).arg(row);
    }
    return {};
}

template <TOverOne Kind>
void BM_ManyOverOneRange(benchmark::State& state)
{
    static double previousSeconds = 0;
    static int previousN = 0;
    const int n = int(state.range(0));
    InstallCalculationEngine();
    TBook book;
    TssValueStorage& values = book.sheet->Cells().Values();
    for (int row = 1; row <= n; ++row) {
        // Distinct keys in a scrambled order, a few repeated for the ties.
        values.SetValue(1, row, TssValue::CreateNumber(double((int64_t(row) * 7919) % (n - n / 10 + 1))));
        values.SetValue(3, row, TssValue::CreateNumber(row % 13));
    }
    const int formulaColumn = Kind == TOverOne::VLookupApart ? 5 : 2;
    for (int row = 1; row <= n; ++row)
        book.Put(formulaColumn, row, OverOneFormula(Kind, row, n));
    // The first full recalculation, in the thread's processor time (the
    // machine's load left out).
    double seconds = 0;
    for (auto _ : state) {
        const double start = ThreadCpuNs();
        book.wb.Recalculate(TssRecalcMode::Full);
        seconds = (ThreadCpuNs() - start) / 1e9;
        state.SetIterationTime(seconds);
    }
    const TssValue* last = book.sheet->GetCalculatedValue(formulaColumn, n);
    if (!last || !last->IsNumber())
        state.SkipWithError("no number in the last formula");
    // The whole against the size before it: x4 is linear, x16 quadratic.
    if (previousN > 0 && previousSeconds > 0) state.counters["growth"] = seconds / previousSeconds;
    previousSeconds = seconds;
    previousN = n;
    state.counters["ns_per_formula"] = seconds * 1e9 / n;
}

void OverOneSizes(benchmark::internal::Benchmark* b)
{
    for (int n : {2500, 10000, 40000, 160000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
}
BENCHMARK(BM_ManyOverOneRange<TOverOne::Rank>)->Name("BM_ManyOverOneRange/RANK")->Apply(OverOneSizes);
BENCHMARK(BM_ManyOverOneRange<TOverOne::Median>)->Name("BM_ManyOverOneRange/MEDIAN")->Apply(OverOneSizes);
BENCHMARK(BM_ManyOverOneRange<TOverOne::SumIf>)->Name("BM_ManyOverOneRange/SUMIF")->Apply(OverOneSizes);
BENCHMARK(BM_ManyOverOneRange<TOverOne::CountIf>)->Name("BM_ManyOverOneRange/COUNTIF")->Apply(OverOneSizes);
BENCHMARK(BM_ManyOverOneRange<TOverOne::VLookup>)->Name("BM_ManyOverOneRange/VLOOKUP")->Apply(OverOneSizes);
BENCHMARK(BM_ManyOverOneRange<TOverOne::VLookupApart>)->Name("BM_ManyOverOneRange/VLOOKUP_APART")->Apply(OverOneSizes);

} // namespace

BENCHMARK_MAIN();

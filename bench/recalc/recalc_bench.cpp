// Recalculation with operators only: a chain compiled and computed from
// scratch, and one input changed in a sheet of a million cells.

#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/calc/evaluator/ssFormulaEngine.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/resource.h>
#include <memory>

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

} // namespace

BENCHMARK_MAIN();

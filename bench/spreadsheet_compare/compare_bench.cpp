// Compile and full recalculation of the workloads, measured the way
// compare.py measures LibreOffice and Gnumeric on the same books.
//
// What our time includes: making the workbook and its sheet, storing the
// constant cells, compiling every formula text into a cell, and one full
// recalculation. What it leaves out: generating the formula texts (the other
// spreadsheets read them from a file; we take them ready-made from memory,
// with no file reading or XML parsing), building the function repository
// (done once at start-up, as the program does), reading the results back for
// the check, and freeing the book.
//
// The BM_RecalcOnly_ benchmarks (compare.py --recalc-only) time the full
// recalculation alone, on a book built and recalculated once before the
// measure; the other spreadsheets' figures there are their own recalculation
// of a loaded file whose cached results are stale.
//
// Every workload reports counters for compare.py: the value of a few probe
// cells, "checksum" (the sum of every formula result) and "non_numbers" (the
// formula cells whose value is not a number, none expected). The probes and
// the checksum are compared with the values compare.py computes by itself
// and with what the other spreadsheets wrote back.
//
// The workloads (keep them in step with compare.py):
//   chain   A1 = 1, A<r> = A<r-1>+1 for r = 2..100000 (recalculation
//           only: r = 2..1000001, a million formulas).
//   sum     A<r> = r mod 1000 for r = 1..100000; B<r> = SUM(A<r>:A<r+9>)
//           for r = 1..100000 (a window of 10 rows; the last nine windows
//           run past the data into empty cells). Recalculation only: the
//           same with 1000000 rows.
//   sumif   data rows r = 1..5000: A = "cat<r mod 20>", B = (37 r) mod 1000,
//           C = (r mod 100) + 1; formula rows i = 1..10000: E = (13 i) mod
//           1000, F = "CAT<i mod 20>", and in G, for odd i
//           SUMIF($B$1:$B$5000,">"&E<i>,$C$1:$C$5000), for even i
//           SUMIF($A$1:$A$5000,F<i>,$C$1:$C$5000) (text equality, which
//           ignores case).
//   countifs  data rows r = 1..100000: A = "cat<r mod 20>", B = (37 r) mod
//           1000, C = (r mod 100) + 1; formula rows i = 1..10000: E = ((13 i)
//           mod 50) * 19, F = "CAT<i mod 20>", and in G, for odd i
//           COUNTIFS($A$1:$A$100000,F<i>,$B$1:$B$100000,">"&E<i>), for even i
//           INT(AVERAGEIFS($C$1:$C$100000,$A$1:$A$100000,F<i>,$B$1:$B$100000,
//           ">"&E<i>)) (INT keeps every result exact in every spreadsheet).
//   median  A<r> = (7919 r) mod 10007 for r = 1..11000; formula rows i =
//           1..1000: in B, for odd i MEDIAN(A<i>:A<i+9999>), for even i
//           RANK(A<i>,$A$1:$A$10000).
//   search  A<i> = "item-<i>-abc-<i mod 7>x" for i = 1..10000; in B, for odd
//           i SEARCH("c-?x",A<i>), for even i LEN(SUBSTITUTE(A<i>,"-","--")).
//   lookup  data rows r = 1..10000: A = 2 r (ascending), B = "key<(7919 r)
//           mod 10000>" (unsorted, unique), C = (r mod 97) + 1; formula rows
//           i = 1..20000 in H: for odd i <= 10000 F = "key<(31 i) mod
//           10000>" and VLOOKUP(F<i>,$B$1:$C$10000,2,FALSE); for even i <=
//           10000 E = 2 ((13 i) mod 10000 + 1) and MATCH(E<i>,$A$1:$A$10000,0);
//           for i > 10000, with j = i - 10000, E = 2 ((17 j) mod 10000 + 1) + 1
//           and VLOOKUP(E<i>,$A$1:$C$10000,3) (approximate, sorted table).

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TConstantCell {
    int col;
    int row;
    bool isText;
    double number;
    QString text;
};

struct TFormulaCell {
    int col;
    int row;
    QString text;
};

struct TProbe {
    std::string name;
    int col;
    int row;
};

struct TWorkload {
    std::vector<TConstantCell> constants;
    std::vector<TFormulaCell> formulas;
    std::vector<TProbe> probes;
};

TConstantCell Number(int col, int row, double x)
{
    return TConstantCell{col, row, false, x, QString()};
}

TConstantCell Text(int col, int row, const QString& text)
{
    return TConstantCell{col, row, true, 0, text};
}

// The probe's name, as compare.py spells the cell.
std::string CellName(char column, int row)
{
    std::string name = std::to_string(row);
    name.insert(name.begin(), column);
    return name;
}

// A1 = 1 and `formulas` cells below it, each adding 1 to the cell above.
template <int Formulas>
TWorkload ChainWorkload()
{
    const int last = Formulas + 1;
    TWorkload w;
    w.constants.push_back(Number(1, 1, 1));
    w.formulas.reserve(Formulas);
    for (int r = 2; r <= last; ++r)
        w.formulas.push_back(TFormulaCell{1, r, QStringLiteral("=A%1+1").arg(r - 1)});
    const int middle = last / 2;
    w.probes = {{CellName('A', middle), 1, middle}, {CellName('A', last), 1, last}};
    return w;
}

template <int Rows>
TWorkload SlidingSumWorkload()
{
    const int window = 10;
    TWorkload w;
    w.constants.reserve(Rows);
    w.formulas.reserve(Rows);
    for (int r = 1; r <= Rows; ++r) {
        w.constants.push_back(Number(1, r, r % 1000));
        w.formulas.push_back(TFormulaCell{2, r, QStringLiteral("=SUM(A%1:A%2)").arg(r).arg(r + window - 1)});
    }
    const int middle = Rows / 2;
    const int lastFull = Rows - 5;
    w.probes = {{"B1", 2, 1},
                {"B995", 2, 995},
                {CellName('B', middle), 2, middle},
                {CellName('B', lastFull), 2, lastFull}};
    return w;
}

TWorkload SumIfWorkload()
{
    const int dataRows = 5000;
    const int formulaRows = 10000;
    TWorkload w;
    for (int r = 1; r <= dataRows; ++r) {
        w.constants.push_back(Text(1, r, QStringLiteral("cat%1").arg(r % 20)));
        w.constants.push_back(Number(2, r, (37 * r) % 1000));
        w.constants.push_back(Number(3, r, r % 100 + 1));
    }
    for (int i = 1; i <= formulaRows; ++i) {
        w.constants.push_back(Number(5, i, (13 * i) % 1000));
        w.constants.push_back(Text(6, i, QStringLiteral("CAT%1").arg(i % 20)));
        const QString text = i % 2 ? QStringLiteral("=SUMIF($B$1:$B$5000,\">\"&E%1,$C$1:$C$5000)").arg(i)
                                   : QStringLiteral("=SUMIF($A$1:$A$5000,F%1,$C$1:$C$5000)").arg(i);
        w.formulas.push_back(TFormulaCell{7, i, text});
    }
    w.probes = {{"G1", 7, 1}, {"G2", 7, 2}, {"G9999", 7, 9999}, {"G10000", 7, 10000}};
    return w;
}

TWorkload CountIfsWorkload()
{
    const int dataRows = 100000;
    const int formulaRows = 10000;
    TWorkload w;
    for (int r = 1; r <= dataRows; ++r) {
        w.constants.push_back(Text(1, r, QStringLiteral("cat%1").arg(r % 20)));
        w.constants.push_back(Number(2, r, (37 * r) % 1000));
        w.constants.push_back(Number(3, r, r % 100 + 1));
    }
    for (int i = 1; i <= formulaRows; ++i) {
        w.constants.push_back(Number(5, i, (13 * i) % 50 * 19));
        w.constants.push_back(Text(6, i, QStringLiteral("CAT%1").arg(i % 20)));
        const QString text =
            i % 2 ? QStringLiteral("=COUNTIFS($A$1:$A$100000,F%1,$B$1:$B$100000,\">\"&E%1)").arg(i)
                  : QStringLiteral("=INT(AVERAGEIFS($C$1:$C$100000,$A$1:$A$100000,F%1,$B$1:$B$100000,\">\"&E%1))")
                        .arg(i);
        w.formulas.push_back(TFormulaCell{7, i, text});
    }
    w.probes = {{"G1", 7, 1}, {"G2", 7, 2}, {"G9999", 7, 9999}, {"G10000", 7, 10000}};
    return w;
}

TWorkload MedianRankWorkload()
{
    const int dataRows = 11000;
    const int formulaRows = 1000;
    TWorkload w;
    for (int r = 1; r <= dataRows; ++r) w.constants.push_back(Number(1, r, (7919 * r) % 10007));
    for (int i = 1; i <= formulaRows; ++i) {
        const QString text = i % 2 ? QStringLiteral("=MEDIAN(A%1:A%2)").arg(i).arg(i + 9999)
                                   : QStringLiteral("=RANK(A%1,$A$1:$A$10000)").arg(i);
        w.formulas.push_back(TFormulaCell{2, i, text});
    }
    w.probes = {{"B1", 2, 1}, {"B2", 2, 2}, {"B999", 2, 999}, {"B1000", 2, 1000}};
    return w;
}

TWorkload SearchWorkload()
{
    const int rows = 10000;
    TWorkload w;
    for (int i = 1; i <= rows; ++i) {
        w.constants.push_back(Text(1, i, QStringLiteral("item-%1-abc-%2x").arg(i).arg(i % 7)));
        const QString text = i % 2 ? QStringLiteral("=SEARCH(\"c-?x\",A%1)").arg(i)
                                   : QStringLiteral("=LEN(SUBSTITUTE(A%1,\"-\",\"--\"))").arg(i);
        w.formulas.push_back(TFormulaCell{2, i, text});
    }
    w.probes = {{"B1", 2, 1}, {"B2", 2, 2}, {"B9999", 2, 9999}, {"B10000", 2, 10000}};
    return w;
}

TWorkload LookupWorkload()
{
    const int dataRows = 10000;
    TWorkload w;
    for (int r = 1; r <= dataRows; ++r) {
        w.constants.push_back(Number(1, r, 2.0 * r));
        w.constants.push_back(Text(2, r, QStringLiteral("key%1").arg((7919 * r) % dataRows)));
        w.constants.push_back(Number(3, r, r % 97 + 1));
    }
    for (int i = 1; i <= 2 * dataRows; ++i) {
        QString text;
        if (i > dataRows) {
            w.constants.push_back(Number(5, i, 2.0 * ((17 * (i - dataRows)) % dataRows + 1) + 1));
            text = QStringLiteral("=VLOOKUP(E%1,$A$1:$C$10000,3)").arg(i);
        } else if (i % 2) {
            w.constants.push_back(Text(6, i, QStringLiteral("key%1").arg((31 * i) % dataRows)));
            text = QStringLiteral("=VLOOKUP(F%1,$B$1:$C$10000,2,FALSE)").arg(i);
        } else {
            w.constants.push_back(Number(5, i, 2.0 * ((13 * i) % dataRows + 1)));
            text = QStringLiteral("=MATCH(E%1,$A$1:$A$10000,0)").arg(i);
        }
        w.formulas.push_back(TFormulaCell{8, i, text});
    }
    w.probes = {{"H1", 8, 1}, {"H2", 8, 2}, {"H10001", 8, 10001}, {"H20000", 8, 20000}};
    return w;
}

struct TBook {
    TBook()
    {
        wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb));
        sheet = wb.AddSheet(QStringLiteral("Sheet1"));
    }
    ~TBook() { wb.SetDependencyManager(nullptr); }
    TssWorkbook wb{flEN};
    TssSheet* sheet = nullptr;
};

void Build(TBook& book, const TWorkload& w)
{
    TssCellStorage& cells = book.sheet->Cells();
    for (const TConstantCell& c : w.constants) {
        cells.Values().SetValue(c.col, c.row,
                                c.isText ? TssValue::CreateString(c.text) : TssValue::CreateNumber(c.number));
    }
    for (const TFormulaCell& f : w.formulas) {
        auto formula = std::make_unique<TssFormula>(&book.wb, book.sheet, ssPoint(f.col, f.row));
        formula->Parse(f.text, book.wb.FormatSettings(), book.wb.GetFormulaLanguage());
        cells.Formulas().SetFormula(f.col, f.row, formula.release());
    }
}

// The measured work: constants stored, formulas compiled into their cells,
// one full recalculation.
void BuildAndRecalculate(TBook& book, const TWorkload& w)
{
    Build(book, w);
    book.wb.Recalculate(TssRecalcMode::Full);
}

// Reads the stored results only: a formula the recalculation missed must
// show up here rather than be computed on demand.
void ReportResults(benchmark::State& state, TBook& book, const TWorkload& w)
{
    double checksum = 0;
    int nonNumbers = 0;
    for (const TFormulaCell& f : w.formulas) {
        const TssValue* v = book.sheet->GetValue(f.col, f.row);
        if (v && v->IsNumber())
            checksum += v->AsNumber();
        else
            ++nonNumbers;
    }
    state.counters["checksum"] = checksum;
    state.counters["non_numbers"] = nonNumbers;
    for (const TProbe& p : w.probes) {
        const TssValue* v = book.sheet->GetValue(p.col, p.row);
        state.counters[p.name] = v && v->IsNumber() ? v->AsNumber() : -1.0;
    }
    state.counters["formulas"] = double(w.formulas.size());
}

void RunWorkload(benchmark::State& state, const TWorkload& w)
{
    InstallCalculationEngine();
    for (auto _ : state) {
        auto book = std::make_unique<TBook>();
        BuildAndRecalculate(*book, w);
        state.PauseTiming();
        ReportResults(state, *book, w);
        book.reset();   // freeing the book is not part of the measure
        state.ResumeTiming();
    }
}

// Each workload is made once, on its first run.
template <TWorkload (*Make)()>
void BM_Workload(benchmark::State& state)
{
    static const TWorkload w = Make();
    RunWorkload(state, w);
}

// The value no workload gives, which the other spreadsheets find cached in
// their files (compare.py writes it).
constexpr double StaleResult = -98765;

// Recalculation only, as the other spreadsheets do it after loading a file
// with cached results: the book is built once; before each measured full
// recalculation every formula cell is given the stale result, so the results
// read at the end prove that the last recalculation computed every cell.
// The first full recalculation after the build (the other spreadsheets' only
// one after loading a file) is timed apart and reported as first_ms; the
// measured one is the warm recalculation, its caches kept.
// On a busy machine the thread's CPU time (first_cpu_ms) tells the work
// from the waits that the elapsed time also counts.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The page faults of the thread so far: memory touched for the first time
// costs a fault a page (a huge page where the memory is so advised).
long ThreadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Resident memory of the process in MiB: what the first recalculation adds
// is memory it touched for the first time.
double ResidentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double FirstRecalculationMs(benchmark::State& state, TBook& book)
{
    const double residentStart = ResidentMiB();
    const long faultsStart = ThreadPageFaults();
    const double cpuStart = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    book.wb.Recalculate(TssRecalcMode::Full);
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["first_cpu_ms"] = ThreadCpuMs() - cpuStart;
    state.counters["first_faults"] = double(ThreadPageFaults() - faultsStart);
    state.counters["first_new_mib"] = ResidentMiB() - residentStart;
    return elapsed;
}

void RunRecalcOnly(benchmark::State& state, const TWorkload& w)
{
    InstallCalculationEngine();
    TBook book;
    Build(book, w);
    state.counters["first_ms"] = FirstRecalculationMs(state, book);
    TssValueStorage& values = book.sheet->Cells().Values();
    double warmCpuMs = 0;
    long warmFaults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const TFormulaCell& f : w.formulas)
            values.SetValue(f.col, f.row, TssValue::CreateNumber(StaleResult));
        state.ResumeTiming();
        const long faultsStart = ThreadPageFaults();
        const double cpuStart = ThreadCpuMs();
        book.wb.Recalculate(TssRecalcMode::Full);
        warmCpuMs += ThreadCpuMs() - cpuStart;
        warmFaults += ThreadPageFaults() - faultsStart;
    }
    state.counters["warm_cpu_ms"] = benchmark::Counter(warmCpuMs, benchmark::Counter::kAvgIterations);
    state.counters["warm_faults"] = benchmark::Counter(double(warmFaults), benchmark::Counter::kAvgIterations);
    ReportResults(state, book, w);
}

template <TWorkload (*Make)()>
void BM_RecalcOnly(benchmark::State& state)
{
    static const TWorkload w = Make();
    RunRecalcOnly(state, w);
}

// One iteration is one whole compile and recalculation (or one recalculation);
// compare.py asks for repetitions and keeps the best or the median, as it
// does for the other spreadsheets.
void RegisterWorkload(const char* name, void (*run)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

const bool registered = [] {
    RegisterWorkload("BM_Chain100k", BM_Workload<ChainWorkload<99999>>);
    RegisterWorkload("BM_SlidingSum100k", BM_Workload<SlidingSumWorkload<100000>>);
    RegisterWorkload("BM_SumIf10k", BM_Workload<SumIfWorkload>);
    RegisterWorkload("BM_CountIfs10k", BM_Workload<CountIfsWorkload>);
    RegisterWorkload("BM_MedianRank1k", BM_Workload<MedianRankWorkload>);
    RegisterWorkload("BM_SearchSubstitute10k", BM_Workload<SearchWorkload>);
    RegisterWorkload("BM_Lookup20k", BM_Workload<LookupWorkload>);
    // compare.py --recalc-only
    RegisterWorkload("BM_RecalcOnly_Chain1M", BM_RecalcOnly<ChainWorkload<1000000>>);
    RegisterWorkload("BM_RecalcOnly_SlidingSum1M", BM_RecalcOnly<SlidingSumWorkload<1000000>>);
    RegisterWorkload("BM_RecalcOnly_SumIf10k", BM_RecalcOnly<SumIfWorkload>);
    RegisterWorkload("BM_RecalcOnly_CountIfs10k", BM_RecalcOnly<CountIfsWorkload>);
    RegisterWorkload("BM_RecalcOnly_MedianRank1k", BM_RecalcOnly<MedianRankWorkload>);
    RegisterWorkload("BM_RecalcOnly_SearchSubstitute10k", BM_RecalcOnly<SearchWorkload>);
    RegisterWorkload("BM_RecalcOnly_Lookup20k", BM_RecalcOnly<LookupWorkload>);
    return true;
}();

} // namespace

BENCHMARK_MAIN();

namespace {

// The lookup workload with one key of its text table retyped before each
// measured recalculation: what the tables' sorted keys cost when they must
// be made again, as after an edit of the table.
void BM_RecalcOnly_Lookup20k_KeyEdited(benchmark::State& state)
{
    static const TWorkload w = LookupWorkload();
    InstallCalculationEngine();
    TBook book;
    Build(book, w);
    state.counters["first_ms"] = FirstRecalculationMs(state, book);
    TssValueStorage& values = book.sheet->Cells().Values();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const TFormulaCell& f : w.formulas)
            values.SetValue(f.col, f.row, TssValue::CreateNumber(StaleResult));
        // B5000 is read by no formula's lookup value; its text alternates.
        values.SetValue(2, 5000, TssValue::CreateString(QStringLiteral("edited%1").arg(++round % 2)));
        state.ResumeTiming();
        book.wb.Recalculate(TssRecalcMode::Full);
    }
    ReportResults(state, book, w);
}

const bool registeredKeyEdited = [] {
    RegisterWorkload("BM_RecalcOnly_Lookup20k_KeyEdited", BM_RecalcOnly_Lookup20k_KeyEdited);
    return true;
}();

} // namespace

namespace {

// Ranges to the sheet's last row (compare.py --recalc-only --workloads
// tailsum,...): G2 = 5, G3 = 7, H2 = 2, H3 = 3 and nothing else below them;
// in A1..A4000 one function over G$2:G$1048575 (and H$2:H$1048575), each
// formula reading a million rows of which two hold a value. "wholesum" is
// SUM(G:G) over the same cells, the time the others should come near;
// "tailchain" is A<r> = MAX(A<r+1>:A$1048575)+1 for r = 1..100, a chain
// whose every range reads the formulas below it.
TWorkload TailRangeWorkload(const QString& (*formula)(int i))
{
    const int formulaRows = 4000;
    TWorkload w;
    w.constants = {Number(7, 2, 5), Number(7, 3, 7), Number(8, 2, 2), Number(8, 3, 3)};
    for (int i = 1; i <= formulaRows; ++i)
        w.formulas.push_back(TFormulaCell{1, i, formula(i)});
    w.probes = {{"A1", 1, 1}, {"A2", 1, 2}, {"A4000", 1, 4000}};
    return w;
}

template <const char* Text>
const QString& SameFormula(int)
{
    static const QString text = QString::fromLatin1(Text);
    return text;
}

constexpr char TailSumText[] = "=SUM(G$2:G$1048575)";
constexpr char TailCountText[] = "=COUNT(G$2:G$1048575)";
constexpr char TailMaxText[] = "=MAX(G$2:G$1048575)";
constexpr char TailSumProductText[] = "=SUMPRODUCT(G$2:G$1048575,H$2:H$1048575)";
constexpr char TailMatchText[] = "=MATCH(7,G$2:G$1048575,0)";
constexpr char WholeSumText[] = "=SUM(G:G)";

const QString& CountIfOrSumIf(int i)
{
    static const QString countIf = QStringLiteral("=COUNTIF(G$2:G$1048575,\">5\")");
    static const QString sumIf = QStringLiteral("=SUMIF(G$2:G$1048575,\">4\",H$2:H$1048575)");
    return i % 2 ? countIf : sumIf;
}

template <const char* Text>
TWorkload TailWorkload()
{
    return TailRangeWorkload(SameFormula<Text>);
}

TWorkload TailCountIfWorkload() { return TailRangeWorkload(CountIfOrSumIf); }

TWorkload TailChainWorkload()
{
    const int formulaRows = 100;
    TWorkload w;
    for (int r = 1; r <= formulaRows; ++r)
        w.formulas.push_back(TFormulaCell{1, r, QStringLiteral("=MAX(A%1:A$1048575)+1").arg(r + 1)});
    w.probes = {{"A1", 1, 1}, {"A50", 1, 50}, {"A100", 1, 100}};
    return w;
}

const bool registeredTail = [] {
    RegisterWorkload("BM_RecalcOnly_TailSum4k", BM_RecalcOnly<TailWorkload<TailSumText>>);
    RegisterWorkload("BM_RecalcOnly_TailCount4k", BM_RecalcOnly<TailWorkload<TailCountText>>);
    RegisterWorkload("BM_RecalcOnly_TailMax4k", BM_RecalcOnly<TailWorkload<TailMaxText>>);
    RegisterWorkload("BM_RecalcOnly_TailSumProduct4k", BM_RecalcOnly<TailWorkload<TailSumProductText>>);
    RegisterWorkload("BM_RecalcOnly_TailMatch4k", BM_RecalcOnly<TailWorkload<TailMatchText>>);
    RegisterWorkload("BM_RecalcOnly_TailCountIf4k", BM_RecalcOnly<TailCountIfWorkload>);
    RegisterWorkload("BM_RecalcOnly_WholeSum4k", BM_RecalcOnly<TailWorkload<WholeSumText>>);
    RegisterWorkload("BM_RecalcOnly_TailChain100", BM_RecalcOnly<TailChainWorkload>);
    return true;
}();

} // namespace

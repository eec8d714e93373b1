// Compiling 100,000 formulas of mixed shapes: arithmetic, nested calls, IF
// with jump lists, ranges on other sheets, strings and names. Then a formula
// nested thousands of calls deep against a flat one of the same length: both
// printing and parsing must stay linear in the length whatever the nesting.

#include "support/functions/StubFamilies.h"

#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds two kinds of formula text and times the engine's parser, compiler and printer on them.
// FormulaText() supplies the mixed set, which Data() keeps both as text and as token lists, while
// NestedText() and FlatText() supply long formulas of equal word count for PrintLongFormula() and
// ParseLongFormula(). Both kinds share the workbook, sheet and settings of Engine(), a static
// built on first use. The benchmarks fetch these shared objects before their timed loops, so
// building them is not measured.
constexpr int kFormulaCount = 100000;

QString FormulaText(int i)
{
    // The row runs from 1 to 900 while i % 8 picks the shape, so neighbouring formulas differ in
    // both. For i = 3 the row is 4 and the text is "=ROUND(AVERAGE($B$1:$B$4)*1.07^3;2)".
    const int r = i % 900 + 1;
    switch (i % 8) {
    case 0: return QStringLiteral("=A%1+B%1*2-C%1/4").arg(r);
    // The last marker takes i itself, with ".5" left behind it as literal text: i = 1 gives
    // "=SUM(A1:A2;Data!B2:C12;1.5)".
    case 1: return QStringLiteral("=SUM(A1:A%1;Data!B2:C%2;%3.5)").arg(r).arg(r + 10).arg(i);
    case 2: return QStringLiteral("=IF(A%1>0;\"positive\";IF(A%1<0;\"negative\";\"zero\"))").arg(r);
    case 3: return QStringLiteral("=ROUND(AVERAGE($B$1:$B$%1)*1.07^%2;2)").arg(r).arg(i % 12);
    case 4: return QStringLiteral("=VLOOKUP(A%1;'My Data'!$A$1:$D$500;3;FALSE)&\" units\"").arg(r);
    // The percent sign after the parenthesis has no digit behind it, so QString::arg leaves it in
    // the formula as the percent operator.
    case 5: return QStringLiteral("=-(A%1+B%1)%+Total*(1+Rate)").arg(r);
    case 6: return QStringLiteral("=AND(A%1>=1;A%1<=10;NOT(ISBLANK(B%1)))").arg(r);
    default: return QStringLiteral("=CONCATENATE(\"Row \";ROW();\": \";TEXT(NOW();\"yyyy\"))");
    }
}

// The engine alone, so that the long-formula runs measure their own memory
// without the 100,000 formulas of the others.
struct TBenchEngine {
    TBenchEngine()
    {
        TOperatorCharTable::Initialize();
        InstallStubFamilies();
        GetFunctionRepository();
        sheet = workbook.AddSheet(QStringLiteral("Sheet1"));
        // FormulaText() refers to this sheet by name in its SUM shape, so the name must stay
        // "Data".
        workbook.AddSheet(QStringLiteral("Data"));
        // The formula texts separate their arguments with semicolons; this setting has to agree
        // with them, in parsing as in printing.
        settings.ListSeparator = u';';
    }

    TssWorkbook workbook{flEN};
    TssSheet* sheet = nullptr;
    TFormatSettings settings;
};

TBenchEngine& Engine()
{
    // Built on the first call and kept until the program ends, so the plain pointers that formulas
    // get to the workbook and sheet stay valid.
    static TBenchEngine engine;
    return engine;
}

struct TBenchData {
    TBenchData()
    {
        texts.reserve(kFormulaCount);
        // The lists are sized up front and tokenized in place, each at the index of its text, so
        // tokens[i] and texts[i] describe the same formula.
        tokens.resize(kFormulaCount);
        for (int i = 0; i < kFormulaCount; ++i) {
            texts.push_back(FormulaText(i));
            tokens[size_t(i)].Tokenize(texts.back(), settings);
        }
    }

    // These initializers call Engine() before the constructor body runs, so the operator table and
    // the settings are ready when Tokenize() needs them.
    TssWorkbook& workbook = Engine().workbook;
    TssSheet* sheet = Engine().sheet;
    const TFormatSettings& settings = Engine().settings;
    std::vector<QString> texts;
    std::vector<TTokenList> tokens;
};

TBenchData& Data()
{
    static TBenchData data;
    return data;
}

// Text to word code: tokenizing and compiling, as a typed cell input does.
void BM_ParseFormulas(benchmark::State& state)
{
    TBenchData& data = Data();
    // One formula object is parsed into again and again, so constructing it stays out of the
    // timing.
    TssFormula formula(&data.workbook, data.sheet, ssPoint(5, 5));
    for (auto _ : state) {
        for (const QString& text : data.texts) {
            formula.Parse(text, data.settings, flEN);
            benchmark::DoNotOptimize(formula.CodeCount());
        }
    }
    if (!formula.IsCompiled())
        state.SkipWithError("a formula did not compile");
    state.SetItemsProcessed(state.iterations() * kFormulaCount);
}
BENCHMARK(BM_ParseFormulas)->Unit(benchmark::kMillisecond);

// The compiler alone, from token lists made beforehand.
void BM_CompileTokens(benchmark::State& state)
{
    TBenchData& data = Data();
    TssFormula formula(&data.workbook, data.sheet, ssPoint(5, 5));
    for (auto _ : state) {
        for (const TTokenList& list : data.tokens) {
            formula.Compile(&list, flEN);
            benchmark::DoNotOptimize(formula.CodeCount());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFormulaCount);
}
BENCHMARK(BM_CompileTokens)->Unit(benchmark::kMillisecond);

// Printing the compiled formulas back to text.
void BM_PrintFormulas(benchmark::State& state)
{
    TBenchData& data = Data();
    std::vector<std::unique_ptr<TssFormula>> formulas;
    // Takes one formula in ten, 10,000 in all. Steps of 10 keep i % 8 even, so the printed shapes
    // are those of cases 0, 2, 4 and 6.
    for (int i = 0; i < kFormulaCount; i += 10) {
        formulas.push_back(std::make_unique<TssFormula>(&data.workbook, data.sheet, ssPoint(5, 5)));
        formulas.back()->Compile(&data.tokens[size_t(i)], flEN);
    }
    for (auto _ : state) {
        for (const auto& f : formulas)
            benchmark::DoNotOptimize(f->ToText(data.settings, flEN, nullptr, nullptr, 0, 0, true));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(formulas.size()));
}
BENCHMARK(BM_PrintFormulas)->Unit(benchmark::kMillisecond);

// ABS(ABS(...1...)) `depth` calls deep: 2 * depth + 1 words, 5 * depth + 2 characters.
QString NestedText(int depth)
{
    return u'=' + QStringLiteral("ABS(").repeated(depth) + u'1' + QString(u')').repeated(depth);
}

// Rate+Rate+...: as many words as NestedText(depth) and three characters more, with no nesting.
QString FlatText(int depth)
{
    // Each "+Rate" adds an operator and an operand, as each ABS( ) adds a call and its closing
    // parenthesis, five characters either way. A depth of 1000 gives 5,005 characters here and
    // 5,002 in NestedText().
    return QStringLiteral("=Rate") + QStringLiteral("+Rate").repeated(depth);
}

std::unique_ptr<TssFormula> CompiledFormula(const QString& text)
{
    TBenchEngine& engine = Engine();
    auto formula = std::make_unique<TssFormula>(&engine.workbook, engine.sheet, ssPoint(5, 5));
    formula->Parse(text, engine.settings, flEN);
    return formula;
}

void PrintLongFormula(benchmark::State& state, const QString& text)
{
    TBenchEngine& engine = Engine();
    const auto formula = CompiledFormula(text);
    // Checked before the loop, because the size test on the printed text means nothing for a
    // formula without code.
    if (!formula->IsCompiled()) {
        state.SkipWithError("the long formula did not compile");
        return;
    }
    for (auto _ : state) {
        const QString printed = formula->ToText(engine.settings, flEN, nullptr, nullptr, 0, 0, true);
        // Printing uses the settings and language of the parse, so the text must come back at its
        // original length. Comparing sizes costs the same whatever the length and does not distort
        // the timing.
        if (printed.size() != text.size())
            state.SkipWithError("the long formula printed wrongly");
        benchmark::DoNotOptimize(printed.constData());
    }
    // A QString character takes two bytes. With linear cost the bytes per second stay about level
    // from depth 1000 to 16383.
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()) * 2);
}

void ParseLongFormula(benchmark::State& state, const QString& text)
{
    TBenchEngine& engine = Engine();
    TssFormula formula(&engine.workbook, engine.sheet, ssPoint(5, 5));
    for (auto _ : state) {
        formula.Parse(text, engine.settings, flEN);
        benchmark::DoNotOptimize(formula.CodeCount());
    }
    if (!formula.IsCompiled())
        state.SkipWithError("the long formula did not compile");
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()) * 2);
}

void BM_PrintNested(benchmark::State& state) { PrintLongFormula(state, NestedText(int(state.range(0)))); }
void BM_PrintFlat(benchmark::State& state) { PrintLongFormula(state, FlatText(int(state.range(0)))); }
void BM_ParseNested(benchmark::State& state) { ParseLongFormula(state, NestedText(int(state.range(0)))); }
void BM_ParseFlat(benchmark::State& state) { ParseLongFormula(state, FlatText(int(state.range(0)))); }

// 16,383 calls is the deepest nesting that fits the code's 32,767 words.
BENCHMARK(BM_PrintNested)->Arg(1000)->Arg(16000)->Arg(16383)->Unit(benchmark::kMillisecond);
// The depths match those of the nested runs, so each pair compares formulas of equal word count:
// depth 16000 means 32,001 words in both.
BENCHMARK(BM_PrintFlat)->Arg(1000)->Arg(16000)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNested)->Arg(1000)->Arg(16000)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFlat)->Arg(1000)->Arg(16000)->Arg(16383)->Unit(benchmark::kMillisecond);

} // namespace

// The main() made here builds nothing itself. A run filtered to the long formulas calls Engine()
// but not Data(), and so skips the 100,000 texts and token lists.
BENCHMARK_MAIN();

// Formatting 1,000,000 values with a mix of number formats; reports values per
// second (items_per_second). The anchor writes the same values with the C
// library's "%.10g" into the same kind of reused string, in the same run.

#include "common/base/FloatText.h"
#include "common/text/LocaleFormats.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/values/ssValue.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <memory>
#include <random>
#include <vector>

namespace {

// Times a number formatter over a million values with mixed formats, next to a plain snprintf loop
// as a yardstick. Fixture registers the formats and pairs each value with one of them; the
// formatter gets a BenchHost to turn a value into text. Each benchmark holds its own static
// Fixture, and the fixed seed gives both the same values. Building it happens before the timed
// loop.
class BenchHost : public INumberFormatterHost {
public:
    QString ValueToText(const TssValue& value) const override
    {
        return value.IsString() ? value.GetText() : FloatToStrGeneral(value.AsNumber(), u'.', 15);
    }
};

constexpr int ValueCount = 1000000;

struct Fixture {
    // Declared before the formatter, which receives its address, so the host is destroyed after
    // it.
    BenchHost host;
    std::unique_ptr<TNumberFormatter> formatter;
    std::vector<TssValue> values;
    std::vector<const TNumberFormat*> formats;

    Fixture()
    {
        TFormatSettings us;
        GetUSFormatSettings(us);
        formatter = std::make_unique<TNumberFormatter>(&host, 1033, us);
        const char* codes[] = {"0.00", "#,##0", "0%", "DD/MM/YYYY", "HH:MM:SS", "0.00E+00", "# ?/?",
                               "[Red]#,##0.00;[Blue]-#,##0.00", "MMMM D, YYYY H:MM AM/PM", "@"};
        std::vector<const TNumberFormat*> table;
        for (const char* c : codes) table.push_back(formatter->RegisterFormat(QString::fromLatin1(c)));
        table.push_back(nullptr); // no format: implicit or General
        std::mt19937 random(42);
        std::uniform_real_distribution<double> number(-1E6, 1E6);
        std::uniform_real_distribution<double> date(1, 60000);
        values.resize(ValueCount);
        formats.resize(ValueCount);
        for (int i = 0; i < ValueCount; ++i) {
            // Ten codes and the null entry make eleven formats taken in turn: values 10, 21, 32
            // and so on have no format.
            const TNumberFormat* f = table[i % table.size()];
            formats[i] = f;
            // The null test must come first. Kinds of 3 and above draw from 1 to 60000, which
            // keeps dates positive; the others draw from the range around zero, so negative
            // sections are used too.
            const bool dateLike = f && (f->GetValueKind() >= 3);
            values[i].SetNumber(dateLike ? date(random) : number(random));
        }
    }
};

void BM_FormatMixedValues(benchmark::State& state)
{
    static Fixture fixture;
    QString text;
    uint32_t color = 0;
    for (auto _ : state) {
        for (int i = 0; i < ValueCount; ++i) {
            // The same string and color are passed for each value, so the string's memory can be
            // reused.
            fixture.formatter->FormatValue(&fixture.values[i], fixture.formats[i], text, color);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * ValueCount);
}
BENCHMARK(BM_FormatMixedValues)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SnprintfAnchor(benchmark::State& state)
{
    static Fixture fixture;
    QString text;
    char buffer[64];
    for (auto _ : state) {
        for (int i = 0; i < ValueCount; ++i) {
            const int n = std::snprintf(buffer, sizeof buffer, "%.10g", fixture.values[i].AsNumber());
            // Resizing to zero keeps the allocated memory, so the append that follows need not
            // allocate again.
            text.resize(0);
            text.append(QLatin1StringView(buffer, n));
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * ValueCount);
}
BENCHMARK(BM_SnprintfAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

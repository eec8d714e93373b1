// Sorting 100,000 texts of the user's locale through CollateTexts, the way
// the list views and the sheet's text comparisons sort: the cost around each
// comparison (finding the thread's collator, noticing a locale change) is
// paid once a comparison, about 1.7 million times a sort.

#include "common/text/Collation.h"

#include <benchmark/benchmark.h>

#include <QLocale>
#include <QString>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Words of 3 to 12 letters, some accented and some capitalised, so that the
// collator does more than compare code points.
std::vector<QString> Texts(int count)
{
    static const QString letters = QStringLiteral("abcdeéèfghijklmnoôpqrstuüvwxyzABCÉZ");
    std::mt19937 random(89);
    std::uniform_int_distribution<int> length(3, 12);
    std::uniform_int_distribution<int> letter(0, int(letters.size()) - 1);
    std::vector<QString> texts;
    texts.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += letters[letter(random)];
        texts.push_back(text);
    }
    return texts;
}

void BM_SortTexts(benchmark::State& state, Qt::CaseSensitivity caseSensitivity)
{
    SetUserLocale(QLocale(QLocale::French, QLocale::France));
    const std::vector<QString> texts = Texts(int(state.range(0)));
    for (auto _ : state) {
        std::vector<QString> sorted = texts;
        std::sort(sorted.begin(), sorted.end(), [caseSensitivity](const QString& a, const QString& b) {
            return CollateTexts(a, b, caseSensitivity) < 0;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_SortTexts, CaseInsensitive, Qt::CaseInsensitive)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortTexts, CaseSensitive, Qt::CaseSensitive)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

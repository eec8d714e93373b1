// What fitting a message to a message box's room costs (offscreen, the
// application's font, a room of 427 x 371 pixels: a box on a 1366 x 768
// screen). Goal: a text of megabytes or one unbreakable word is fitted in
// a few milliseconds, whatever its length.

#include "common/gui/FittedMessage.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

const QSize kRoom(427, 371);

void Fit(benchmark::State& state, const QString& text)
{
    const QFont font = QApplication::font();
    for (auto _ : state) {
        const TFittedMessage fitted = FitMessage(BoundedDetails(text), font, kRoom);
        benchmark::DoNotOptimize(fitted.Text.size());
    }
}

void BM_FitARefusal(benchmark::State& state)
{
    Fit(state, QStringLiteral("Questionnaire trop lourd : il occuperait en mémoire plus que les 256 Mo qu'un "
                              "questionnaire peut occuper. Le plus lourd : images : 1 (244 Mo) ; feuilles : 4090 "
                              "(56 Mo) ; caractères de texte : 4000000 (8 Mo) ; polices : 4096 (2 Mo)."));
}
BENCHMARK(BM_FitARefusal)->Unit(benchmark::kMicrosecond);

void BM_FitAnUnbreakableWord(benchmark::State& state)
{
    Fit(state, QString(MostDetailsCharacters, u'W'));
}
BENCHMARK(BM_FitAnUnbreakableWord)->Unit(benchmark::kMillisecond);

void BM_FitMegabytesOfWords(benchmark::State& state)
{
    Fit(state, QStringLiteral("Invalid formula: ") + QStringLiteral("'Site 12'!B3, ").repeated(300000));
}
BENCHMARK(BM_FitMegabytesOfWords)->Unit(benchmark::kMillisecond);

// Scripts whose characters are shaped together: marks stacked on each
// letter, Thai without spaces, a run of flags, Arabic words and one Arabic
// word longer than a line.
void BM_FitScript(benchmark::State& state)
{
    static const QString texts[] = {
        QStringLiteral("a\u0301\u0302\u0303").repeated(16000),
        QStringLiteral("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E01\u0E33").repeated(7000),
        QStringLiteral("\U0001F1EB\U0001F1F7").repeated(16000),
        QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 ").repeated(5000),
        QStringLiteral("\u0644\u0627\u0645\u0645\u0633\u062A\u0642\u064A\u0645").repeated(7000),
    };
    Fit(state, texts[state.range(0)]);
}
BENCHMARK(BM_FitScript)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A right-to-left override before a run of Thai, in the room of a box on a
// wide screen (1,700 pixels): each line's end is searched, not stepped back
// to a character at a time.
void BM_FitOverriddenThaiInAWideRoom(benchmark::State& state)
{
    const QString text =
        QStringLiteral("\u202E") + QStringLiteral("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E01\u0E33").repeated(7000);
    const QFont font = QApplication::font();
    for (auto _ : state) {
        const TFittedMessage fitted = FitMessage(BoundedDetails(text), font, QSize(1700, 900));
        benchmark::DoNotOptimize(fitted.Text.size());
    }
}
BENCHMARK(BM_FitOverriddenThaiInAWideRoom)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

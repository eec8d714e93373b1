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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A column chart of 10 series x 1,000 categories written by XlsxWriter
// (bar_fixtures.py --bench), drawn at its anchor's size (960 x 480) and
// written as PNG, against LibreOffice converting the same file to PNG
// (ChartBenchRun.h). Goal: faster.
//   QT_QPA_PLATFORM=offscreen ./bench_chartbar [runs, default 5]

#include "ChartBenchRun.h"

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    return RunChartBench(runs, QStringLiteral(HX_BAR_FIXTURES_SCRIPT), {QStringLiteral("--bench")},
                         QStringLiteral("bench.xlsx"), {QStringLiteral("png")});
}

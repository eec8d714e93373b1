// A pie of 1,000 slices written by XlsxWriter (legend_pie_fixtures.py
// --bench), drawn at its anchor's size and written as PNG, against
// LibreOffice converting the same file to PNG and to PDF (ChartBenchRun.h).
// Goal: faster.
//   QT_QPA_PLATFORM=offscreen ./bench_chartpie [runs, default 5]

#include "chartbar/ChartBenchRun.h"

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    return RunChartBench(runs, QStringLiteral(HX_PIE_FIXTURES_SCRIPT), {QStringLiteral("--bench")},
                         QStringLiteral("pie1000.xlsx"), {QStringLiteral("png"), QStringLiteral("pdf")});
}

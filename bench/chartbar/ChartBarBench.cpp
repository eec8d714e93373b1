// A column chart of 10 series x 1,000 categories written by XlsxWriter
// (bar_fixtures.py --bench), drawn at its anchor's size (960 x 480) onto a
// PDF page, against LibreOffice converting the same file to PDF, both sides
// in fresh processes with their start-up taken out alike (ChartBenchRun.h).
// Goal: faster.
//   QT_QPA_PLATFORM=offscreen ./bench_chartbar [rounds, default 5]

#include "ChartBenchRun.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return RunChartBench(argc, argv, QStringLiteral(HX_BAR_FIXTURES_SCRIPT), {QStringLiteral("--bench")},
                         QStringLiteral("bench.xlsx"));
}

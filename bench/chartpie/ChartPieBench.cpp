// A pie of 1,000 slices written by XlsxWriter (legend_pie_fixtures.py
// --bench), drawn at its anchor's size onto a PDF page, against LibreOffice
// converting the same file to PDF, both sides in fresh processes with their
// start-up taken out alike (ChartBenchRun.h). Goal: faster.
//   QT_QPA_PLATFORM=offscreen ./bench_chartpie [rounds, default 5]

#include "ChartBenchRun.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return RunChartBench(argc, argv, QStringLiteral(HX_PIE_FIXTURES_SCRIPT), {QStringLiteral("--bench")},
                         QStringLiteral("pie1000.xlsx"));
}

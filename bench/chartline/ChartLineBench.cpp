// A line chart of 10 series x 10,000 points written by XlsxWriter
// (line_bench.py), drawn at its anchor's size (960 x 480) onto a PDF page:
// ours against LibreOffice converting the same file to PDF, both sides in
// fresh processes with their start-up taken out alike (ChartBenchRun.h). Our
// side reads the sheet's cells with the tests' package reader and the chart
// part with the chart model's own LoadFromXmlText, then resolves the series,
// lays out and draws. LibreOffice's PDF holds the first sheet, which holds
// only the chart. Goal: faster.
//   QT_QPA_PLATFORM=offscreen ./bench_chartline [rounds, default 5]

#include "ChartBenchRun.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return RunChartBench(argc, argv, QStringLiteral(HX_LINE_BENCH_SCRIPT), {}, QStringLiteral("line.xlsx"));
}

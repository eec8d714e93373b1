// A column chart of 10 series x 1,000 categories written by XlsxWriter
// (bar_fixtures.py --bench), drawn at its anchor's size (960 x 480) and
// written as PNG: ours (the package's sheet and chart parts read, the series
// resolved, the layout, the drawing, the PNG) against LibreOffice converting
// the same file to PNG in one run. LibreOffice's start-up is subtracted: it
// converts a one-cell file the same way, and the median of that is taken off
// its median. It renders the first page of the sheet (the data and the chart),
// we render the chart alone: stated, not corrected. Goal: faster.
//   QT_QPA_PLATFORM=offscreen ./bench_chartbar [runs, default 5]

#include "support/spreadsheet/ChartBench.h"

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using hxtest::Median;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    SetScreenPixelsPerInch(96);
    TssChartGraphicFactory::Create();
    QTemporaryDir dir;
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(HX_BAR_FIXTURES_SCRIPT), dir.path(), QStringLiteral("--bench")});
    if (!script.waitForFinished(120000) || script.exitCode() != 0) {
        std::fprintf(stderr, "the fixtures need python3-xlsxwriter\n");
        return 1;
    }
    const QString bench = dir.filePath(QStringLiteral("bench.xlsx"));
    const QString oneCell = dir.filePath(QStringLiteral("one_cell.xlsx"));
    std::vector<double> read, draw, png, ours;
    for (int i = 0; i < runs + 1; ++i) {
        const hxtest::TChartBenchTimes t = hxtest::DrawFirstChartToPng(bench, dir.filePath(QStringLiteral("ours.png")));
        if (i == 0)
            continue;  // the fonts and caches warm up
        read.push_back(t.Read);
        draw.push_back(t.Draw);
        png.push_back(t.Png);
        ours.push_back(t.Total());
    }
    std::printf("ours: %.1f ms (read %.1f, layout and drawing %.1f, PNG %.1f), median of %d\n", Median(ours),
                Median(read), Median(draw), Median(png), runs);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("LibreOffice: not installed\n");
        return 0;
    }
    QTemporaryDir profile;
    const QString out = dir.filePath(QStringLiteral("libreoffice"));
    hxtest::TimeLibreOffice(soffice, profile.path(), oneCell, QStringLiteral("png"), out);  // makes the profile
    std::vector<double> whole, startup;
    for (int i = 0; i < runs; ++i) {
        startup.push_back(hxtest::TimeLibreOffice(soffice, profile.path(), oneCell, QStringLiteral("png"), out));
        whole.push_back(hxtest::TimeLibreOffice(soffice, profile.path(), bench, QStringLiteral("png"), out));
    }
    const double lo = Median(whole) - Median(startup);
    std::printf("LibreOffice: %.1f ms converting the file less %.1f ms for a one-cell file = %.1f ms, median of %d\n",
                Median(whole), Median(startup), lo, runs);
    std::printf("ratio ours / LibreOffice: %.2f\n", lo > 0 ? Median(ours) / lo : 0.0);
    TssChartGraphicFactory::Free();
    return 0;
}

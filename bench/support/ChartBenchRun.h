#pragma once
// What the chart benches share: a chart of an XlsxWriter fixture drawn by us
// (the package's sheet and chart parts read, the series resolved, the layout,
// the drawing, the PNG) against LibreOffice converting the same file, in one
// run per format, with its start-up subtracted: it converts a one-cell file
// the same way, and the median of that is taken off its median. LibreOffice
// renders the first page of the sheet (the data and the chart), we render the
// chart alone: stated, not corrected.

#include "support/spreadsheet/ChartBench.h"

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using hxtest::Median;

// Makes the fixtures with `script` (its arguments: the folder, then
// `scriptArguments`), draws `fixture` `runs` times after a warm-up, then
// times LibreOffice on it in each of `formats`. Prints the figures.
inline int RunChartBench(int runs, const QString& script, const QStringList& scriptArguments, const QString& fixture,
                         const QStringList& formats)
{
    SetScreenPixelsPerInch(96);
    TssChartGraphicFactory::Create();
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{script, dir.path()} + scriptArguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "the fixtures need python3-xlsxwriter\n");
        return 1;
    }
    const QString bench = dir.filePath(fixture);
    // The start-up reference: one cell, written by the same script.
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
    hxtest::TimeLibreOffice(soffice, profile.path(), oneCell, formats.front(), out);  // makes the profile
    for (const QString& format : formats) {
        // The start-up and the whole conversion alternate, so that both meet the same machine load.
        std::vector<double> whole, startup;
        for (int i = 0; i < runs; ++i) {
            startup.push_back(hxtest::TimeLibreOffice(soffice, profile.path(), oneCell, format, out));
            whole.push_back(hxtest::TimeLibreOffice(soffice, profile.path(), bench, format, out));
        }
        const double lo = Median(whole) - Median(startup);
        std::printf("LibreOffice to %s: %.1f ms converting the file less %.1f ms for a one-cell file = %.1f ms, "
                    "median of %d\n",
                    qPrintable(format), Median(whole), Median(startup), lo, runs);
        std::printf("ratio ours / LibreOffice to %s: %.2f\n", qPrintable(format), lo > 0 ? Median(ours) / lo : 0.0);
    }
    TssChartGraphicFactory::Free();
    return 0;
}

} // namespace


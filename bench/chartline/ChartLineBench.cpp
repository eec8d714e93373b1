// A line chart of 10 series x 10,000 points written by XlsxWriter
// (line_bench.py), drawn at its anchor's size (960 x 480) and written as PNG:
// ours against LibreOffice converting the same file to PNG and to PDF, the
// three taking turns in each round. Our side reads the sheet's cells with the
// tests' package reader and the chart part with the chart model's own
// LoadFromXmlText, then resolves the series, lays out, draws and writes the
// PNG. LibreOffice's start-up is subtracted: it converts a one-cell file the
// same way each round, and the median of that is taken off its median. Its
// PNG and PDF hold the first sheet, which holds only the chart. Goal: faster.
//   QT_QPA_PLATFORM=offscreen ./bench_chartline [rounds, default 5]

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
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    SetScreenPixelsPerInch(96);
    TssChartGraphicFactory::Create();
    QTemporaryDir dir;
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(HX_LINE_BENCH_SCRIPT), dir.path()});
    if (!script.waitForFinished(300000) || script.exitCode() != 0) {
        std::fprintf(stderr, "the files need python3-xlsxwriter\n");
        return 1;
    }
    const QString line = dir.filePath(QStringLiteral("line.xlsx"));
    const QString oneCell = dir.filePath(QStringLiteral("one_cell.xlsx"));
    const QString ourPng = dir.filePath(QStringLiteral("ours.png"));
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QTemporaryDir profile;
    const QString out = dir.filePath(QStringLiteral("libreoffice"));
    hxtest::DrawFirstChartToPng(line, ourPng);  // the fonts and caches warm up
    if (!soffice.isEmpty())
        hxtest::TimeLibreOffice(soffice, profile.path(), oneCell, QStringLiteral("png"), out);  // makes the profile
    std::vector<double> read, draw, png, ours, loPng, loPdf, startPng, startPdf;
    for (int i = 0; i < rounds; ++i) {
        const hxtest::TChartBenchTimes t = hxtest::DrawFirstChartToPng(line, ourPng);
        read.push_back(t.Read);
        draw.push_back(t.Draw);
        png.push_back(t.Png);
        ours.push_back(t.Total());
        if (soffice.isEmpty())
            continue;
        startPng.push_back(hxtest::TimeLibreOffice(soffice, profile.path(), oneCell, QStringLiteral("png"), out));
        loPng.push_back(hxtest::TimeLibreOffice(soffice, profile.path(), line, QStringLiteral("png"), out));
        startPdf.push_back(hxtest::TimeLibreOffice(soffice, profile.path(), oneCell, QStringLiteral("pdf"), out));
        loPdf.push_back(hxtest::TimeLibreOffice(soffice, profile.path(), line, QStringLiteral("pdf"), out));
    }
    std::printf("ours to PNG: %.1f ms (read %.1f, layout and drawing %.1f, PNG %.1f), median of %d\n", Median(ours),
                Median(read), Median(draw), Median(png), rounds);
    if (soffice.isEmpty()) {
        std::printf("LibreOffice: not installed\n");
        return 0;
    }
    const double pngLo = Median(loPng) - Median(startPng);
    const double pdfLo = Median(loPdf) - Median(startPdf);
    std::printf("LibreOffice to PNG: %.1f ms less %.1f ms for a one-cell file = %.1f ms, median of %d\n",
                Median(loPng), Median(startPng), pngLo, rounds);
    std::printf("LibreOffice to PDF: %.1f ms less %.1f ms for a one-cell file = %.1f ms, median of %d\n",
                Median(loPdf), Median(startPdf), pdfLo, rounds);
    std::printf("ratio ours / LibreOffice: PNG %.3f, PDF %.3f\n", pngLo > 0 ? Median(ours) / pngLo : 0.0,
                pdfLo > 0 ? Median(ours) / pdfLo : 0.0);
    // HX_BENCH_KEEP=1 keeps the files to look at.
    if (qEnvironmentVariableIsSet("HX_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("files kept in %s (line.xlsx, ours.png)\n", qPrintable(dir.path()));
    }
    TssChartGraphicFactory::Free();
    return 0;
}

#pragma once
// The run every chart bench against LibreOffice makes: a chart of an
// XlsxWriter fixture converted to PDF by us and by LibreOffice, each side in
// a fresh process per conversion, the sides taking turns (which goes first
// alternates by round). Both sides' start-up comes out alike: each also
// converts a one-cell file the same way in the same round, and that is taken
// off its time (medians off medians, minima off minima). LibreOffice prints
// the first page of the sheet (the data and the chart, or the chart alone
// where the fixture hides the data), we print the chart alone: stated, not
// corrected. Our in-process steps are printed too, for where the time goes.
//   BENCH [rounds, default 5]        the comparison
//   BENCH --convert IN.xlsx OUT.pdf  our side once (what the rounds run)

#include "ChartBench.h"

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

struct TSideTimes {
    std::vector<double> Whole, StartUp;
    void Print(const char* side) const
    {
        using hxbench::Median;
        using hxbench::Min;
        std::printf("%s: the file %.1f ms min, %.1f ms median; the one-cell file %.1f min, %.1f median; "
                    "less start-up %.1f ms min, %.1f ms median (%zu rounds)\n",
                    side, Min(Whole), Median(Whole), Min(StartUp), Median(StartUp), NetMin(), NetMedian(),
                    Whole.size());
    }
    double NetMin() const { return hxbench::Min(Whole) - hxbench::Min(StartUp); }
    double NetMedian() const { return hxbench::Median(Whole) - hxbench::Median(StartUp); }
};

inline int ConvertOnce(const char* in, const char* out)
{
    SetScreenPixelsPerInch(96);
    InstallChartGraphics();
    const hxbench::TChartBenchTimes t =
        hxbench::DrawFirstChartToPdf(QString::fromLocal8Bit(in), QString::fromLocal8Bit(out));
    RemoveChartGraphics();
    return t.Total() >= 0 && QFileInfo(QString::fromLocal8Bit(out)).size() > 0 ? 0 : 1;
}

// Makes the fixtures with `script` (its arguments: the folder, then
// `scriptArguments`) and compares both sides on `fixture`.
inline int RunChartBench(int argc, char** argv, const QString& script, const QStringList& scriptArguments,
                         const QString& fixture)
{
    if (argc > 3 && std::strcmp(argv[1], "--convert") == 0)
        return ConvertOnce(argv[2], argv[3]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    SetScreenPixelsPerInch(96);
    InstallChartGraphics();
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{script, dir.path()} + scriptArguments);
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        std::fprintf(stderr, "the fixtures need python3-xlsxwriter\n");
        return 1;
    }
    const QString bench = dir.filePath(fixture);
    const QString oneCell = dir.filePath(QStringLiteral("one_cell.xlsx"));
    const QString ourPdf = dir.filePath(QStringLiteral("ours.pdf"));

    // In process, warm: where our time goes.
    std::vector<double> read, draw, pdf;
    for (int i = 0; i < rounds + 1; ++i) {
        const hxbench::TChartBenchTimes t = hxbench::DrawFirstChartToPdf(bench, ourPdf);
        if (i == 0)
            continue;  // the fonts and caches warm up
        read.push_back(t.Read);
        draw.push_back(t.Draw);
        pdf.push_back(t.Pdf);
    }
    std::printf("ours in process (warm), medians: read %.1f ms, layout and drawing %.1f ms, PDF written %.1f ms\n",
                hxbench::Median(read), hxbench::Median(draw), hxbench::Median(pdf));
    RemoveChartGraphics();

    const QString self = QCoreApplication::applicationFilePath();
    const auto ours = [&](const QString& path) {
        return hxbench::TimeProcess(self, {QStringLiteral("--convert"), path, ourPdf}, ourPdf);
    };
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QTemporaryDir profile;
    const QString out = dir.filePath(QStringLiteral("libreoffice"));
    const auto lo = [&](const QString& path) { return hxbench::TimeLibreOffice(soffice, profile.path(), path, out); };
    // Each side once before the rounds: the profile is made, the files are in the page cache.
    ours(oneCell);
    if (!soffice.isEmpty())
        lo(oneCell);
    TSideTimes ourTimes, loTimes;
    const auto side = [&](TSideTimes& times, const std::function<double(const QString&)>& run) {
        times.StartUp.push_back(run(oneCell));
        times.Whole.push_back(run(bench));
    };
    for (int i = 0; i < rounds; ++i) {
        if (soffice.isEmpty() || i % 2 == 0) {
            side(ourTimes, ours);
            if (!soffice.isEmpty())
                side(loTimes, lo);
        } else {
            side(loTimes, lo);
            side(ourTimes, ours);
        }
    }
    ourTimes.Print("ours to PDF, fresh process");
    if (soffice.isEmpty()) {
        std::printf("LibreOffice: not installed\n");
        return 0;
    }
    loTimes.Print("LibreOffice to PDF, fresh process");
    std::printf("ratio ours / LibreOffice, start-up out on both sides: %.3f of the minima, %.3f of the medians\n",
                loTimes.NetMin() > 0 ? ourTimes.NetMin() / loTimes.NetMin() : 0.0,
                loTimes.NetMedian() > 0 ? ourTimes.NetMedian() / loTimes.NetMedian() : 0.0);
    // HX_BENCH_KEEP=1 keeps the files to look at.
    if (qEnvironmentVariableIsSet("HX_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        InstallChartGraphics();
        hxbench::DrawFirstChartToPdf(bench, ourPdf);
        RemoveChartGraphics();
        std::printf("files kept in %s (%s, ours.pdf)\n", qPrintable(dir.path()), qPrintable(fixture));
    }
    return 0;
}

} // namespace

#pragma once
// What the chart benchmarks share: the median of a run's times, our side
// (an XLSX file read, its first chart laid out, drawn and written as PNG) in
// its three steps, and LibreOffice converting a file headless, timed with
// its start-up.

#include "support/spreadsheet/XlsxChartFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace hxtest {

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds.
struct TChartBenchTimes {
    double Read = 0;
    double Draw = 0;
    double Png = 0;
    double Total() const { return Read + Draw + Png; }
};

inline TChartBenchTimes DrawFirstChartToPng(const QString& path, const QString& png)
{
    TChartBenchTimes t;
    QElapsedTimer timer;
    timer.start();
    TssWorkbook workbook{flEN};
    const auto charts = LoadXlsxFixture(ReadFileBytes(path), workbook);
    t.Read = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const QImage image = DrawChart(charts.at(0));
    t.Draw = timer.nsecsElapsed() / 1e6;
    timer.restart();
    if (!image.save(png))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
    t.Png = timer.nsecsElapsed() / 1e6;
    return t;
}

// `format` as --convert-to takes it ("png", "pdf"); `profile` a throw-away folder.
inline double TimeLibreOffice(const QString& soffice, const QString& profile, const QString& path,
                              const QString& format, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                            QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), out, path});
    process.waitForFinished(600000);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    // It answers 0 even when it has no export filter for the format (PNG of a sheet, on some installs).
    const QString written = QDir(out).filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.') + format);
    if (process.exitCode() != 0 || !QFileInfo::exists(written))
        std::fprintf(stderr, "LibreOffice wrote no %s for %s: its time is start-up and reading only\n",
                     qPrintable(format), qPrintable(path));
    QFile::remove(written);
    return elapsed;
}

} // namespace hxtest

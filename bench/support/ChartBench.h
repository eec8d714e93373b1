#pragma once
// What the chart benchmarks share: our side (an XLSX file read, its first
// chart laid out and drawn onto a PDF page) in its three steps, and one
// conversion by either side in a fresh process, timed from the start of the
// process to its end. The installed LibreOffice writes no PNG of a sheet, so
// both sides write PDF.

#include "support/spreadsheet/XlsxChartFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace hxbench {

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

inline double Min(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Milliseconds.
struct TChartBenchTimes {
    double Read = 0;
    double Draw = 0;
    double Pdf = 0;
    double Total() const { return Read + Draw + Pdf; }
};

// The first chart of `path` on a page of its own size in `pdf`, drawn as the
// program prints a chart; a file without a chart (the start-up reference)
// gives an empty page, as LibreOffice prints a sheet of one cell.
inline TChartBenchTimes DrawFirstChartToPdf(const QString& path, const QString& pdf)
{
    TChartBenchTimes t;
    QElapsedTimer timer;
    timer.start();
    TssWorkbook workbook{flEN};
    const auto charts = hxtest::LoadXlsxFixture(hxtest::ReadFileBytes(path), workbook);
    t.Read = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const int w = charts.empty() ? 96 : charts.front().Rect.Right - charts.front().Rect.Left;
    const int h = charts.empty() ? 96 : charts.front().Rect.Bottom - charts.front().Rect.Top;
    {
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(w * 0.75, h * 0.75), QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        if (!charts.empty())
            charts.front().Renderer->RenderToCanvas(painter, TRect{0, 0, w, h}, 1.0, false);
        t.Draw = timer.nsecsElapsed() / 1e6;
        timer.restart();
    }  // the painter ends and the file is written
    t.Pdf = timer.nsecsElapsed() / 1e6;
    if (QFileInfo(pdf).size() == 0)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(pdf));
    return t;
}

// One run of `program` with `arguments`, from its start to its end, in
// milliseconds; -1 when it failed or wrote no `expected` file.
inline double TimeProcess(const QString& program, const QStringList& arguments, const QString& expected)
{
    QFile::remove(expected);
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(600000);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    // LibreOffice answers 0 even when it has no export filter for the format.
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                    QFileInfo(expected).size() > 0;
    if (!ok)
        std::fprintf(stderr, "%s wrote no %s\n", qPrintable(program), qPrintable(expected));
    QFile::remove(expected);
    return ok ? elapsed : -1;
}

// LibreOffice converting `path` to PDF in `out`; `profile` a throw-away folder made beforehand.
inline double TimeLibreOffice(const QString& soffice, const QString& profile, const QString& path, const QString& out)
{
    return TimeProcess(soffice,
                       {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                        QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out, path},
                       QDir(out).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".pdf")));
}

} // namespace hxbench

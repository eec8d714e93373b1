// bench_sheetprint OUT.pdf OUT.xlsx [rows] [cols]: builds the styled table,
// writes it as XLSX (for the comparison) and prints it to PDF. Prints the
// seconds each step took and the page count.

#include "support/spreadsheet/PrintFixture.h"

#include "spreadsheet/xlsx/ssXLSXWriter.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 3 ? std::atoi(argv[3]) : 10000;
    const int cols = argc > 4 ? std::atoi(argv[4]) : 10;
    QElapsedTimer timer;
    timer.start();
    TPrintFixture f;
    BuildStyledTable(f, rows, cols);
    const double fill = timer.nsecsElapsed() / 1e9;

    timer.restart();
    QString error;
    TssXLSXWriter writer(&f.workbook, false);
    if (!writer.SaveToFile(QString::fromLocal8Bit(argv[2]), nullptr, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double xlsx = timer.nsecsElapsed() / 1e9;

    timer.restart();
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer, ssovGridLines);
    link->HeadersOnEveryPage = true;
    const int pages = printer.PageCount();
    const double build = timer.nsecsElapsed() / 1e9;
    if (!printer.ExportToPDF(QString::fromLocal8Bit(argv[1]), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double total = timer.nsecsElapsed() / 1e9;
    std::printf("fill %.3f\nxlsx %.3f\nbuild %.3f\npdf %.3f\npages %d\n", fill, xlsx, build, total, pages);
    return 0;
}

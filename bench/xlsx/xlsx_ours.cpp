// Our writer on the benchmark's sheet. Usage: bench_xlsx_ours OUT. Prints the
// time to fill the workbook from the data and the time to write the package
// to the closed file (seconds); their sum compares with the reference
// writer's, which fills as it writes.

extern "C" {
#include "BenchShape.h"
}

#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXWriter.h"

#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    QElapsedTimer timer;
    timer.start();
    TssWorkbook workbook(flEN);
    TssSheet* sheet = workbook.AddSheet(QStringLiteral("Data"));
    TssStyleCache& cache = workbook.StyleCache();
    TssCellStyleRec boldRec = *cache.GetDefaultRec();
    const TssFontRec* font = cache.GetDefaultRec()->Font;
    boldRec.Font = cache.FindOrAddFont(font->GetFaceName(), fsBold, font->Color, 0, font->Size, font->Charset);
    TssCellStyleRec* bold = cache.InternStyle(boldRec, nullptr);
    TNumberFormat* decimals = workbook.NumberFormatter().RegisterFormat(QStringLiteral("0.00"));
    TssCellStorage& cells = sheet->Cells();
    // Each text made from the data as the cell is filled, as the reference
    // writer's program does.
    char text[32];
    for (int row = 1; row <= XLSX_BENCH_ROWS; ++row)
        for (int col = 1; col <= XLSX_BENCH_COLS; ++col) {
            if (col % XLSX_BENCH_STRING_EVERY == 0) {
                const int length = std::snprintf(text, sizeof text, "text %d",
                                                 (row * XLSX_BENCH_COLS + col) % XLSX_BENCH_TEXTS);
                cells.Values().SetValue(col, row, TssValue::CreateString(QString::fromLatin1(text, length)));
            } else {
                cells.Values().SetValue(col, row, TssValue::CreateNumber(XLSX_BENCH_NUMBER(row, col)));
            }
            if (row == 1)
                cells.SetStyleRec(col, row, bold);
            else if (col == 2)
                cells.NumberFormats().SetNumberFormat(col, row, decimals);
        }
    const double fill = timer.nsecsElapsed() / 1e9;
    timer.restart();
    TssXLSXWriter writer(&workbook, false);
    QString error;
    if (!writer.SaveToFile(QString::fromLocal8Bit(argv[1]), nullptr, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("fill %.3f\nwrite %.3f\n", fill, timer.nsecsElapsed() / 1e9);
    return 0;
}

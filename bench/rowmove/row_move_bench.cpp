// A row inserted into and deleted from a 4-column band holding 1,000 rows of
// numbers, with one more number near the last row of the sheet, against the
// same moves without that number (the floor). A move costs what the sheet
// stores, not the distance to its last used row: the ratio stays near 1.
// The same moves under 250 merged areas (every fourth row, two cells of the
// band and one past it, marked merged) say what keeping the areas and their
// marks in step costs.
// Prints the times and their ratios; the argument overrides the move count.

#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kColumns = 4;
constexpr int kRows = 1000;

double Moves(int moves, bool farCell, bool merges = false)
{
    TssWorkbook workbook(flEN);
    TssSheet* sheet = workbook.AddSheet(QStringLiteral("S"));
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col <= kColumns; ++col)
            sheet->Cells().Values().SetValue(col, row, TssValue::CreateNumber(row * 100 + col));
    if (farCell)
        sheet->Cells().Values().SetValue(1, ssMaxRow - 1, TssValue::CreateNumber(1));
    for (int row = 4; merges && row <= kRows; row += 4) {
        sheet->Cells().MergedCells().Add(ssRect(kColumns - 1, row, kColumns + 1, row));
        for (int col = kColumns - 1; col <= kColumns + 1; ++col)
            TssCellStyle(&workbook.StyleCache(), col - 1, row - 1, &sheet->Cells()).SetMerged(true);
    }
    const TssRect band = ssRect(1, 2, kColumns, 2);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < moves; ++i) {
        workbook.Lock();
        sheet->InsertRows(band, 1);
        sheet->DeleteRows(band);
        workbook.Unlock();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TOperatorCharTable::Initialize();
    const int moves = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    double far = 1e300, floor = 1e300, merged = 1e300;
    for (int round = 0; round < 3; ++round) {
        far = std::min(far, Moves(moves, true));
        floor = std::min(floor, Moves(moves, false));
        merged = std::min(merged, Moves(moves, false, true));
    }
    std::printf("%d insert+delete pairs, %d x %d cells: with a cell on row %d %.1f ms, without %.1f ms, ratio %.2f\n",
                moves, kRows, kColumns, ssMaxRow - 1, far, floor, far / floor);
    std::printf("under %d merged areas %.1f ms, ratio to the floor %.2f\n", kRows / 4, merged, merged / floor);
    return 0;
}

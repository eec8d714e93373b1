// 5,000 items appended to a 10-column pattern holding formulas and a key,
// with a second pattern below, against writing the same cells (texts and
// formulas) into a fresh sheet through the cell handles. Prints both times
// and their ratio; the argument overrides the item count.

#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {
// Shared by both measurements, so the pattern's rows and the fresh sheet's rows have the same
// width.
constexpr int kColumns = 10;

// An empty result marks an input cell, which holds no formula. Row 3 gives "=A3&B3" in column 9
// and "=LEN(I3)" in column 10, so column 10 depends on column 9 of the same row.
QString CellText(int col, int row)
{
    // Columns 1 to 8 are inputs, 9 and 10 formulas over the item's own row.
    if (col <= 8)
        return QString();
    return col == 9 ? QStringLiteral("=A%1&B%1").arg(row) : QStringLiteral("=LEN(I%1)").arg(row);
}

// Builds the first item by hand in row 1 and times only the append. The result is in milliseconds
// and is computed before `q` is destroyed, so the tear-down is not counted.
double Pattern(int items)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    auto* sheet = q.Workbook().AddQstSheet(QStringLiteral("S"));
    auto* key = new TQstComponentEdit(&q);
    key->SetName(QStringLiteral("Key"));
    q.SetCellComponent(*sheet, ssPoint(1, 1), key);
    for (int col = 2; col <= 8; ++col) {
        auto* c = new TQstComponentEdit(&q);
        c->SetName(QStringLiteral("C%1").arg(col));
        q.SetCellComponent(*sheet, ssPoint(col, 1), c);
    }
    bool circular = false;
    for (int col = 9; col <= kColumns; ++col)
        sheet->SetInput(col, 1, CellText(col, 1), circular);
    auto upper = std::make_unique<TQstPatternBuilder>(&q, sheet);
    upper->Name = QStringLiteral("P");
    upper->Model = upper->Initial = upper->Area = ssRect(1, 1, kColumns, 1);
    upper->Key().AddComponent(key);
    // Taken before the move below empties `upper`; the append needs the pattern after the sheet
    // has received it.
    TQstPatternBuilder* pattern = upper.get();
    sheet->AddPattern(std::move(upper));
    auto lower = std::make_unique<TQstPatternBuilder>(&q, sheet);
    lower->Name = QStringLiteral("Q");
    // Row 4, columns 1 to 3: only rows 2 and 3 are free in between, so from the fourth item on the
    // upper pattern needs the rows where this one starts.
    lower->Model = lower->Initial = lower->Area = ssRect(1, 4, 3, 4);
    sheet->AddPattern(std::move(lower));
    QElapsedTimer timer;
    timer.start();
    // Row 1 already is the first item: 5,000 items mean 4,999 appended.
    pattern->AppendItems(items - 1);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Writes all `items` rows inside the timed part, the first one included; creating the workbook and
// its sheet stays outside.
double Floor(int items)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    TssSheet* sheet = q.Workbook().AddSheet(QStringLiteral("S"));
    QElapsedTimer timer;
    timer.start();
    bool circular = false;
    for (int row = 1; row <= items; ++row)
        for (int col = 1; col <= kColumns; ++col) {
            const QString text = CellText(col, row);
            // Input cells get a fresh value rather than being skipped, so their cost counts in the
            // floor too.
            if (text.isEmpty())
                TssCell(sheet, col, row).SetValue(TssValue::Create());
            else
                sheet->SetInput(col, row, text, circular);
        }
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetLanguages(std::make_shared<TLanguageManager>());
    TOperatorCharTable::Initialize();
    QstComponentRegistry::RegisterStandardKinds();
    // At least 2, so that one item or more is appended; an argument that is no number reads as 0
    // and also becomes 2.
    const int items = argc > 1 ? std::max(2, atoi(argv[1])) : 5000;
    // Start values above any real time: the first round replaces them, and the fastest of three
    // rounds is kept for each side.
    double pattern = 1e300, floor = 1e300;
    for (int round = 0; round < 3; ++round) {
        pattern = std::min(pattern, Pattern(items));
        floor = std::min(floor, Floor(items));
    }
    std::printf("items %d x %d columns: pattern append %.1f ms, fresh sheet %.1f ms, ratio %.2f\n", items, kColumns,
                pattern, floor, pattern / floor);
    return 0;
}

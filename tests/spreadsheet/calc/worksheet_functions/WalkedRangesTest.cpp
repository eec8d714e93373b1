// Functions that walk the cells of their ranges give the same answer whether
// the columns they read hold formulas somewhere or none at all (then the
// values are read as stored, with nothing to compute first).

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include "AllFamiliesTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class WalkedRangesTest : public AllFamiliesTest {
protected:
    void SetUp() override { wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb)); }
    // Freeing the sheets must not look formulas up in an index whose names are already gone.
    void TearDown() override { wb.SetDependencyManager(nullptr); }

    static void Input(TssSheet* sheet, int col, int row, const char* text)
    {
        bool circular = false;
        sheet->SetInput(col, row, QString::fromUtf8(text), circular);
    }

    TssWorkbook wb{flEN};
};

struct TWalkCase {
    std::vector<const char*> columnA;   // from row 1
    std::vector<const char*> columnB;
    const char* formula;                 // typed in D1
};

const TWalkCase kWalkCases[] = {
    {{"1", "", "3"}, {"4", "5"}, "=SUM(A1:B3)"},
    {{"1", "text", "TRUE"}, {"2%", "5"}, "=SUM(A1:B3)"},
    {{"2", "#N/A"}, {"#DIV/0!"}, "=SUM(A1:B2)"},
    {{"1", "2", "3"}, {"4"}, "=COUNT(A1:B3)"},
    {{"1", "", "x"}, {"", "y"}, "=COUNTA(A1:B3)"},
    {{"5", "-2", "x"}, {"7"}, "=MAX(A1:B3)+MIN(A1:B3)"},
    {{"2", "4"}, {"6"}, "=AVERAGE(A1:B2)"},
    {{"TRUE", "1"}, {"0"}, "=AND(A1:B2)"},
    {{"FALSE", ""}, {"1"}, "=OR(A1:B2)"},
    {{"TRUE", "#N/A"}, {"FALSE"}, "=AND(A1:B2)"},
    {{"100", "200"}, {"300"}, "=NPV(0.1,A1:B2)"},
    {{"5", "", "text", "1", "9"}, {"4", "TRUE"}, "=MEDIAN(A1:B5)"},
    {{"5", "#N/A", "1"}, {"#DIV/0!"}, "=MEDIAN(A1:B3)"},
    {{"3", "7", "", "7", "1"}, {"2"}, "=RANK(A2,A1:B5)+RANK(B1,A1:B5,1)"},
    {{"3", "1", "4", "1", "5", "9", "2", "6", "5", "3", "5", "8", "9", "7", "9", "3", "2", "3", "8"},
     {"4", "6"},
     "=MEDIAN(A1:B19,A3:A4)+MEDIAN(A2:A19)"},
    {{"3", "1", "4", "1", "5", "9", "2", "6", "5", "3", "5", "8", "9", "7", "9", "3", "2", "#NUM!", "8"},
     {"4"},
     "=MEDIAN(A1:A19)"},
    {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19"},
     {"1"},
     "=SUMSQ(A1:A19)+PRODUCT(A1:A5)+SUBTOTAL(9,A1:B19)"},
};

TEST_F(WalkedRangesTest, ColumnsWithAndWithoutFormulasGiveTheSameAnswers)
{
    int n = 0;
    for (const TWalkCase& c : kWalkCases) {
        SCOPED_TRACE(c.formula);
        TssSheet* sheet = wb.AddSheet(QStringLiteral("Case%1").arg(++n));
        for (size_t i = 0; i < c.columnA.size(); ++i)
            Input(sheet, 1, int(i) + 1, c.columnA[i]);
        for (size_t i = 0; i < c.columnB.size(); ++i)
            Input(sheet, 2, int(i) + 1, c.columnB[i]);
        Input(sheet, 4, 1, c.formula);
        const TssValuePtr plain = TssValue::Clone(sheet->GetCalculatedValue(4, 1));
        // Formulas far below the ranges, in both columns.
        Input(sheet, 1, 900, "=0");
        Input(sheet, 2, 900, "=0");
        wb.Recalculate(TssRecalcMode::Full);
        const TssValue* computed = sheet->GetCalculatedValue(4, 1);
        EXPECT_EQ(plain->Kind(), computed->Kind());
        EXPECT_EQ(plain->NumberKind(), computed->NumberKind());
        EXPECT_DOUBLE_EQ(plain->AsNumber(), computed->AsNumber());
        EXPECT_EQ(plain->GetBoolean(), computed->GetBoolean());
        EXPECT_EQ(plain->IsError() ? plain->GetErrorCode() : 255, computed->IsError() ? computed->GetErrorCode() : 255);
    }
}

// The helper's own walk: cells in column order, an empty cell as an empty
// value, and a visit that stops ends the walk in either kind of column.
TEST_F(WalkedRangesTest, ArgumentValuesInColumnOrderUntilTheVisitStops)
{
    TssSheet* sheet = wb.AddSheet(QStringLiteral("Walk"));
    Input(sheet, 1, 1, "1");
    Input(sheet, 1, 3, "3");
    Input(sheet, 2, 1, "=10");
    Input(sheet, 2, 2, "20");
    TssValueList arguments;
    arguments.Add(TssValue::CreateNumber(-1));
    arguments.Add(TssValue::CreateRangeReference(sheet, TssRect{ssPoint(1, 1), ssPoint(2, 3)}));
    for (int stopAfter : {2, 4, 7, 100}) {
        std::vector<double> seen;
        std::vector<bool> empty;
        ForEachArgumentValue(arguments, 0, [&](const TssValue& value) {
            seen.push_back(value.AsNumber());
            empty.push_back(value.IsEmpty());
            return int(seen.size()) < stopAfter;
        });
        const std::vector<double> all{-1, 1, 0, 3, 10, 20, 0};
        const std::vector<bool> allEmpty{false, false, true, false, false, false, true};
        const size_t count = std::min(all.size(), size_t(stopAfter));
        EXPECT_EQ(seen, std::vector<double>(all.begin(), all.begin() + long(count))) << stopAfter;
        EXPECT_EQ(empty, std::vector<bool>(allEmpty.begin(), allEmpty.begin() + long(count))) << stopAfter;
    }
}

} // namespace

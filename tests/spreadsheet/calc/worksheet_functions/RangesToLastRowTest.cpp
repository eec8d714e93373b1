// Formulas over ranges that run to the sheet's last row read the cells that
// hold something and take the rest as empty: the results are those of a walk
// of every cell, in columns with and without formulas, and a value stored far
// down later (or removed again) is seen by the next recalculation.

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include "AllFamiliesTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class RangesToLastRowTest : public AllFamiliesTest {
protected:
    void SetUp() override
    {
        wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb));
        sheet = wb.AddSheet(QStringLiteral("Tail"));
    }
    void TearDown() override { wb.SetDependencyManager(nullptr); }

    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }

    // Column A holds formulas (A1 and A3), column B plain values.
    void TypeData()
    {
        Input(1, 1, QStringLiteral("=1+1"));
        Input(1, 2, QStringLiteral("5"));
        Input(1, 3, QStringLiteral("=7"));
        Input(2, 2, QStringLiteral("2"));
        Input(2, 3, QStringLiteral("3"));
    }

    TssWorkbook wb{flEN};
    TssSheet* sheet = nullptr;
};

struct TTailCase {
    const char* formula;
    double plain;       // A2 = 5, A3 = 7, B2 = 2, B3 = 3 and nothing below
    double farValue;    // the same with A100000 = 100
};

const TTailCase kTailCases[] = {
    {"=SUM(A$2:A$1048575)", 12, 112},
    {"=SUM(A2:B1048575)", 17, 117},
    {"=COUNT(A2:A1048575)", 2, 3},
    {"=COUNTA(A2:B1048575)", 4, 5},
    {"=COUNTBLANK(A2:A1048575)", 1048572, 1048571},
    {"=COUNTBLANK(A2:C1048575)", 3145718, 3145717},
    {"=MAX(A2:A1048575)", 7, 100},
    {"=MIN(A2:A1048575)", 5, 5},
    {"=AVERAGE(A2:A1048575)", 6, 112.0 / 3},
    {"=MEDIAN(A2:A1048575)", 6, 7},
    {"=SUMPRODUCT(A2:A1048575,B2:B1048575)", 31, 31},
    {"=SUMPRODUCT(A1:A1048574,B2:B1048575)", 19, 19},
    {"=MATCH(7,A2:A1048575,0)", 2, 2},
    {"=MATCH(100,A2:A1048575,0)", -1, 99999},
    {"=MATCH(1000,A2:A1048575)", 2, 99999},
    {"=COUNTIF(A2:A1048575,\">5\")", 1, 2},
    {"=COUNTIF(C2:C1048575,\"\")", 1048574, 1048574},
    {"=SUMIF(A2:A1048575,\">4\",B2:B1048575)", 5, 5},
    {"=ROWS(A2:A1048575)", 1048574, 1048574},
    {"=INDEX(A2:A1048575,2)", 7, 7},
    {"=INDEX(A2:A1048575,99999)", 0, 100},
    {"=NPV(0,A2:A1048575)", 12, 112},
    {"=IF(AND(A2:A1048575),1,0)", 1, 1},
    // Criteria that empty cells meet count every row to the range's end.
    {"=COUNTIF(A2:A1048575,\"\")", 1048572, 1048571},
    {"=COUNTIF(A2:A1048575,\"<>5\")", 1048573, 1048573},
    {"=COUNTIF(A2:A1048575,\"<>\")", 2, 3},
    {"=COUNTIF(A2:A1048575,\"<7\")", 1, 1},
    {"=SUMIF(C2:C1048575,\"\",A2:A1048575)", 12, 112},
    {"=SUMIF(A2:A1048575,\"<>7\",B2:B1048575)", 2, 2},
    {"=AVERAGEIF(A2:A1048575,\"<>5\",B2:B1048575)", 3, 3},
    {"=COUNTIFS(A2:A1048575,\"\",B2:B1048575,\"\")", 1048572, 1048571},
    {"=COUNTIFS(A2:A1048575,\"<>5\",C2:C1048575,\"\")", 1048573, 1048573},
    {"=SUMIFS(A2:A1048575,B2:B1048575,\"\",C2:C1048575,\"\")", 0, 100},
    {"=MATCH(5,A2:A1048575,0)", 1, 1},
    {"=MATCH(6,A2:A1048575)", 1, 1},
    {"=MATCH(3,A2:A1048575,-1)", 2, 99999},
};

// -1 stands for #N/A.
void ExpectResult(const TssValue& v, double expected, const char* formula, const char* stage)
{
    if (expected < 0) {
        EXPECT_TRUE(v.IsError() && v.GetErrorCode() == errNA) << formula << " " << stage;
        return;
    }
    ASSERT_TRUE(v.IsNumber() || v.IsEmpty()) << formula << " " << stage << " kind " << int(v.Kind());
    EXPECT_NEAR(v.AsNumber(), expected, 1e-9) << formula << " " << stage;
}

TEST_F(RangesToLastRowTest, ResultsFollowCellsStoredAndRemovedFarDown)
{
    TypeData();
    int row = 1;
    for (const TTailCase& c : kTailCases)
        Input(5, row++, QString::fromLatin1(c.formula));
    const auto check = [&](bool far, const char* stage) {
        int at = 1;
        for (const TTailCase& c : kTailCases)
            ExpectResult(*sheet->GetCalculatedValue(5, at++), far ? c.farValue : c.plain, c.formula, stage);
    };
    check(false, "plain");
    Input(1, 100000, QStringLiteral("100"));
    check(true, "after A100000 = 100");
    // Removed again: the sheet's bound stays below, the cells read empty.
    Input(1, 100000, QString());
    check(false, "after A100000 removed");
    wb.Recalculate(TssRecalcMode::Full);
    check(false, "full recalculation");
}

// A chain whose every range reads the formulas below it down to the last row.
TEST_F(RangesToLastRowTest, ChainOfMaximaBelow)
{
    for (int r = 100; r >= 1; --r)
        Input(10, r, QStringLiteral("=MAX(J%1:J$1048575)+1").arg(r + 1));
    wb.Recalculate(TssRecalcMode::Full);
    for (int r : {1, 50, 100})
        EXPECT_EQ(sheet->GetCalculatedValue(10, r)->AsNumber(), 101 - r) << r;
    Input(10, 500, QStringLiteral("1000"));
    EXPECT_EQ(sheet->GetCalculatedValue(10, 1)->AsNumber(), 1100);
}

} // namespace

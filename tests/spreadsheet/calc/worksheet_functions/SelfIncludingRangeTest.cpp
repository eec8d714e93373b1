// Conditional sums typed into a cell of their own range. Reading the formula's
// own cell evaluates it once more inside the first evaluation, and that inner
// run builds and caches the match array of the very range the outer run is
// still building; the outer run must go on with the cached array (the build
// runs under ASan, which catches any read of a dropped one).

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include "AllFamiliesTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SelfIncludingRangeTest : public AllFamiliesTest {
protected:
    void SetUp() override
    {
        wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb));
        sheet = wb.AddSheet(QStringLiteral("Sheet1"));
    }
    // Freeing the sheets must not look formulas up in an index whose names are already gone.
    void TearDown() override { wb.SetDependencyManager(nullptr); }

    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }

    TssWorkbook wb{flEN};
    TssSheet* sheet = nullptr;
};

struct TSelfCase {
    const char* formula; // typed in B1, with A1 = 2
    double expected;
};

// The formula's own cell reads as #CIRCLE! inside it, which matches no
// criterion: only A1 counts, as in LibreOffice.
const TSelfCase kSelfCases[] = {
    {"=SUMIF(A1:C3,\">0\")", 2},
    {"=SUMIF(A1:C3,\"\")", 0},
    {"=SUMIFS(A1:C3,A1:C3,\">0\")", 2},
    // The first array is held while the second is built through the same re-entry.
    {"=SUMIFS(A1:C3,A1:C3,\">0\",A1:C3,\"<5\")", 2},
    // The second call finds the array that the first one kept.
    {"=SUMIF(A1:C3,\">0\")+SUMIF(A1:C3,\">0\")", 4},
    {"=SUMIF(A1:C3,\">0\",A1:C3)", 2},
};

TEST_F(SelfIncludingRangeTest, ConditionalSumsOverTheirOwnCell)
{
    for (const TSelfCase& c : kSelfCases) {
        SCOPED_TRACE(c.formula);
        Input(1, 1, QStringLiteral("2"));
        Input(2, 1, QString::fromLatin1(c.formula));
        const TssValue* value = sheet->GetCalculatedValue(2, 1);
        ASSERT_TRUE(value->IsNumber()) << "error " << int(value->GetErrorCode());
        EXPECT_EQ(value->AsNumber(), c.expected);
        // A later input recalculates the formula with caches emptied again.
        Input(1, 1, QStringLiteral("3"));
        EXPECT_EQ(sheet->GetCalculatedValue(2, 1)->AsNumber(), c.expected / 2 * 3);
    }
}

TEST_F(SelfIncludingRangeTest, LookupsTypedInsideTheirOwnTable)
{
    // Column B looks each key of A up in the table A:C that holds B itself;
    // column C is made of formulas too, which the lookups read, and a total
    // beside reads every lookup. Each lookup's table holds all the other
    // pending lookups, so the precedents of each are met from inside the
    // walk of another's, more of them than the walk lists at once; the keys
    // are plain, so every lookup finds its row.
    const int n = 300;
    const auto key = [n](int row) { return double((row * 37) % n + 1); };
    for (int row = 1; row <= n; ++row) {
        Input(1, row, QString::number(key(row)));
        Input(2, row, QStringLiteral("=VLOOKUP(A%1,A$1:C$%2,3,FALSE)").arg(row).arg(n));
        Input(3, row, QStringLiteral("=A%1*2").arg(row));
    }
    Input(4, 1, QStringLiteral("=SUM(B1:B%1)").arg(n));
    double total = 0;
    for (int row = 1; row <= n; ++row)
        total += 2 * key(row);
    for (int round = 0; round < 2; ++round) {
        wb.Recalculate(TssRecalcMode::Full);
        for (int row = 1; row <= n; ++row) {
            const TssValue* value = sheet->GetCalculatedValue(2, row);
            ASSERT_TRUE(value->IsNumber()) << round << " " << row << " error " << int(value->GetErrorCode());
            ASSERT_EQ(value->AsNumber(), 2 * key(row)) << round << " " << row;
        }
        EXPECT_EQ(sheet->GetCalculatedValue(4, 1)->AsNumber(), total) << round;
    }
}

TEST_F(SelfIncludingRangeTest, LookupsInsideTheirOwnTableMeetCyclesThroughIt)
{
    // As above, with a few cells of C reading the lookup of their own row:
    // that lookup finds its row, reads C there and so itself, a cycle
    // through the table, at its first row, its last, and between parts of
    // the walk's listing; the other lookups find plain results.
    const int n = 300;
    const auto key = [n](int row) { return double((row * 37) % n + 1); };
    const auto cyclic = [n](int row) { return row == 1 || row == 129 || row == 200 || row == n; };
    for (int row = 1; row <= n; ++row) {
        Input(1, row, QString::number(key(row)));
        Input(2, row, QStringLiteral("=VLOOKUP(A%1,A$1:C$%2,3,FALSE)").arg(row).arg(n));
        Input(3, row, cyclic(row) ? QStringLiteral("=B%1+1").arg(row) : QStringLiteral("=A%1*2").arg(row));
    }
    for (int round = 0; round < 2; ++round) {
        wb.Recalculate(TssRecalcMode::Full);
        for (int row = 1; row <= n; ++row) {
            const TssValue* value = sheet->GetCalculatedValue(2, row);
            if (cyclic(row)) {
                ASSERT_EQ(value->GetErrorCode(), errCircle) << round << " " << row;
                ASSERT_EQ(sheet->GetCalculatedValue(3, row)->GetErrorCode(), errCircle) << round << " " << row;
            } else {
                ASSERT_TRUE(value->IsNumber()) << round << " " << row << " error " << int(value->GetErrorCode());
                ASSERT_EQ(value->AsNumber(), 2 * key(row)) << round << " " << row;
            }
        }
    }
}

} // namespace

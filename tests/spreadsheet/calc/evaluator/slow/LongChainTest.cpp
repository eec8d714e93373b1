#include "spreadsheet/calc/evaluator/EvaluatorFixture.h"

// A million formulas: seconds in an optimised build, minutes under the
// sanitizers, hence an executable of its own, labelled "slow".
namespace evaluator_test {
namespace {

TEST_F(EvaluatorTest, ALongChainRecalculatesWithoutRecursion)
{
    // Upward, so that the full recalculation (row order) meets each formula before its precedent.
    // Far beyond any depth a nested evaluation could reach.
    const int n = 1000000;
    for (int row = 1; row < n; ++row)
        PutFormula(1, row, QStringLiteral("=A%1+1").arg(row + 1));
    sheet->Cells().Values().SetValue(1, n, TssValue::CreateNumber(1));
    wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(Number(1, 1), n);
    Input(1, n, QStringLiteral("2"));
    EXPECT_EQ(Number(1, 1), n + 1);
    EXPECT_EQ(Number(1, n / 2), n / 2 + 2);
}

} // namespace
} // namespace evaluator_test

// Chains of five thousand links, each reached through a lookup, a criteria
// function, a reference made at run time, a range, a name or another sheet:
// evaluated link inside link, they would need far more stack than the
// program has under the sanitizers.

#include "LongChains.h"

#include "spreadsheet/calc/worksheet_functions/AllFamiliesTest.h"

#include <gtest/gtest.h>

namespace long_chains {
namespace {

constexpr int kRows = 5000;

class LongChainTest : public AllFamiliesTest {};

TEST_F(LongChainTest, EveryShapeOfLinkDownAndUpTheSheet) { ExpectEveryShapeComputes(kRows); }

TEST_F(LongChainTest, ChainsToAndFroBetweenSheets) { ExpectChainsAcrossSheetsCompute(kRows); }

// A cycle as long as the chains, through references made at run time: it
// ends, every link gives #CIRCLE!, and no formula stays marked.
TEST_F(LongChainTest, ALongCycleThroughReferencesMadeAtRunTime)
{
    for (const char* shape : {"INDIRECT(\"J\"&IF(ROW()={N},1,ROW()+1))+1", "OFFSET(J{r},IF(ROW()={N},1-{N},1),0)+1"}) {
        SCOPED_TRACE(shape);
        TChainBook book(kRows, 1);
        for (int row = 1; row <= kRows; ++row)
            book.Put(book.sheet, row, book.LinkText(shape, row));
        book.wb.Recalculate(TssRecalcMode::Full);
        for (int row = 1; row <= kRows; ++row)
            ASSERT_EQ(book.sheet->GetCalculatedValue(kLinkColumn, row)->GetErrorCode(), errCircle) << row;
        EXPECT_FALSE(book.AnyFormulaLeftWaiting());
    }
}

} // namespace
} // namespace long_chains

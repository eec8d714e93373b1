// The chains of the sanitizer tests a hundred thousand links long, in the
// optimised build: the values LibreOffice gives them (the end's number plus
// each link's distance from it), first recalculation and after an edit.

#include "spreadsheet/calc/evaluator/chains/LongChains.h"

#include "spreadsheet/calc/worksheet_functions/AllFamiliesTest.h"

#include <gtest/gtest.h>

namespace long_chains {
namespace {

constexpr int kRows = 100000;

class LongChainSlowTest : public AllFamiliesTest {};

TEST_F(LongChainSlowTest, EveryShapeOfLinkDownAndUpTheSheet) { ExpectEveryShapeComputes(kRows); }

TEST_F(LongChainSlowTest, ChainsToAndFroBetweenSheets) { ExpectChainsAcrossSheetsCompute(kRows); }

} // namespace
} // namespace long_chains

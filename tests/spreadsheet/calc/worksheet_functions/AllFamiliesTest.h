#pragma once
// A suite on the repository of every function family; afterwards the
// families this program's other suites do not choose themselves are taken out
// again, so that a suite building the repository from a few families gets
// only those.

#include "support/spreadsheet/TestWorkbook.h"

#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"

#include <gtest/gtest.h>

class AllFamiliesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FreeFunctionRepository();
        UseFormulaEngine();
        RegisterFunctionFamilies();
    }
    static void TearDownTestSuite()
    {
        FreeFunctionRepository();
        for (TssFunctionFamily family : {sffDateTime, sffLookupReference, sffOwn})
            SetFunctionFamilyRoutine(family, nullptr);
    }
};

/*
 * Runs the engine's set-up steps in a fixed order, once per process.
 */
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"

#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"

void InstallCalculationEngine()
{
    static bool installed = false;
    if (installed) return;
    // Set before the steps run, so a call made during them returns at once.
    installed = true;
    TOperatorCharTable::Initialize();
    BuildFunctionAliasNames();
    RegisterFunctionFamilies();
    GetFunctionRepository();
}

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"

#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/calc/functions/ssFunctionNameTable.h"
#include "spreadsheet/calc/functions/ssFunctionRepository.h"
#include "spreadsheet/calc/library/ssFunctionFamilies.h"

void InstallCalculationEngine()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    TOperatorCharTable::Initialize();
    BuildFunctionAliasNames();
    RegisterFunctionFamilies();
    GetFunctionRepository();
}

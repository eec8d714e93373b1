/*
 * Ties each function family's identifier to the routine that registers its functions. The routines
 * are handed over as function pointers and none is called here, so this code creates no worksheet
 * function itself.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"

#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsDateTime.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsFinancial.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsInformation.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsLogic.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsLookup.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsMath.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsOmbrel.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsStatistical.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsText.h"

void RegisterFunctionFamilies()
{
    // Each line pairs one family constant with one routine. A further family needs its own line
    // here and the include that declares its routine; a routine left out of this list would not be
    // handed over by this function.
    SetFunctionFamilyRoutine(sffMath, RegisterMathFunctions);
    SetFunctionFamilyRoutine(sffLogic, RegisterLogicFunctions);
    SetFunctionFamilyRoutine(sffInformation, RegisterInformationFunctions);
    SetFunctionFamilyRoutine(sffFinancial, RegisterFinancialFunctions);
    SetFunctionFamilyRoutine(sffText, RegisterTextFunctions);
    SetFunctionFamilyRoutine(sffStatistical, RegisterStatisticalFunctions);
    SetFunctionFamilyRoutine(sffLookupReference, RegisterLookupReferenceFunctions);
    SetFunctionFamilyRoutine(sffDateTime, RegisterDateTimeFunctions);
    SetFunctionFamilyRoutine(sffOwn, RegisterOmbrelFunctions);
}

/*
 * Hands the registration routines of the math, logic, information and financial families to the
 * function repository. Call it before the first GetFunctionRepository, which runs the installed
 * routines once while building.
 */
#include "spreadsheet/calc/library/ssFunctionFamilies.h"

#include "spreadsheet/calc/functions/ssFunctionRepository.h"
#include "spreadsheet/calc/library/ssFunctionsFinancial.h"
#include "spreadsheet/calc/library/ssFunctionsInformation.h"
#include "spreadsheet/calc/library/ssFunctionsLogic.h"
#include "spreadsheet/calc/library/ssFunctionsMath.h"

void RegisterFunctionFamilies()
{
    // The order of these calls is free: each routine goes into the slot of its family, and the
    // slots decide the order of registration.
    SetFunctionFamilyRoutine(sffMath, RegisterMathFunctions);
    SetFunctionFamilyRoutine(sffLogic, RegisterLogicFunctions);
    SetFunctionFamilyRoutine(sffInformation, RegisterInformationFunctions);
    SetFunctionFamilyRoutine(sffFinancial, RegisterFinancialFunctions);
}

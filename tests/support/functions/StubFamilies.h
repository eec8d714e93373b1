#pragma once
// Stand-ins for the function families: every function of the registration
// order with its argument counts and flags, and a callback that reports how
// it was called. The real families replace these as they are written.

#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"

// Registers the stub functions of one family, in the family's order.
void RegisterStubFamily(TssFunctionRepository& repository, TssFunctionFamily family);
// Installs the nine stub families as the repository's registration routines.
void InstallStubFamilies();
void UninstallFamilies();

// The callbacks the stubs use: the argument count as a number, and one that raises.
TssValuePtr CountArgumentsCallback(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra);
TssValuePtr RaisingCallback(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra);
extern int gStubCalls;

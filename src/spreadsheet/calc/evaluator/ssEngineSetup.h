#pragma once
// What the program's start-up installs so that sheets compute: the operator
// table, the function repository with its alias names and families, and the
// hooks of cells, formulas and the evaluator. For tools and benchmarks that
// run the engine without the program; calling it again does nothing.

void InstallCalculationEngine();

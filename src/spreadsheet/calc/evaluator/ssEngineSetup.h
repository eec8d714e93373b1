#pragma once
// What the program's start-up installs so that sheets compute: the operator
// table and the function repository with its alias names and families. For
// tools and benchmarks that run the engine without the program; calling it
// again does nothing.

void InstallCalculationEngine();

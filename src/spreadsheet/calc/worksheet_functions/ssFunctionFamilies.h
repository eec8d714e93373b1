#pragma once
// The worksheet function families that exist, registered in the repository the
// first time it is asked for them.

void RegisterFunctionFamilies();

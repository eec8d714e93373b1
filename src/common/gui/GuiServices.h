#pragma once
// Installs the GUI's message boxes, error dialog and screen cursor behind the
// services core code uses, and reads the screen's resolution (start-up, once
// the application object exists); removing them restores the silent defaults.

void InstallGuiServices();
void UninstallGuiServices();

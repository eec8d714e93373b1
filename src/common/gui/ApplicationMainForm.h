#pragma once
// The application's main window, the default owner of dialogs and boxes.

class QWidget;

// Set by the main window when it is created, cleared when it goes.
void SetApplicationMainForm(QWidget* form);
// The registered main window; otherwise the first top-level main window of
// the application; null when there is none.
QWidget* ApplicationMainForm();

#pragma once
// Processing of pending events in the middle of a long operation that runs on
// the GUI thread, so that a progress bar repaints and the window stays
// responsive.

class QObject;

// Processes the pending events of the application. While it does,
// `operationWindow` (when given) refuses to close: input handled now must not
// close the window whose operation is still running. Does nothing outside the
// application's thread or without an application object.
void ProcessPendingMessages(QObject* operationWindow);

#pragma once
// The first show of a window, with what can fail in it: the show itself (the
// first layout's resize and show events), the layouts it asks for, and one
// whole paint. Every error raised on the way is kept rather than shown (see
// TGuiErrorsKept), so that no modal dialog opens while Qt is inside the show;
// the caller tells the user and keeps or closes the window.

#include "common/gui/GuiErrorGuard.h"

class QWidget;

// Shows `window` (as it would be shown: a modal window must be made modal
// first) and has it laid out and painted once. False, with the first error
// raised, when a step failed; the window is then still shown.
bool ShowFirstTime(QWidget& window, TExceptionText& failure);

// Shows a kept error as the guard would have: the error dialog with its
// details, over `owner`.
void ShowKeptError(const TExceptionText& failure, QWidget* owner);

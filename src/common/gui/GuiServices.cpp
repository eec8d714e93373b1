/*
 * Hands new Qt presenters and a cursor service to the setters core code reads from, and later
 * passes null to the same setters in reverse order; the resolution read first has nothing to undo.
 */
#include "common/gui/GuiServices.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/ErrorWithLogDetailsPresenter.h"
#include "common/gui/QtMessageBoxPresenter.h"
#include "common/gui/QtScreenCursor.h"

void InstallGuiServices()
{
    InitScreenPixelsPerInch();
    SetMessageBoxPresenter(std::make_shared<TQtMessageBoxPresenter>());
    SetErrorDialogPresenter(std::make_shared<TErrorWithLogDetailsPresenter>());
    SetScreenCursorService(std::make_shared<TQtScreenCursor>());
}

void UninstallGuiServices()
{
    SetScreenCursorService(nullptr);
    SetErrorDialogPresenter(nullptr);
    SetMessageBoxPresenter(nullptr);
}

/*
 * Finds the main window. The registered one is held in a QPointer, which turns null when the
 * window is destroyed, so the lookup then falls back to a search.
 */
#include "common/gui/ApplicationMainForm.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

namespace {

QPointer<QWidget> gMainForm;

} // namespace

void SetApplicationMainForm(QWidget* form)
{
    gMainForm = form;
}

QWidget* ApplicationMainForm()
{
    if (gMainForm)
        return gMainForm.data();
    // Top-level widgets exist only under a QApplication, not in a console program.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

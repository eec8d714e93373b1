/*
 * Opens the error dialog over the top-level window that holds the owner.
 */
#include "common/gui/ErrorWithLogDetailsPresenter.h"

#include "common/gui/ErrorWithLogDetails.h"

#include <QWidget>

void TErrorWithLogDetailsPresenter::ShowError(const QString& message, const QString& details, const QString& caption,
                                              QObject* owner)
{
    // An owner that is null or no widget gives null.
    QWidget* widget = qobject_cast<QWidget*>(owner);
    TfrmErrorWithLogDetails::ShowError(message, details, caption, widget ? widget->window() : nullptr);
}

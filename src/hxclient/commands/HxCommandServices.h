#pragma once
// What the command core needs from the user interface: the busy cursor, the
// error box, the error dialog with its details and the message table of
// server error codes.

#include "common/system/ScreenCursor.h"

#include <QObject>
#include <QString>

#include <memory>

class IHxCommandServices : public IBusyCursorService {
public:
    virtual ~IHxCommandServices() = default;
    // The default implementations go to the foundation's services (busy
    // cursor, message boxes, error dialog, message table), which the GUI
    // installs at start-up; tests replace the whole object.
    void ShowBusyCursor() override;
    void RestoreCursor() override;
    // The error box with one plain text.
    virtual void ErrorBox(const QString& text, QObject* owner);
    // The modal error dialog with its expandable details; an empty caption
    // keeps the dialog's own.
    virtual void ShowErrorDialog(const QString& message, const QString& details, QObject* owner, const QString& caption);
    // The current language's message for a server or client-side error code;
    // empty when the table does not know the code.
    virtual QString ServerErrorText(qint32 code);
};

// The services in force (never null); the caller's reference keeps them
// alive while another thread replaces them.
std::shared_ptr<IHxCommandServices> HxCommandServices();
// Null restores the default, which uses the foundation services.
void SetHxCommandServices(std::shared_ptr<IHxCommandServices> services);

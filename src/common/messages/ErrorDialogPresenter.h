#pragma once
// The modal error dialog with its expandable details (the log text of a failed
// server command, an exception's details), reached by core code through this
// presenter. The GUI installs the one that opens the dialog; tests install one
// that records it.

#include <QString>

#include <memory>

class QObject;

class IErrorDialogPresenter {
public:
    virtual ~IErrorDialogPresenter() = default;
    // An empty caption means the program's caption; a null owner the main window.
    virtual void ShowError(const QString& message, const QString& details, const QString& caption,
                           QObject* owner) = 0;
};

// The presenter in force (never null). Without an installed one, the error is
// written to the program's log and to the standard error stream.
std::shared_ptr<IErrorDialogPresenter> ErrorDialogPresenter();
// Null restores the default.
void SetErrorDialogPresenter(std::shared_ptr<IErrorDialogPresenter> presenter);

void ShowErrorWithLogDetails(const QString& message, const QString& details, const QString& caption = QString(),
                             QObject* owner = nullptr);

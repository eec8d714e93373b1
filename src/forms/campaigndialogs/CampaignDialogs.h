#pragma once
// What the lists and forms of the main window use of the campaign dialogs
// (action editors and run dialogs, the wait box of a run, the preview, the
// message editor and the message list of the model editors, the log viewer
// and the administration forms). Each dialog is reached through one small
// interface kept in a process-wide slot: the program installs the real
// dialogs, tests install scripted doubles. A slot left empty makes the caller
// fail with a clear error (EDialogUnavailable) rather than show nothing.

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"

#include <QString>
#include <QStringList>

#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class THxSession;
class THxAction;
class THxActionWithKernel;
class THxActionIntCamp;
class THxMessage;
class THxModel;
class THxPasswordPolicy;
class TAcsResult;
class THxSmallAction;
using THxSmallActionList = std::vector<std::unique_ptr<THxSmallAction>>;

// Raised by RequireDialog when no dialog is installed for a contract: the
// message names the dialog in the interface language, the error dialog's
// details say what that means to the user.
class EDialogUnavailable : public Exception, public IUserErrorDetails {
public:
    // `what` is the dialog's name in the callers' terms ("group list").
    explicit EDialogUnavailable(const char* what);
    QString UserDetails() const override;
};

// Picks the type and the model of a new action. `restricted` hides the model
// choice and the spreadsheet-report type. On Accepted `type` and `modelId` hold
// the choice.
class IChooseNewActionTypeDialog {
public:
    virtual ~IChooseNewActionTypeDialog() = default;
    virtual int Execute(QWidget* owner, THxSession* session, bool restricted, std::uint8_t& type, qint64& modelId) = 0;
};

// Creates the editor of the action's type and runs its LoadAction; on Accepted
// the editor has written the name, description, time-out, configuration and
// ModelMessagesChanged into the action. Nothing is sent.
class IActionEditorDialog {
public:
    virtual ~IActionEditorDialog() = default;
    virtual int Edit(QWidget* owner, THxSession* session, THxAction* action, bool isNew,
                     const THxSmallActionList* siblings) = 0;
};

// Run dialog of an action with a kernel (types 0, 2, 6) after PrepareAction.
class ISelectKernelValuesDialog {
public:
    virtual ~ISelectKernelValuesDialog() = default;
    virtual int Execute(QWidget* owner, THxActionWithKernel* action) = 0;
};

// Run dialog of an integration action after PrepareAction: DateArrete and DiagMode.
class ISelectDateArreteDialog {
public:
    virtual ~ISelectDateArreteDialog() = default;
    virtual int Execute(QWidget* owner, THxActionIntCamp* action) = 0;
};

// The modal wait of an action run: true when the run finished without error,
// `result` then holding the final status.
class IActionWaitDialog {
public:
    virtual ~IActionWaitDialog() = default;
    virtual bool WaitForAction(QWidget* owner, THxSession* session, TAcsResult& result, bool waitForPreview,
                               qint64 execId) = 0;
};

// The preview of a run's PreviewData (view, commit, rollback).
class IActionPreviewDialog {
public:
    virtual ~IActionPreviewDialog() = default;
    virtual int Execute(THxAction* action, THxSession* session, bool diagnostic, bool justRun) = 0;
};

// The message editor. With `message` it edits a copy (its type alone offered);
// without one it offers the types whose bit is set in `typeMask`. `names`
// (or the model's other messages when none) are the names a new name may not
// repeat. On Accepted `edited` holds the edited copy; the caller assigns it.
struct TMessageEditRequest {
    const THxMessage* Message = nullptr;
    const THxModel* Model = nullptr;
    const QStringList* Names = nullptr;
    bool ReadOnly = false;
    unsigned TypeMask = 0;
    const QStringList* Axes = nullptr;
    const QStringList* KernelCols = nullptr;
};
class IMessageEditorDialog {
public:
    virtual ~IMessageEditorDialog() = default;
    virtual int Execute(QWidget* owner, const TMessageEditRequest& request, THxMessage& edited) = 0;
};

// The message list of the model and action editors: three columns and one row
// per message of the model; add, edit and delete change the model object only.
// The editors' own Add, Edit and Delete actions call the three handlers and
// enable themselves from the selection; a read-only list changes nothing
// (its edit only shows the message).
class IMessageListView {
public:
    virtual ~IMessageListView() = default;
    virtual QWidget* Widget() = 0;
    virtual void Setup(THxSession* session, THxModel* model, unsigned allowedTypeMask, int mode) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual void AddMessage() = 0;
    virtual void EditMessage() = 0;
    virtual void DeleteMessage() = 0;
    // The message of the selected row, or null.
    virtual THxMessage* SelectedMessage() const = 0;
};
class IMessageListViewFactory {
public:
    virtual ~IMessageListViewFactory() = default;
    virtual std::unique_ptr<IMessageListView> Create(QWidget* parent) = 0;
};

// The server log viewer (class routine ShowLog).
class ILogViewerDialog {
public:
    virtual ~ILogViewerDialog() = default;
    virtual void ShowLog(QWidget* owner, const QString& logText, const QString& caption, bool warningsOnly) = 0;
};

// The administration forms. The caller keeps the policy and frees it after.
class IUserListDialog {
public:
    virtual ~IUserListDialog() = default;
    virtual int Execute(QWidget* owner, THxSession* session, THxPasswordPolicy* policy) = 0;
};
class IGroupListDialog {
public:
    virtual ~IGroupListDialog() = default;
    virtual int Execute(QWidget* owner, THxSession* session) = 0;
};
class IDefaultMessagesDialog {
public:
    virtual ~IDefaultMessagesDialog() = default;
    virtual int Execute(QWidget* owner, THxSession* session) = 0;
};

// One slot per contract. Set(nullptr) empties it; tests restore the previous
// dialog with the returned pointer.
template <typename I>
class TDialogSlot {
public:
    static std::shared_ptr<I> Get();
    static std::shared_ptr<I> Set(std::shared_ptr<I> dialog);
};

// The installed dialog, or EDialogUnavailable naming `what`.
template <typename I>
I& RequireDialog(const char* what)
{
    std::shared_ptr<I> dialog = TDialogSlot<I>::Get();
    if (!dialog)
        throw EDialogUnavailable(what);
    return *dialog;
}

// Installs `dialog` for the life of the object and puts the previous one back.
template <typename I>
class TScopedDialog {
public:
    explicit TScopedDialog(std::shared_ptr<I> dialog) : Previous(TDialogSlot<I>::Set(std::move(dialog))) {}
    ~TScopedDialog() { TDialogSlot<I>::Set(std::move(Previous)); }
    TScopedDialog(const TScopedDialog&) = delete;
    TScopedDialog& operator=(const TScopedDialog&) = delete;

private:
    std::shared_ptr<I> Previous;
};

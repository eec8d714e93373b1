#pragma once
// What the lists and forms of the main window use of the campaign dialogs
// (action editors and run dialogs, the wait box of a run, the preview, the
// message editor and the message list of the model editors, the log viewer,
// the administration forms and the questionnaire viewer). Each dialog is one
// small interface; the program builds one record of them (TCampaignDialogs)
// and hands it to the main window, which hands it on to every window that
// opens one, as a workbook is given its engine. Tests hand in scripted
// doubles. An entry left empty makes the caller fail with a clear error
// (EDialogUnavailable) rather than show nothing.

#include "common/base/HxException.h"
#include "common/lang/LanguageStrings.h"
#include "common/gui/GuiErrorGuard.h"

#include <QString>
#include <QStringList>

#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QWidget;
class TfrmHxQstViewerOwner;
class THxAnswer;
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

// An editor whose OK sends what it gave, kept until that is saved: `show`
// runs it the first time, `showAgain` shows it again as the user left it,
// `save` sends what its OK gave and says whether that worked (a failure is
// shown by `save`). A failed save shows the editor again, so that nothing the
// user typed is lost: OK tries again, Cancel gives the edit up. The result is
// the editor's last: Accepted once saved.
int EditUntilSaved(const std::function<int()>& show, const std::function<int()>& showAgain,
                   const std::function<bool()>& save);
// `result` of an editor shown once, then `save` when it is Accepted: Rejected
// when the save failed.
int SavedOnce(int result, const std::function<bool()>& save);

// Raised when the record has no dialog for an entry: the
// message names the dialog in the interface language, the error dialog's
// details say what that means to the user.
class EDialogUnavailable : public Exception, public IUserErrorDetails {
public:
    // `name`: the dialog's name as the user knows it, in both languages.
    explicit EDialogUnavailable(const TLanguageStrings& name);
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
    // Edit, with `save` run after each OK until it succeeds (EditUntilSaved);
    // the editor is shown again as the user left it. This one, for editors
    // that cannot be shown again, edits and saves once: Accepted when saved.
    virtual int EditAndSave(QWidget* owner, THxSession* session, THxAction* action, bool isNew,
                            const THxSmallActionList* siblings, const std::function<bool()>& save)
    {
        return SavedOnce(Edit(owner, session, action, isNew, siblings), save);
    }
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
    // Execute, with `save` run after each OK until it succeeds (EditUntilSaved);
    // the editor is shown again as the user left it. This one, for editors
    // that cannot be shown again, edits and saves once: Accepted when saved.
    virtual int ExecuteAndSave(QWidget* owner, const TMessageEditRequest& request, THxMessage& edited,
                               const std::function<bool()>& save)
    {
        return SavedOnce(Execute(owner, request, edited), save);
    }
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
    // Where the message editor's kernel placeholders come from (the action
    // editors' distribution panel); none for a model's list.
    virtual void SetKernelColumnsSource(std::function<QStringList()> source) = 0;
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

// What the questionnaire viewer calls after it validated or invalidated the
// answer it shows: the answer's id in, the fresh record (or none when it is
// gone) out.
using TAnswerRefresh = std::function<THxAnswer*(std::int64_t answerId)>;

// The questionnaire viewer of the answers windows (and later the action
// preview); the viewer itself belongs to the questionnaire engine.
class IQstViewerDialog {
public:
    virtual ~IQstViewerDialog() = default;
    // Takes the document; keeps its own copy of the session. `answer` and
    // `refresh` are none for a sent questionnaire. False, with the loader's
    // error shown and no window, when the document does not load; else the
    // viewer is shown non-modally and registered with `owner`.
    virtual bool ShowAnswer(TfrmHxQstViewerOwner* owner, THxSession* session, THxAnswer* answer,
                            TAnswerRefresh refresh, const QString& caption,
                            std::unique_ptr<QIODevice> document) = 0;
};

// One entry of the record: the dialog, or none, with the name the user knows
// it by when it is missing.
template <typename I>
class TDialogEntry {
public:
    explicit TDialogEntry(TLanguageStrings name) : m_name(name) {}
    TDialogEntry& operator=(std::shared_ptr<I> dialog)
    {
        m_dialog = std::move(dialog);
        return *this;
    }
    explicit operator bool() const { return m_dialog != nullptr; }
    // The dialog, or EDialogUnavailable naming it.
    I& Require() const
    {
        if (!m_dialog)
            throw EDialogUnavailable(m_name);
        return *m_dialog;
    }

private:
    TLanguageStrings m_name;
    std::shared_ptr<I> m_dialog;
};

// The dialogs of one program run. A flow takes every dialog it will need from
// here before it sends anything that starts work on the server, so that a
// missing dialog never leaves a run nobody follows.
struct TCampaignDialogs {
    TDialogEntry<IChooseNewActionTypeDialog> NewActionType{{u"Type de la nouvelle action", u"New action type"}};
    TDialogEntry<IActionEditorDialog> ActionEditor{{u"Editeur d'action", u"Action editor"}};
    TDialogEntry<ISelectKernelValuesDialog> KernelValues{
        {u"Sélectionnez les valeurs de diffusion", u"Select diffusion values"}};
    TDialogEntry<ISelectDateArreteDialog> StatementDate{
        {u"Sélectionnez une date d'arrêté", u"Select a statement date"}};
    TDialogEntry<IActionWaitDialog> ActionWait{{u"Attente de l'exécution", u"Waiting for the run"}};
    TDialogEntry<IActionPreviewDialog> ActionPreview{{u"Prévisualisation", u"Preview"}};
    TDialogEntry<IMessageEditorDialog> MessageEditor{{u"Editeur de message", u"Message editor"}};
    TDialogEntry<IMessageListViewFactory> MessageList{{u"Liste des messages", u"Message list"}};
    TDialogEntry<ILogViewerDialog> LogViewer{{u"Visualisation du log", u"Log viewer"}};
    TDialogEntry<IUserListDialog> UserList{{u"Gérer les utilisateurs", u"User Management"}};
    TDialogEntry<IGroupListDialog> GroupList{{u"Gérer les groupes", u"Group Management"}};
    TDialogEntry<IDefaultMessagesDialog> DefaultMessages{{u"Messages par défaut", u"Default messages"}};
    TDialogEntry<IQstViewerDialog> QstViewer{{u"Visualisation du questionnaire", u"Questionnaire viewer"}};
};

// How windows keep the record: shared, never changed by them.
using TCampaignDialogsPtr = std::shared_ptr<const TCampaignDialogs>;
// `dialogs`, or a record with every entry empty when there is none.
TCampaignDialogsPtr DialogsOrNone(TCampaignDialogsPtr dialogs);

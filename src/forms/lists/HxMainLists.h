#pragma once
// The five lists of the main window's tabs: models, actions, campaigns, runs
// of actions and messages. Each is made with the widget it fills, gets its
// session through SetSession and loads on Refresh; the rows come from the
// server's list command run on the list's own session copy. A reply that
// cannot be read leaves the list empty with the list's error text.

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/grid/HxMainGridView.h"
#include "hxclient/actions/HxActionExecItem.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/actions/HxActionList.h"
#include "hxclient/actions/HxSmallAction.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"

// The dialogs the main window hands to its lists, for their operations and
// the windows they open.
class TListDialogs {
public:
    const TCampaignDialogs& Dialogs() const { return *m_dialogs; }
    const TCampaignDialogsPtr& SharedDialogs() const { return m_dialogs; }

protected:
    explicit TListDialogs(TCampaignDialogsPtr dialogs) : m_dialogs(DialogsOrNone(std::move(dialogs))) {}

private:
    TCampaignDialogsPtr m_dialogs;
};

class THxModelsGridView : public THxMainGridView, public TListDialogs {
public:
    THxModelsGridView(QWidget* owner, TCampaignDialogsPtr dialogs);
    QString GridClassName() const override { return QStringLiteral("THxModelsGridView"); }
    int GetColumnCount() const override { return 8; }
    TLanguageStrings GetColumnCaption(int id) const override;
    QString GetColumnValueType(int id) const override;
    int GetDefaultGroupColumn() const override { return 2; }
    int GetRecordImageIndex(int recordIndex) override;
    bool LoadData(QString& errorText) override;
    // The new model's kind, its editor, then InsertModel; the new row is focused.
    void AddItem() override;
    // The selected model as the server holds it in its editor; EditModel only
    // when the editor changed something.
    void EditItem() override;
    // DeleteModel for the selected model once the user confirmed.
    void DeleteItem() override;
    const THxModelList& Models() const { return m_models; }

private:
    // The names of the listed models in list order, and their projects once
    // each in the order first seen: what the editors check and offer.
    void NamesAndProjects(QStringList& names, QStringList& projects) const;

    THxModelList m_models;
};

class THxActionsGridView : public THxMainGridView, public TListDialogs {
public:
    // `actionClasses` are those a new action may be of.
    THxActionsGridView(QWidget* owner, TCampaignDialogsPtr dialogs,
                       const THxActionFactory& actionClasses = StandardActionFactory());
    QString GridClassName() const override { return QStringLiteral("THxActionsGridView"); }
    int GetColumnCount() const override { return 9; }
    TLanguageStrings GetColumnCaption(int id) const override;
    QString GetColumnValueType(int id) const override;
    int GetDefaultGroupColumn() const override { return 4; }
    int GetRecordImageIndex(int recordIndex) override;
    // Reminders and closings are hidden as the settings "HideActionRelance"
    // and "HideActionCloseCamp" say (both hide unless set to 0).
    bool LoadData(QString& errorText) override;
    const THxActionList& Actions() const { return m_actions; }
    // A new action of the chosen type and model, edited, then inserted and
    // focused; the edit and deletion of the selected action.
    void AddItem() override;
    void EditItem() override;
    void DeleteItem() override;
    // The operations of the tab's own actions.
    virtual void CopySelected();
    virtual void CreateRestitutionFromLaunch();
    // Prepare, run dialog, execute, wait and, for a preview run, the preview.
    virtual void ExecuteSelected();
    // Fetches the preview of the action's last run (ExecId) on `session` and
    // shows it; true when the preview window ended with OK. The history list
    // uses it too.
    static bool ShowPreview(THxAction* action, THxSession* session, bool diagnostic, bool justRun,
                            const TCampaignDialogs& dialogs);
    // A new action of `actionClass` for the model, read against the model's
    // metadata; false (with `action` none) when the metadata did not come or
    // the action could not be built (the error is shown).
    bool NewActionFromModel(THxActionClass actionClass, std::int64_t modelId, std::unique_ptr<THxAction>& action);
    // The loaded actions of the model, in list order.
    THxSmallActionList SiblingActions(std::int64_t modelId) const;
    // Appends a row for `action`; its record index.
    int AddRow(const THxAction& action);

private:
    void FillRow(int record, const THxAction& action);
    THxAction* SelectedAction() const;

    const THxActionFactory& m_actionClasses;

    THxActionList m_actions;
};

class TWorkflowPanel;
class THxActionRelance;

// The answers and refused-answers windows of a campaign, reached from the
// campaigns list; `session` is the window's own copy. True when the window
// changed something, so that the list reloads.
class ICampaignAnswersWindows {
public:
    virtual ~ICampaignAnswersWindows() = default;
    virtual bool Show(QWidget* owner, std::unique_ptr<THxSession> session, THxCampagne& campaign, bool refused) = 0;
};

class THxCampaignsGridView : public THxMainGridView, public TListDialogs {
public:
    THxCampaignsGridView(QWidget* owner, TCampaignDialogsPtr dialogs);
    QString GridClassName() const override { return QStringLiteral("THxCampaignsGridView"); }
    int GetColumnCount() const override { return 13; }
    TLanguageStrings GetColumnCaption(int id) const override;
    QString GetColumnValueType(int id) const override;
    int GetDefaultGroupColumn() const override { return 1; }
    int GetRecordImageIndex(int recordIndex) override;
    // Campaigns have no id: the one selected before is found again by its
    // model name and statement date.
    bool LoadData(QString& errorText) override;
    // The campaign of the single selected row, or null.
    THxCampagne* GetSelectedCampaign() const;
    // Null until a load succeeds.
    const THxCampagneList* Campaigns() const { return m_campaigns.get(); }
    // Focuses, after the reload, the first row of that model and date.
    void RefocusCampaign(const QString& modelName, TDateTime statementDate);

    // The panel drawn from the focused campaign (not owned; null: none).
    void SetWorkflowPanel(TWorkflowPanel* panel);
    // Hands the selected campaign (or none) to the panel.
    void CampaignFocusChanged();

    // The operations of the tab's own actions. Deleting and reopening apply
    // to a closed campaign only, closing to a running one.
    void DblClick() override { OpenAnswers(); }
    void DeleteItem() override;
    virtual void OpenAnswers();
    virtual void OpenRefusedAnswers();
    virtual void FollowUpSelected();
    virtual void CloseSelected();
    virtual void ReopenSelected();
    // Fetches the model's follow-up action, prepares it for the campaign's
    // statement date and lets the user confirm it in the run form; the
    // action ready to execute (the caller's), or none.
    static std::unique_ptr<THxActionRelance> PrepareReminder(THxSession* session, const THxCampagne& campaign,
                                                             bool fromAnswers, const TCampaignDialogsPtr& dialogs);
    // ExecuteAction for the prepared action on `session`, then the wait for
    // its run in `wait`, which the caller took before it sent anything; a
    // refusal or a reply without execution id is shown.
    static void ExecuteAndWait(THxAction& action, THxSession* session, QWidget* owner, IActionWaitDialog& wait);

    // The windows the list opens answers in, handed in by whoever makes the
    // list; without them, opening answers says they are not available.
    void SetAnswersWindows(std::shared_ptr<ICampaignAnswersWindows> windows) { m_answersWindows = std::move(windows); }

private:
    void ShowAnswers(bool refused);
    // ExecuteAction for the prepared action, then the wait for its run.
    void ExecuteAndWait(THxAction& action, IActionWaitDialog& wait);

    std::unique_ptr<THxCampagneList> m_campaigns;
    std::shared_ptr<ICampaignAnswersWindows> m_answersWindows;
    QPointer<TWorkflowPanel> m_panel;
    bool m_focusHooked = false;
};

class THxHistoriqueGridView : public THxMainGridView, public TListDialogs {
public:
    THxHistoriqueGridView(QWidget* owner, TCampaignDialogsPtr dialogs);
    QString GridClassName() const override { return QStringLiteral("THxHistoriqueGridView"); }
    int GetColumnCount() const override { return 9; }
    TLanguageStrings GetColumnCaption(int id) const override;
    QString GetColumnValueType(int id) const override;
    int GetDefaultGroupColumn() const override { return 0; }
    int GetRecordImageIndex(int recordIndex) override;
    bool LoadData(QString& errorText) override;
    const THxActionExecItemList& ExecItems() const { return m_items; }
    // The run of the single selected row, or null.
    THxActionExecItem* GetSelectedExecItem() const;
    // By the row's state: the error, the preview of a prepared run, or the log.
    void DblClick() override;
    // Deletes the selected runs once none of them is pending or running.
    void DeleteItem() override;
    // The operations of the tab's own actions.
    virtual void ViewPreview();
    virtual void ViewError();
    virtual void ViewLog();
    // The execution ids of every selected row, in selection order.
    std::vector<qint64> SelectedRunIds() const;
    // The debug menu's deletion: every selected run whatever its state,
    // through the server's unchecked command, after the question.
    void ForceDeleteSelected();

private:
    THxActionExecItemList m_items;
};

class THxMessagesGridView : public THxMainGridView, public TListDialogs {
public:
    THxMessagesGridView(QWidget* owner, TCampaignDialogsPtr dialogs);
    QString GridClassName() const override { return QStringLiteral("THxMessagesGridView"); }
    int GetColumnCount() const override { return 5; }
    TLanguageStrings GetColumnCaption(int id) const override;
    QString GetColumnValueType(int id) const override;
    int GetDefaultGroupColumn() const override { return 1; }
    int GetRecordImageIndex(int recordIndex) override;
    bool LoadData(QString& errorText) override;
    const THxMessageWithModelList& Messages() const { return m_messages; }
    // The message of the single selected row, or null.
    THxMessageWithModel* GetSelectedMessage() const;
    // A new message for the model of the selected row; the edition and the
    // deletion of the selected message.
    void AddItem() override;
    void EditItem() override;
    void DeleteItem() override;
    // The names of the listed messages of the model, in list order.
    QStringList MessageNamesOfModel(std::int64_t modelId) const;

private:
    THxMessageWithModelList m_messages;
};

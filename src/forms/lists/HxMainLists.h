#pragma once
// The five lists of the main window's tabs: models, actions, campaigns, runs
// of actions and messages. Each is made with the widget it fills, gets its
// session through SetSession and loads on Refresh; the rows come from the
// server's list command run on the list's own session copy. A reply that
// cannot be read leaves the list empty with the list's error text.

#include "forms/grid/HxMainGridView.h"
#include "hxclient/actions/HxActionExecItem.h"
#include "hxclient/actions/HxActionList.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"

class THxModelsGridView : public THxMainGridView {
public:
    explicit THxModelsGridView(QWidget* owner);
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

class THxActionsGridView : public THxMainGridView {
public:
    explicit THxActionsGridView(QWidget* owner);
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
    // The operations of the tab's own actions.
    virtual void CopySelected() {}
    virtual void CreateRestitutionFromLaunch() {}
    virtual void ExecuteSelected() {}

private:
    THxActionList m_actions;
};

class THxCampaignsGridView : public THxMainGridView {
public:
    explicit THxCampaignsGridView(QWidget* owner);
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
    // The operations of the tab's own actions.
    virtual void OpenAnswers() {}
    virtual void OpenRefusedAnswers() {}
    virtual void FollowUpSelected() {}
    virtual void CloseSelected() {}
    virtual void ReopenSelected() {}

private:
    std::unique_ptr<THxCampagneList> m_campaigns;
};

class THxHistoriqueGridView : public THxMainGridView {
public:
    explicit THxHistoriqueGridView(QWidget* owner);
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
    // The operations of the tab's own actions.
    virtual void ViewPreview() {}
    virtual void ViewError() {}
    virtual void ViewLog() {}

private:
    THxActionExecItemList m_items;
};

class THxMessagesGridView : public THxMainGridView {
public:
    explicit THxMessagesGridView(QWidget* owner);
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

private:
    THxMessageWithModelList m_messages;
};

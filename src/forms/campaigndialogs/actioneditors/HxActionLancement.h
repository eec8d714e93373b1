#pragma once
// The editor of a campaign launch: to whom the questionnaire goes, under
// which file name, the statement-date source, the compartment tables, the
// model's messages, the publication over HTTP and the authentication of
// whoever opens the questionnaire.

#include "forms/campaigndialogs/actioneditors/DiffusionActionForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QRadioButton;
class THxActionLctCamp;
struct TCampaignDialogs;

class TfrmHxActionLancement : public THxCompartmentActionForm {
public:
    TfrmHxActionLancement(QWidget* owner, const TCampaignDialogs& dialogs);

    THxActionClass GetActionClass() const override;
    void GetNewActionCaption(QString& text) const override;
    int Prepare(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings) override;
    void btnOKClick() override;
    // Enables the publication boxes that the checked ones allow.
    void ApplyPublicationRules();
    void RefreshLanguage() override;

    QLineEdit* QstNameEdit() const { return edtFileName; }
    QCheckBox* HttpCheck() const { return cbUsePubRefresh; }
    QCheckBox* HttpDelivery() const { return cbUsePubDiffusion; }
    QCheckBox* HttpSubmission() const { return cbUsePubTransmit; }
    QCheckBox* SyncInert() const { return cbUseSyncDesc; }
    QCheckBox* MailOnFailure() const { return cbSwitchToMailIfHTTPFailed; }
    QCheckBox* SyncOnOpen() const { return cbSyncDescAfterLoad; }
    QCheckBox* SyncBeforeSend() const { return cbSyncDescBeforeSend; }
    QRadioButton* SyncSelf() const { return cxrbtnSyncDescSelf; }
    QRadioButton* SyncOther() const { return cxrbtnSyncDescOther; }
    QComboBox* SyncActions() const { return comboSyncAction; }
    QRadioButton* AuthentButton(int mode) const { return m_authent[mode]; }
    QLabel* AuthentLabel(int mode) const { return m_authentLabel[mode]; }
    // Shown, checked, for a mode the server sent that has no choice above.
    QRadioButton* KeptAuthentButton() const { return m_authentKept; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateTabs(const TCampaignDialogs& dialogs);
    void LayOutPublicationTab();

    THxActionLctCamp* m_launch = nullptr;

    QWidget* tsPublication;
    QWidget* tsAuthentMode;
    QCheckBox* cbUsePubRefresh;
    QLabel* lblPubRefresh;
    QCheckBox* cbUsePubDiffusion;
    QLabel* lblPubDiffusion;
    QCheckBox* cbUsePubTransmit;
    QLabel* lblPubTransmit;
    QCheckBox* cbUseSyncDesc;
    QLabel* lblSyncDesc;
    QCheckBox* cbSwitchToMailIfHTTPFailed;
    QCheckBox* cbSyncDescAfterLoad;
    QCheckBox* cbSyncDescBeforeSend;
    QRadioButton* cxrbtnSyncDescSelf;
    QRadioButton* cxrbtnSyncDescOther;
    QComboBox* comboSyncAction;
    QRadioButton* m_authent[4];
    // The captions, wrapped beside their buttons; a click on one checks its button.
    QLabel* m_authentLabel[4];
    QRadioButton* m_authentKept;
};

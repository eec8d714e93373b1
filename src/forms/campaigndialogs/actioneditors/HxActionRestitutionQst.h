#pragma once
// The editor of a questionnaire restitution: to whom the filled questionnaire
// goes, under which file name, the statement-date source, whether
// personalisation errors block, how it is mailed and stored, the compartment
// tables it reads and the model's messages.

#include "forms/campaigndialogs/actioneditors/DiffusionActionForm.h"

class QCheckBox;
class QMenu;
class THxActionRestitutionQst;
class THxClientMetadata;
struct TCampaignDialogs;

class TfrmHxActionRestitutionQst : public THxCompartmentActionForm {
public:
    TfrmHxActionRestitutionQst(QWidget* owner, const TCampaignDialogs& dialogs);

    THxActionClass GetActionClass() const override;
    void GetNewActionCaption(QString& text) const override;
    int Prepare(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings) override;

    void btnOKClick() override;
    void RefreshLanguage() override;

    QLineEdit* FileNameEdit() const { return edtFileName; }
    QCheckBox* SendMails() const { return m_mailing.SendMails; }
    QCheckBox* ZipMails() const { return m_mailing.ZipMails; }
    QCheckBox* WriteFiles() const { return m_mailing.WriteFiles; }
    QCheckBox* ZipFiles() const { return m_mailing.ZipFiles; }

private:
    THxActionRestitutionQst* m_restitution = nullptr;
    TMailingBoxes m_mailing;
};


#pragma once
// The editor of a questionnaire restitution: to whom the filled questionnaire
// goes, under which file name, the statement-date source, whether
// personalisation errors block, how it is mailed and stored, the compartment
// tables it reads and the model's messages.

#include "forms/campaigndialogs/actioneditors/TabbedActionForm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QTabWidget;
class THxActionRestitutionQst;
class THxMessageList;
class TActionDataTab;
class TActionMessagesTab;
class TCompartmentTreeScrollBox;
class TDateArreteSourcePanel;
class TDiffusionPanel;
struct TCampaignDialogs;

class TfrmHxActionRestitutionQst : public THxTabbedActionForm {
public:
    TfrmHxActionRestitutionQst(QWidget* owner, const TCampaignDialogs& dialogs);
    ~TfrmHxActionRestitutionQst() override;

    THxActionClass GetActionClass() const override;
    void GetNewActionCaption(QString& text) const override;
    int Prepare(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings) override;

    void btnOKClick() override;
    // Each compression box goes with its main box: disabled and unchecked without it.
    void ApplyCompressionRule();
    // The file name's placeholder menu, as a right click builds it.
    QMenu* BuildPlaceholderMenu();
    void RefreshLanguage() override;

    TDiffusionPanel* Diffusion() const { return m_diffusion; }
    TDateArreteSourcePanel* DateSource() const { return m_dateSource; }
    TCompartmentTreeScrollBox* Tree() const;
    TActionMessagesTab* Messages() const { return m_messages; }
    QLineEdit* FileNameEdit() const { return edtFileName; }
    QCheckBox* BlockingCheck() const { return cbPersoErrorAsErrors; }
    QCheckBox* SendMails() const { return cbDoSendMails; }
    QCheckBox* ZipMails() const { return cbDoZipFiles; }
    QCheckBox* WriteFiles() const { return cbDoWriteFiles; }
    QCheckBox* ZipFiles() const { return cbDoZipCopiedFiles; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void CreateTabs(const TCampaignDialogs& dialogs);
    void LayOutDiffusionTab();
    QStringList KernelColumns() const;

    THxActionRestitutionQst* m_restitution = nullptr;
    std::unique_ptr<THxMessageList> m_messagesAtLoad;

    QWidget* tsDiffusion;
    TActionDataTab* tsData;
    TActionMessagesTab* m_messages;
    TDiffusionPanel* m_diffusion;
    QLabel* lblFileName;
    QLineEdit* edtFileName;
    TDateArreteSourcePanel* m_dateSource;
    QCheckBox* cbPersoErrorAsErrors;
    QCheckBox* cbDoSendMails;
    QCheckBox* cbDoZipFiles;
    QCheckBox* cbDoWriteFiles;
    QCheckBox* cbDoZipCopiedFiles;
};

// The menu of the placeholders a tagged file name may hold: the system
// variables, the root compartment's axes, then the kernel columns not among
// them; a click types the name between "[[" and "]]" into `edit`.
// "You must check at least one option" naming the two boxes.
QString OneOptionNeededText(const QString& first, const QString& second);

QMenu* BuildTaggedNameMenu(QWidget* owner, QLineEdit* edit, const THxClientMetadata* metadata,
                           const QStringList& kernelColumns);

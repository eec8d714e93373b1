#pragma once
// The three editors that add a handful of controls on one panel below the
// header: the SQL action (its SQL text, which only the server reads), the
// campaign closing (the closing message and its attachments) and the
// follow-up (the attachments of the reminder).

#include "common/lang/LocalizedComponent.h"
#include "forms/campaigndialogs/actioneditors/HxActionForm.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class THxActionCloseCamp;
class THxActionExecSQL;
class THxActionRelance;
struct TCampaignDialogs;

// What the three share: the panel `pnl` under the header, OK and Cancel, the
// loading protocol and the captions of both buttons.
class THxPanelActionForm : public THxActionForm, public ILocalizedComponent {
public:
    ~THxPanelActionForm() override;

    // Prepare, then shows the editor modally.
    int LoadAction(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings) override;
    // LoadAction without the modal show.
    int Prepare(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings);
    // The name check, then the editor's own check and stores, then the time-out.
    void btnOKClick();
    void RefreshLanguage() override;

    QWidget* Panel() const { return pnl; }
    QPushButton* OkButton() const { return btnOK; }
    QPushButton* CancelButton() const { return btnCancel; }

protected:
    explicit THxPanelActionForm(QWidget* owner, QSize clientSize);
    // Fills the controls from the action; false when the action is not of the editor's class.
    virtual bool ShowAction(THxAction* action) = 0;
    virtual void ApplyReadOnly() = 0;
    // Checks (showing the refusal) and stores; false keeps the editor open.
    virtual bool CheckAndStore() = 0;
    virtual void RefreshOwnTexts() = 0;
    // Registered by the editor's own constructor, once its texts exist.
    void RegisterLanguage();
    // Panel at the left margin with the buttons one margin below, the form fitted around both.
    void FitToPanel();

    QWidget* pnl;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

class TfrmHxActionExecSQL : public THxPanelActionForm {
public:
    TfrmHxActionExecSQL(QWidget* owner, const TCampaignDialogs& dialogs);
    THxActionClass GetActionClass() const override;
    void GetNewActionCaption(QString& text) const override;
    QPlainTextEdit* Memo() const { return memo; }

protected:
    bool ShowAction(THxAction* action) override;
    void ApplyReadOnly() override;
    bool CheckAndStore() override;
    void RefreshOwnTexts() override;

private:
    THxActionExecSQL* m_sql = nullptr;
    QLabel* lblSQL;
    QPlainTextEdit* memo;
};

// The attachment boxes the closing and the follow-up share.
class THxAttachmentsActionForm : public THxPanelActionForm {
public:
    QCheckBox* AttachQst() const { return cbAttachQst; }
    QCheckBox* AttachPDF() const { return cbAttachPDF; }
    QCheckBox* AttachHisto() const { return cbAttachHisto; }
    void GetNewActionCaption(QString& text) const override { text.clear(); }

protected:
    THxAttachmentsActionForm(QWidget* owner, bool withMessage);
    void ApplyReadOnly() override;
    void RefreshOwnTexts() override;

    QCheckBox* cbDoSendMessage = nullptr;
    QCheckBox* cbAttachQst;
    QCheckBox* cbAttachPDF;
    QCheckBox* cbAttachHisto;
};

class TfrmHxActionCloseCamp : public THxAttachmentsActionForm {
public:
    TfrmHxActionCloseCamp(QWidget* owner, const TCampaignDialogs& dialogs);
    THxActionClass GetActionClass() const override;
    QCheckBox* DoSendMessage() const { return cbDoSendMessage; }
    // The attachments go with the message: enabled only while it is sent, unchecked otherwise.
    void cbDoSendMessageClick();

protected:
    bool ShowAction(THxAction* action) override;
    bool CheckAndStore() override;

private:
    THxActionCloseCamp* m_close = nullptr;
};

class TfrmHxActionRelance : public THxAttachmentsActionForm {
public:
    TfrmHxActionRelance(QWidget* owner, const TCampaignDialogs& dialogs);
    THxActionClass GetActionClass() const override;

protected:
    bool ShowAction(THxAction* action) override;
    bool CheckAndStore() override;

private:
    THxActionRelance* m_relance = nullptr;
};

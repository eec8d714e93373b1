#pragma once
// The run options of a prepared closing or follow-up (reminder) action,
// confirmed just before it is executed for a campaign: the message template
// that is mailed (which may be adjusted for this run only), its attachments
// and, for a follow-up, which entities are reminded. OK writes the choices
// into the action; the caller executes it.

#include "forms/campaigndialogs/CampaignDialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class THxAction;
class THxActionCloseCamp;
class THxActionRelance;
class THxMessage;

// What both forms share: the message combo (sorted by name, the first
// preselected) and the message view through the message editor.
class TfrmHxRunFormBase : public QDialog {
public:
    TfrmHxRunFormBase(QWidget* owner, TCampaignDialogsPtr dialogs);

    // The message of the selected item, or none.
    THxMessage* SelectedMessage() const;
    // The message editor on the selected message, offering the action's root
    // axes and kernel columns as variables; OK there adjusts the message for
    // this run (nothing is sent for it).
    void sbtnViewMessageClick();

    QWidget* pnl = nullptr;
    QLabel* lblMessage = nullptr;
    QComboBox* cbMessages = nullptr;
    QToolButton* sbtnViewMessage = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void FillMessages(THxAction& action);
    THxAction* m_baseAction = nullptr;
    TCampaignDialogsPtr m_dialogs;
};

class TfrmHxActionCloseCampExec : public TfrmHxRunFormBase {
public:
    TfrmHxActionCloseCampExec(QWidget* owner, TCampaignDialogsPtr dialogs);

    int Execute(THxActionCloseCamp* action);
    // Execute without showing the window.
    void Prepare(THxActionCloseCamp* action);
    void cbDoSendMessageClick();
    void btnOKClick();

    QCheckBox* cbDoSendMessage = nullptr;
    QCheckBox* cbAttachQst = nullptr;
    QCheckBox* cbAttachPDF = nullptr;
    QCheckBox* cbAttachHisto = nullptr;

private:
    THxActionCloseCamp* m_action = nullptr;
};

class TfrmHxActionRelanceExec : public TfrmHxRunFormBase {
public:
    TfrmHxActionRelanceExec(QWidget* owner, TCampaignDialogsPtr dialogs);

    // `fromAnswers`: the answers window already chose whom to remind.
    int Execute(THxActionRelance* action, bool fromAnswers);
    void Prepare(THxActionRelance* action, bool fromAnswers);
    void rbtnAutoClick();
    void btnOKClick();

    QCheckBox* cbAttachQst = nullptr;
    QCheckBox* cbAttachHisto = nullptr;
    QCheckBox* cbAttachPDF = nullptr;
    QFrame* bvl = nullptr;
    QRadioButton* rbtnAuto = nullptr;
    QCheckBox* cbNoAnswers = nullptr;
    QCheckBox* cbPending = nullptr;
    QCheckBox* cbInvalidated = nullptr;
    QRadioButton* rbtnManual = nullptr;

private:
    THxActionRelance* m_action = nullptr;
    bool m_fromAnswers = false;
};

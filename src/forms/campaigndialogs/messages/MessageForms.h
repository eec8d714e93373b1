#pragma once
// The two dialogs around the message panel: the message dialog (one message
// of a model, an action or a run, edited on a working copy) and the server's
// eight default messages, one per type, edited on a copy of the session.

#include "hxclient/objects/HxMessage.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class THxModel;
class THxSession;
class TMessagePanel;

class TfrmHxMessage : public QDialog {
public:
    explicit TfrmHxMessage(QWidget* owner);
    ~TfrmHxMessage() override;

    // `message` none: a new message of the first type of `typeMask`. With
    // `names` the name must not repeat one of them (the edited message's own
    // name aside, case ignored); else, with a model, the names of the model's
    // other messages. Without root axes the model's root compartment gives
    // them. On Accepted Working() holds the result.
    int Execute(const THxMessage* message, const THxModel* model, const QStringList* names, bool readOnly,
                unsigned typeMask, const QStringList* rootAxes, const QStringList* kernelColumns);
    // Everything Execute does before it shows the window.
    void Prepare(const THxMessage* message, const THxModel* model, const QStringList* names, bool readOnly,
                 unsigned typeMask, const QStringList* rootAxes, const QStringList* kernelColumns);
    const THxMessage& Working() const { return m_working; }

    // A type chosen by the user.
    void cbTypeChange();
    // Checks, saves into the working message and closes; a refusal keeps the
    // window open.
    void btnOKClick();

    QWidget* pnl;
    QLabel* lblType;
    QLabel* lblName;
    QComboBox* cbType;
    QLineEdit* editName;
    TMessagePanel* Panel;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    THxMessageType SelectedType() const;
    void RebuildMenus();

    THxMessage m_working;
    const THxMessage* m_message = nullptr;
    const THxModel* m_model = nullptr;
    const QStringList* m_names = nullptr;
    bool m_readOnly = false;
    QStringList m_rootAxes;
    bool m_hasRootAxes = false;
    const QStringList* m_kernelColumns = nullptr;
};

class TfrmHxDefaultMessages : public QDialog {
public:
    explicit TfrmHxDefaultMessages(QWidget* owner);
    ~TfrmHxDefaultMessages() override;

    // Loads the eight default messages on a copy of the session and shows
    // them; Rejected, after saying why, when they cannot be had.
    int Execute(THxSession* session);
    // Everything Execute does before it shows the window: false when the
    // window must not open.
    bool Prepare(THxSession* session);

    void cbTypeChange();
    // Sends all eight; a failure keeps the window and the edits.
    void btnOKClick();

    const THxMessageList* Messages() const { return m_messages.get(); }

    QWidget* pnl;
    QLabel* lblType;
    QComboBox* cbType;
    TMessagePanel* Panel;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    THxMessage* SelectedMessage() const;

    std::unique_ptr<THxSession> m_session;
    std::unique_ptr<THxMessageList> m_messages;
    THxMessage* m_shown = nullptr;
};

#pragma once
// The base of the action editors: what every editor shows above its own
// pages (the action's name, its description and its command time-out in
// minutes), the binding to a session and an action, the read-only decision
// for unprivileged users, the name check against the model's other actions
// and the caption.

#include "hxclient/actions/HxAction.h"
#include "hxclient/actions/HxSmallAction.h"

#include <QDialog>
#include <QSpinBox>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class THxSession;

// The time-out spin: only digits and backspace may be typed; keys that type
// nothing (arrows, tabulation, return) keep their usual meaning.
class THxDigitsSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class THxActionForm : public QDialog {
public:
    // `clientSize` is the editor's size at 96 pixels per inch; the header
    // controls are laid out against its (scaled) width and follow later
    // resizes through their anchors.
    explicit THxActionForm(QWidget* owner = nullptr, QSize clientSize = QSize(560, 400));
    ~THxActionForm() override;

    // The bounds of the time-out spin, in minutes.
    static constexpr int kMinTimeoutMinutes = 10;
    static constexpr int kMaxTimeoutMinutes = 360;

    // The class of the actions the editor edits.
    virtual THxActionClass GetActionClass() const = 0;
    // The caption for a new action.
    virtual void GetNewActionCaption(QString& text) const = 0;
    // Binds and prepares the editor; Accepted when it may be shown, Rejected
    // without an action. Editors call it first and go on only on Accepted.
    virtual int LoadAction(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings);

    // NameEdit 0, DescriptionEdit 1, TimeoutSpin 2, then the given controls
    // in order (a null entry keeps its number but is skipped).
    void SetTabOrders(std::initializer_list<QWidget*> controls);
    // For a user of privilege 0: OK becomes "Close" and cancels, Cancel goes.
    void SetupReadOnlyButtons(QPushButton* okButton, QPushButton* cancelButton);
    THxSession* GetSession() const { return Session; }
    // The name rules, then uniqueness among the siblings (case ignored), the
    // action's own name excepted.
    bool CheckActionName(const QString& name, QString& message) const;

    // What every editor does on OK: checks the typed name (showing the
    // refusal and keeping the input) and stores name, description and the
    // time-out in seconds into the action.
    bool CheckHeaderInput();
    void StoreHeaderFields();

    THxAction* GetAction() const { return Action; }
    bool GetIsNew() const { return IsNew; }
    bool GetReadOnly() const { return ReadOnly; }
    QLabel* GetNameLabel() const { return NameLabel; }
    QLineEdit* GetNameEdit() const { return NameEdit; }
    QLabel* GetDescriptionLabel() const { return DescriptionLabel; }
    QLineEdit* GetDescriptionEdit() const { return DescriptionEdit; }
    QSpinBox* GetTimeoutSpin() const { return TimeoutSpin; }
    QLabel* GetTimeoutLabel() const { return TimeoutLabel; }
    const THxSmallActionList& GetSiblings() const { return Siblings; }

protected:
    THxSession* Session = nullptr;
    THxAction* Action = nullptr;
    bool IsNew = false;
    bool ReadOnly = false;
    QLabel* NameLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* DescriptionLabel = nullptr;
    QLineEdit* DescriptionEdit = nullptr;
    QSpinBox* TimeoutSpin = nullptr;
    QLabel* TimeoutLabel = nullptr;
    THxSmallActionList Siblings;

private:
    void CreateHeaderControls();
    void LayoutHeaderControls();
};

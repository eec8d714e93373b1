#pragma once
// What the answers window and the refused-answers window have in common as
// windows: their own session copy, the campaign they show, the change they
// report to the campaigns list, their actions, the answerer's certificate
// and the polling request.

#include "common/lang/LocalizedComponent.h"
#include "forms/answers/QstViewerOwner.h"

#include <functional>
#include <memory>

class QAction;
class THxAnswer;
class THxCampagne;
class THxSession;

class TfrmHxAnswersWindowBase : public TfrmHxQstViewerOwner, public ILocalizedComponent {
public:
    TfrmHxAnswersWindowBase(QWidget* owner, TCampaignDialogsPtr dialogs);
    ~TfrmHxAnswersWindowBase() override;

    // True once something changed the campaign's answers.
    bool Changed() const { return m_changed; }
    // Load and refill.
    virtual bool Reload() = 0;
    virtual void UpdateActions() = 0;
    void ViewCertificate();
    // DoPolling and the wait; a run that ended by itself reloads and counts as a change.
    void RequestPolling();

protected:
    // The selected record when it is a real answer.
    virtual THxAnswer* SelectedRealAnswer() const = 0;
    // A new action of the window: `handler`, then the enabled states.
    QAction* MakeAction(std::function<void()> handler);
    // Registers with the language manager (it calls RefreshLanguage at once:
    // the derived window calls it when whole) or unregisters (first thing
    // when it goes).
    void FollowLanguage(bool follow);
    // Keeps the session and the campaign and clears the change; false without either.
    bool Start(std::unique_ptr<THxSession> session, THxCampagne* campaign);

    const TCampaignDialogsPtr m_dialogs;
    std::unique_ptr<THxSession> m_session;
    THxCampagne* m_campaign = nullptr;
    bool m_changed = false;
};

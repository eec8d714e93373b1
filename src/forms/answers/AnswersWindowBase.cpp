/*
 * Keeps the session, the campaign and the change flag for a derived answers window, and wraps its
 * actions so that enabled states are recomputed after each handler. Start must succeed before
 * polling can run; the campaign is borrowed and must outlive the window's use of it.
 */
#include "forms/answers/AnswersWindowBase.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "forms/answers/AnswerWindowSupport.h"
#include "hxclient/commands/HxSession.h"

#include <QAction>

TfrmHxAnswersWindowBase::TfrmHxAnswersWindowBase(QWidget* owner, TCampaignDialogsPtr dialogs)
    : TfrmHxQstViewerOwner(owner), m_dialogs(DialogsOrNone(std::move(dialogs)))
{
}

TfrmHxAnswersWindowBase::~TfrmHxAnswersWindowBase() = default;

void TfrmHxAnswersWindowBase::FollowLanguage(bool follow)
{
    if (const auto languages = Languages()) {
        if (follow)
            languages->RegisterComponent(this);
        else
            languages->UnregisterComponent(this);
    }
}

QAction* TfrmHxAnswersWindowBase::MakeAction(std::function<void()> handler)
{
    auto* action = new QAction(this);
    addAction(action);
    // The handler may reload the lists, so UpdateActions runs after it and reads the new
    // selection.
    GuardedConnect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
        handler();
        UpdateActions();
    });
    return action;
}

bool TfrmHxAnswersWindowBase::Start(std::unique_ptr<THxSession> session, THxCampagne* campaign)
{
    m_session = std::move(session);
    if (!m_session || !campaign)
        return false;
    m_campaign = campaign;
    m_changed = false;
    return true;
}

void TfrmHxAnswersWindowBase::ViewCertificate()
{
    const THxAnswer* answer = SelectedRealAnswer();
    if (answer && !answer->Rep_Certif.isEmpty())
        ShowAnswerCertificate(this, *answer);
}

void TfrmHxAnswersWindowBase::RequestPolling()
{
    if (!m_session || !RequestPollingAndWait(this, m_session.get(), *m_dialogs))
        return;
    // Marked before the reload, so the change is still reported to the campaigns list when reading
    // the answers again fails.
    m_changed = true;
    Reload();
}

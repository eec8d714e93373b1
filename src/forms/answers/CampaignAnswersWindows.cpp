/*
 * Runs the refused-answers or the answers window as a local object and returns whether answers
 * changed, whatever Execute returned.
 */
#include "forms/answers/CampaignAnswersWindows.h"

#include "forms/answers/ListReponseGrid.h"
#include "forms/answers/ListReponseRefusedGrid.h"
#include "hxclient/commands/HxSession.h"

TCampaignAnswersWindows::TCampaignAnswersWindows(TCampaignDialogsPtr dialogs) : m_dialogs(DialogsOrNone(std::move(dialogs)))
{
}

bool TCampaignAnswersWindows::Show(QWidget* owner, std::unique_ptr<THxSession> session, THxCampagne& campaign,
                                   bool refused)
{
    // The dialogs hang from the top-level window, not from the list inside it; without an owner
    // they have no parent.
    QWidget* parent = owner ? owner->window() : nullptr;
    if (refused) {
        TfrmHxListReponseRefusedGrid form(parent, m_dialogs);
        form.Execute(std::move(session), &campaign);
        return form.Changed();
    }
    TfrmHxListReponseGrid form(parent, m_dialogs);
    form.Execute(std::move(session), &campaign);
    return form.Changed();
}

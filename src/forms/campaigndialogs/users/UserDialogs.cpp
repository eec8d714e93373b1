/*
 * Puts two small adapters in the dialogs record; each builds its form on the stack for one modal
 * call and returns the form's result, so an opening starts from a new form and no form state
 * outlives the call.
 */
#include "forms/campaigndialogs/users/UserDialogs.h"

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/campaigndialogs/users/ListGroup.h"
#include "forms/campaigndialogs/users/ListUser.h"

namespace {

class TUserListDialog : public IUserListDialog {
public:
    int Execute(QWidget* owner, THxSession* session, THxPasswordPolicy* policy) override
    {
        TfrmHXListUser form(owner);
        return form.Execute(session, policy);
    }
};

class TGroupListDialog : public IGroupListDialog {
public:
    int Execute(QWidget* owner, THxSession* session) override
    {
        TfrmHXListGroup form(owner);
        return form.Execute(session);
    }
};

} // namespace

void InstallUserDialogs(TCampaignDialogs& dialogs)
{
    dialogs.UserList = std::make_shared<TUserListDialog>();
    dialogs.GroupList = std::make_shared<TGroupListDialog>();
}

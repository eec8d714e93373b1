/*
 * Shows the server's accounts in a grid and runs the add, edit, delete, unlock, rights and history
 * actions on them. Prepare clones the caller's session, hides the administrator's actions from
 * others and loads the list. The window owns both session and list, while the grid borrows the
 * list and takes record n for item n. A successful change ends in LoadUsers, which asks the server
 * again instead of patching rows. That frees the old THxUser objects, so a pointer from
 * SelectedUser is good only until the next load.
 */
#include "forms/campaigndialogs/users/ListUser.h"

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/campaigndialogs/NewObjectSave.h"
#include "forms/campaigndialogs/users/AdminSupport.h"
#include "forms/campaigndialogs/users/SessionHisto.h"
#include "forms/campaigndialogs/users/UserForms.h"
#include "forms/campaigndialogs/users/UserImages.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxEditCommands.h"
#include "hxclient/commands/HxInsertCommands.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QToolBar>

namespace {

const TLanguageStrings kTitle{u"Gérer les utilisateurs", u"User Management"};
const TLanguageStrings kRefresh{u"Rafraîchir", u"Refresh"};
const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kAdd{u"Ajouter", u"Add"};
const TLanguageStrings kEdit{u"Editer", u"Edit"};
const TLanguageStrings kDelete{u"Supprimer", u"Delete"};
const TLanguageStrings kRights{u"Droits", u"Rights"};
const TLanguageStrings kHistory{u"Historique des connexions", u"Connexions log"};
const TLanguageStrings kUnlock{u"Dévérrouiller l'utilisateur", u"Unlock user"};
const TLanguageStrings kNoDeleteActive{u"Impossible de supprimer l'utilisateur actif.", u"Cannot delete active user."};
const TLanguageStrings kDeleteQuestion{u"Etes vous sûr(e) de vouloir supprimer l'utilisateur %s ?",
                                       u"Are you sure you want to delete user %s ?"};
const TLanguageStrings kRightsOnlyPlain{u"La gestion des droits ne concerne que les utilisateurs sans privilèges.",
                                        u"Rights management only applies to users without privileges."};
const TLanguageStrings kInvalidReply{u"Réponse du serveur HX invalide.", u"Invalid response from HXServer."};
const TLanguageStrings kLocked{u"Vérrouillé", u"Locked"};
const TLanguageStrings kColumns[] = {
    {u"Login", u"Login"},
    {u"Privilège", u"Privilege"},
    {u"Identifiant", u"Identifier"},
    {u"Email", u"Email"},
    kLocked,
};
// These number both the entries of kColumns and the grid's columns, so the two lists must keep the
// same order: colLocked is 4, the fifth heading.
enum { colLogin, colPrivilege, colIdentifier, colEMail, colLocked };

// A locked account's mark in the check column.
const QString kChecked = QStringLiteral("\u2611");
const QString kUnchecked = QStringLiteral("\u2610");

} // namespace

// ---- THxUserListGrid

THxUserListGrid::THxUserListGrid(QWidget* owner) : THxGridView(owner)
{
    SetImages(&AdministrationImages());
}

void THxUserListGrid::CreateColumns()
{
    CreateCaptionedColumns(*this, kColumns);
}

void THxUserListGrid::RefreshCaptions()
{
    RefreshColumnCaptions(*this, kColumns, [this] { FillTexts(); });
}

// Writes the one column whose text follows the language, so a language change need not refill the
// grid. A null list ends the loop at once, and the two counts keep it within both rows and items.
void THxUserListGrid::FillTexts()
{
    for (int record = 0; m_list && record < View()->RecordCount() && record < m_list->Count(); ++record)
        View()->SetValue(record, colPrivilege, GetPrivilegeText(m_list->GetItem(record)->Privilege));
}

// Makes the rows anew, one per item in list order, which is what lets a record number index m_list
// elsewhere. The list is borrowed, so its owner must call Fill again when replacing it. Null
// leaves an empty grid.
void THxUserListGrid::Fill(const THxUserList* list)
{
    m_list = list;
    View()->BeginUpdate();
    View()->SetRecordCount(0);
    for (int i = 0; list && i < list->Count(); ++i) {
        const THxUser* user = list->GetItem(i);
        const int record = View()->AppendRecord();
        View()->SetValue(record, colLogin, user->Login);
        View()->SetValue(record, colIdentifier, user->Identifier);
        View()->SetValue(record, colEMail, user->EMail);
        View()->SetValue(record, colLocked, user->Locked ? kChecked : kUnchecked);
    }
    FillTexts();
    View()->EndUpdate();
}

// Picks the row's icon from the images set in the constructor: 11 for a locked account, 5 for
// others, -1 when no item stands behind the record.
int THxUserListGrid::GetRecordImageIndex(int recordIndex)
{
    if (!m_list || recordIndex < 0 || recordIndex >= m_list->Count())
        return -1;
    return m_list->GetItem(recordIndex)->Locked ? 11 : 5;
}

void THxUserListGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick();
}

// Null without a list, without a selection or when the record lies beyond the list. The result
// points into the borrowed list.
THxUser* THxUserListGrid::SelectedUser() const
{
    const int record = GetSelectedRecordIndex();
    return m_list && record >= 0 && record < m_list->Count() ? m_list->GetItem(record) : nullptr;
}

// Takes the first exact, case-sensitive match, then asks the view for its index, since selection
// works on view rows. A record without a row gives false and leaves the selection alone.
bool THxUserListGrid::SelectLogin(const QString& login)
{
    for (int record = 0; m_list && record < m_list->Count(); ++record) {
        if (m_list->GetItem(record)->Login != login)
            continue;
        const QModelIndex row = View()->IndexOfRecord(record);
        if (!row.isValid())
            return false;
        Grid()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    return false;
}

// ---- TfrmHXListUser

TfrmHXListUser::TfrmHXListUser(QWidget* owner) : THxListWindow(owner, 720, 400, TFirstFit::OnceShown)
{
    acRefresh = AddListAction([this] { LoadUsers(); });
    acRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    acClose = AddListAction([this] { done(1); });
    acAddUser = AddListAction([this] { AddUser(); });
    acEditUser = AddListAction([this] { EditUser(); });
    acDeleteUser = AddListAction([this] { DeleteUser(); });
    acUserRights = AddListAction([this] { UserRights(); });
    acViewSessionHisto = AddListAction([this] { ViewSessionHisto(); });
    acUnlockUser = AddListAction([this] { UnlockUser(); });
    m_bar->addActions({acAddUser, acEditUser, acDeleteUser});
    m_bar->addSeparator();
    m_bar->addActions({acUserRights, acUnlockUser, acViewSessionHisto});
    m_bar->addSeparator();
    m_bar->addAction(acRefresh);
    FinishToolBar(acClose);

    m_grid = MakeGrid<THxUserListGrid>();
    // Double click goes through the action, so it does nothing unless UpdateActions has enabled
    // rights for the selected user.
    m_grid->OnDblClick = [this] {
        if (acUserRights->isEnabled())
            acUserRights->trigger();
    };
    popMenu = new QMenu(this);
    popMenu->addActions({acAddUser, acEditUser, acDeleteUser});
    popMenu->addSeparator();
    popMenu->addActions({acUserRights, acUnlockUser});
    m_grid->SetPopupMenu(popMenu);
    GuardedConnect(m_grid->Grid()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { UpdateActions(); });

    // Comes last because RefreshLanguage touches the actions and the grid, which must exist by
    // then.
    RegisterLanguage();
}

TfrmHXListUser::~TfrmHXListUser() = default;

void TfrmHXListUser::RefreshLanguage()
{
    setWindowTitle(LangText(kTitle));
    acRefresh->setText(LangText(kRefresh));
    acClose->setText(LangText(kClose));
    acAddUser->setText(LangText(kAdd));
    acEditUser->setText(LangText(kEdit));
    acDeleteUser->setText(LangText(kDelete));
    acUserRights->setText(LangText(kRights));
    acViewSessionHisto->setText(LangText(kHistory));
    acUnlockUser->setText(LangText(kUnlock));
    m_grid->RefreshCaptions();
}

// Without a session or its User the answer is hxpNone, so the checks for hxpAdministrator fail by
// default. A check that passes also proves that m_session->User can be used.
int TfrmHXListUser::LoggedPrivilege() const
{
    return m_session && m_session->User ? m_session->User->Privilege : hxpNone;
}

QString TfrmHXListUser::LoggedLogin() const
{
    return m_session && m_session->User ? m_session->User->Login : QString();
}

// Drops any former session first, so a null argument leaves the window without one. The clone must
// precede LoadUsers, which sends on m_session. The policy is borrowed and must live as long as the
// user form may be opened.
bool TfrmHXListUser::Prepare(THxSession* session, THxPasswordPolicy* policy)
{
    m_session.reset();
    if (!session)
        return false;
    m_session = session->Clone();
    m_policy = policy;
    const bool administrator = LoggedPrivilege() == hxpAdministrator;
    for (QAction* action : {acAddUser, acDeleteUser, acEditUser, acViewSessionHisto})
        action->setVisible(administrator);
    const bool loaded = LoadUsers();
    UpdateActions();
    return loaded;
}

int TfrmHXListUser::Execute(THxSession* session, THxPasswordPolicy* policy)
{
    if (!Prepare(session, policy))
        return 2;
    return exec();
}

// Without a session nothing is touched. When LoadAdminList gives no list, the result is false and
// the grid stays empty.
bool TfrmHXListUser::LoadUsers()
{
    if (!m_session)
        return false;
    // The grid holds a plain pointer to the list, so it lets go before the list is freed.
    m_grid->Fill(nullptr);
    m_list.reset();
    THxCommandListUser command;
    m_list = LoadAdminList<THxUserList>(this, m_session.get(), command, [&] { return command.GetUsers(); });
    m_grid->Fill(m_list.get());
    UpdateActions();
    return m_list != nullptr;
}

// Rights need a selected user of privilege hxpNone, unlocking a selected locked one; neither looks
// at the logged privilege. A locked user with hxpNone enables both, a locked administrator only
// the unlocking.
void TfrmHXListUser::UpdateActions()
{
    const THxUser* user = m_grid->SelectedUser();
    const bool administrator = LoggedPrivilege() == hxpAdministrator;
    acEditUser->setEnabled(administrator && user);
    acDeleteUser->setEnabled(administrator && user);
    acAddUser->setEnabled(administrator);
    acViewSessionHisto->setEnabled(administrator);
    acUserRights->setEnabled(user && user->Privilege == hxpNone);
    acUnlockUser->setEnabled(user && user->Locked);
}

// Gives TNewObjectSave the steps for a new account. The lambdas refer to form and sent, so both
// are declared ahead of steps and outlive it. The privilege is tested again because this public
// method can be called without the action.
void TfrmHXListUser::AddUser()
{
    if (!acAddUser->isVisible() || LoggedPrivilege() != hxpAdministrator)
        return;
    TfrmHxUser form(this);
    // The command's copy of the user, kept while the command is.
    std::unique_ptr<THxUser> sent;
    TNewObjectSave::TSteps steps;
    steps.Name = [&] { return form.WorkingUser().Login; };
    steps.Listed = [this] {
        QSet<qint64> ids;
        for (int i = 0; m_list && i < m_list->Count(); ++i)
            ids.insert(m_list->GetItem(i)->Id);
        return ids;
    };
    // The list shows all the editor gives but the password, which is never read back.
    steps.Sent = [&]() -> std::function<bool(qint64)> {
        // A frozen copy, so the returned test compares with what the form held at this moment,
        // even if it is edited later. Ownership is shared because std::function needs a copyable
        // target, which a captured unique_ptr would prevent.
        std::shared_ptr<const THxUser> typed = form.WorkingUser().Clone();
        return [this, typed](qint64 id) {
            for (int i = 0; m_list && i < m_list->Count(); ++i) {
                const THxUser& listed = *m_list->GetItem(i);
                if (listed.Id == id)
                    return listed.Login == typed->Login && listed.Identifier == typed->Identifier &&
                           listed.EMail == typed->EMail && listed.Privilege == typed->Privilege &&
                           listed.MustChangePwd == typed->MustChangePwd;
            }
            return false;
        };
    };
    steps.Insert = [&](qint64&) {
        sent = form.WorkingUser().Clone();
        auto insert = std::make_unique<THxCommandInsertUser>();
        insert->User = sent.get();
        insert->Execute(m_session.get(), false);
        return insert;
    };
    steps.Edit = [&](qint64 id) {
        sent = form.WorkingUser().Clone();
        // The form was opened for a new user and its OK writes no Id, so the copy must be given
        // the one to edit.
        sent->Id = id;
        auto edit = std::make_unique<THxCommandEditUser>(id);
        edit->User = sent.get();
        edit->Execute(m_session.get(), false);
        return edit;
    };
    steps.Reload = [this] { LoadUsers(); };
    steps.Find = [this](const QString& login) -> qint64 {
        for (int i = 0; m_list && i < m_list->Count(); ++i)
            if (m_list->GetItem(i)->Login == login)
                return m_list->GetItem(i)->Id;
        return qint64(-1);
    };
    // The user of `id` selected; the form's login when the id is not known.
    steps.Show = [&](qint64 id) {
        // The reload comes first, as the loop and SelectLogin both look in the new list. When the
        // id is listed, its login there wins over the typed one.
        LoadUsers();
        QString login = form.WorkingUser().Login;
        for (int i = 0; m_list && i < m_list->Count(); ++i)
            if (m_list->GetItem(i)->Id == id)
                login = m_list->GetItem(i)->Login;
        m_grid->SelectLogin(login);
    };
    steps.ShowError = [this](const THxCommand& command) { command.ShowError(this); };
    // The first lambda opens through Execute, which prepares the fields for a new user (the null
    // argument); the second calls exec alone, so what was typed is not reset.
    TNewObjectSave(std::move(steps)).Run([&](const std::function<bool()>& save) {
        return EditUntilSaved([&] { return form.Execute(m_session->User.get(), nullptr, m_policy); },
                              [&] { return form.exec(); }, save);
    });
}

// Works on a clone, so the listed user stays as loaded when the form is cancelled or the command
// fails. The form also gets the logged user, to recognise someone editing their own account.
void TfrmHXListUser::EditUser()
{
    const THxUser* selected = m_grid->SelectedUser();
    if (!selected || !acEditUser->isVisible() || LoggedPrivilege() != hxpAdministrator)
        return;
    const std::unique_ptr<THxUser> user = selected->Clone();
    TfrmHxUser form(this);
    const auto save = [&] {
        user->Assign(form.WorkingUser());
        THxCommandEditUser command(user->Id);
        command.User = user.get();
        return SendAdminCommand(this, m_session.get(), command);
    };
    if (EditUntilSaved([&] { return form.Execute(m_session->User.get(), user.get(), m_policy); },
                       [&] { return form.exec(); }, save) != 1)
        return;
    LoadUsers();
}

// The logged user's own account is refused, by login, before the question is asked. The selected
// pointer is in use up to the command, so no reload may come earlier.
void TfrmHXListUser::DeleteUser()
{
    const THxUser* user = m_grid->SelectedUser();
    if (!user || !acDeleteUser->isVisible() || LoggedPrivilege() != hxpAdministrator)
        return;
    if (user->Login == LoggedLogin()) {
        ErrorBoxLang(kNoDeleteActive);
        return;
    }
    if (OkCancelBox(LangTextFmt(kDeleteQuestion, user->Login), MB_ICONWARNING) != IDOK)
        return;
    THxCommandDeleteUser command(user->Id);
    if (!SendAdminCommand(this, m_session.get(), command))
        return;
    LoadUsers();
}

void TfrmHXListUser::UnlockUser()
{
    const THxUser* user = m_grid->SelectedUser();
    if (!user || !user->Locked)
        return;
    THxCommandUnlockUser command(user->Id);
    if (!SendAdminCommand(this, m_session.get(), command))
        return;
    LoadUsers();
}

// Fetches the user's groups per model, lets the form edit a copy and sends that copy back.
// Privileged users are refused here too, since the method can be called without the action that
// UpdateActions disables.
void TfrmHXListUser::UserRights()
{
    const THxUser* user = m_grid->SelectedUser();
    if (!user)
        return;
    if (user->Privilege != hxpNone) {
        ErrorBoxLang(kRightsOnlyPlain);
        return;
    }
    const qint64 id = user->Id;
    const QString login = user->Login;
    THxCommandViewUserRights view(id);
    if (!SendAdminCommand(this, m_session.get(), view))
        return;
    // The rights form needs a mapping to show: a reply that does not decode
    // into one is the server's fault, said as such, and nothing more is sent.
    const std::unique_ptr<THxUserModelsGroupsMapping> mapping = view.GetMapping();
    if (!mapping) {
        ErrorBoxLang(kInvalidReply);
        return;
    }
    // Declared after mapping, whose address it keeps for the comparison on OK, so the form is
    // destroyed first.
    TfrmHxUserRights form(this);
    // The form compares with `mapping`: it stays what the server holds.
    const auto save = [&] {
        THxCommandEditUserRights edit(id);
        edit.Mapping = &form.WorkingMapping();
        return SendAdminCommand(this, m_session.get(), edit);
    };
    // The form also ends with 2 when OK finds the rights unchanged, and the list is then not
    // reloaded.
    if (EditUntilSaved([&] { return form.Execute(*mapping, login); }, [&] { return form.exec(); }, save) != 1)
        return;
    LoadUsers();
}

void TfrmHXListUser::ViewSessionHisto()
{
    if (!acViewSessionHisto->isVisible() || LoggedPrivilege() != hxpAdministrator)
        return;
    TfrmHxListSessionHisto history(this);
    history.Execute(m_session.get());
}

#pragma once
// The accounts of the server: the list on a session copy of its own, with
// add, edit, delete and the session history for an administrator, and the
// rights and unlocking of a user.

#include "forms/grid/HxGridView.h"
#include "forms/grid/HxListWindow.h"
#include "hxclient/objects/HxUserList.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class THxPasswordPolicy;
class THxSession;

class THxUserListGrid : public THxGridView {
public:
    explicit THxUserListGrid(QWidget* owner);
    QString GridClassName() const override { return QStringLiteral("THxUserListGrid"); }
    int GetRecordImageIndex(int recordIndex) override;
    void DblClick() override;

    void CreateColumns();
    void RefreshCaptions();
    void Fill(const THxUserList* list);
    THxUser* SelectedUser() const;
    // Selects the row of `login`; false when none shows it.
    bool SelectLogin(const QString& login);

    std::function<void()> OnDblClick;

private:
    void FillTexts();
    const THxUserList* m_list = nullptr;
};

class TfrmHXListUser : public THxListWindow {
public:
    explicit TfrmHXListUser(QWidget* owner);
    ~TfrmHXListUser() override;

    // Cancel (2) without a session or when the first load fails; else the modal result.
    int Execute(THxSession* session, THxPasswordPolicy* policy);
    bool Prepare(THxSession* session, THxPasswordPolicy* policy);
    bool LoadUsers();
    void AddUser();
    void EditUser();
    void DeleteUser();
    void UnlockUser();
    void UserRights();
    void ViewSessionHisto();
    void UpdateActions() override;

    void RefreshLanguage() override;

    THxUserListGrid* Grid() const { return m_grid; }
    const THxUserList* List() const { return m_list.get(); }
    QAction* acRefresh;
    QAction* acClose;
    QAction* acAddUser;
    QAction* acEditUser;
    QAction* acDeleteUser;
    QAction* acUserRights;
    QAction* acViewSessionHisto;
    QAction* acUnlockUser;

private:
    int LoggedPrivilege() const;
    QString LoggedLogin() const;

    QMenu* popMenu;
    THxUserListGrid* m_grid;
    std::unique_ptr<THxUserList> m_list;
    std::unique_ptr<THxSession> m_session;
    THxPasswordPolicy* m_policy = nullptr;
};

#pragma once
// One user account edited (login, password under the server's policy,
// identifier, privilege, e-mail, forced change), and the groups a user
// without privilege belongs to, model by model.

#include "common/lang/LocalizedComponent.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxUser.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class THxPasswordPolicy;

class TfrmHxUser : public QDialog, public ILocalizedComponent {
public:
    explicit TfrmHxUser(QWidget* owner);
    ~TfrmHxUser() override;

    // `edited` none: a new user. On OK (1) the working user holds the result.
    int Execute(const THxUser* logged, const THxUser* edited, const THxPasswordPolicy* policy);
    // Execute without the modal show.
    void Prepare(const THxUser* logged, const THxUser* edited, const THxPasswordPolicy* policy);
    // The checks of OK; closes with OK (1) when they pass.
    void OkClick();

    void RefreshLanguage() override;

    THxUser& WorkingUser() { return m_user; }
    QLineEdit* cxtxtLogin;
    QLineEdit* cxtxtPassword;
    QLineEdit* cxtxtIdentifier;
    QLineEdit* cxtxtEMail;
    QComboBox* cbPrivilege;
    QCheckBox* cbMustChangePwd;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    QLabel* lblLogin;
    QLabel* lblPassword;
    QLabel* lblIdentifier;
    QLabel* lblPrivilege;
    QLabel* lblEMail;
    THxUser m_user;
    bool m_editing = false;
    const THxPasswordPolicy* m_policy = nullptr;
};

// The groups of one user per model: a row per model (name, project), a
// check column per group.
class THxUserRightsGridView {
public:
    explicit THxUserRightsGridView(QTableWidget* table) : m_table(table) {}
    void CreateColumns(const THxUserModelsGroupsMapping& mapping);
    void FillRights(const THxUserModelsGroupsMapping& mapping);
    // Writes every check into `mapping`.
    void StoreRights(THxUserModelsGroupsMapping& mapping) const;
    QTableWidget* Table() const { return m_table; }

private:
    QTableWidget* m_table;
};

class TfrmHxUserRights : public QDialog, public ILocalizedComponent {
public:
    explicit TfrmHxUserRights(QWidget* owner);
    ~TfrmHxUserRights() override;

    // OK (1) only when a check changed, the working mapping then holding the result.
    int Execute(const THxUserModelsGroupsMapping& mapping, const QString& login);
    void Prepare(const THxUserModelsGroupsMapping& mapping, const QString& login);
    void OkClick();

    void RefreshLanguage() override;

    THxUserModelsGroupsMapping& WorkingMapping() { return m_working; }
    THxUserRightsGridView& Grid() { return m_grid; }
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    THxUserModelsGroupsMapping m_working;
    const THxUserModelsGroupsMapping* m_original = nullptr;
    QString m_login;
    THxUserRightsGridView m_grid;
};

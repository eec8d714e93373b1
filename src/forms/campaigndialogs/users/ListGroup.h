#pragma once
// The groups of users: every group edited at once in memory (add, rename,
// delete, rights, the per-model item filters) and the changes sent in one
// command on commit.

#include "common/lang/LocalizedComponent.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxModel.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class THxSession;

// The labelled rights in their coloured categories, each with a check that
// sets the shown group's bit at once.
class THxGroupRightsGrid {
public:
    explicit THxGroupRightsGrid(QWidget* parent);
    QTreeWidget* Tree() const { return m_tree; }
    // None: empty and disabled.
    void SetGroup(THxGroup* group);
    THxGroup* Group() const { return m_group; }
    // The right rows in the order shown: category row texts, then each right's label.
    QStringList ShownCategories() const;
    // The row of right `number`, or null.
    QTreeWidgetItem* RightItem(int number) const;
    void RefreshLanguage();

private:
    void RightChanged(QTreeWidgetItem* item);

    QTreeWidget* m_tree;
    THxGroup* m_group = nullptr;
    bool m_filling = false;
};

class TfrmHXListGroup : public QDialog, public ILocalizedComponent {
public:
    explicit TfrmHXListGroup(QWidget* owner);
    ~TfrmHXListGroup() override;

    int Execute(THxSession* session);
    bool Prepare(THxSession* session);
    bool LoadGroups();
    // Add and Rename ask for the name unless it is given.
    void AddGroup(const QString* name = nullptr);
    void RenameGroup(const QString* name = nullptr);
    void DeleteGroup();
    void EditFilter();
    void Commit();
    void Cancel();
    void UpdateActions();

    // The groups to delete and to add or update, as the commit would send
    // them; false (after the internal error, the dialog closed) when an
    // existing group has no untouched copy.
    bool ComputeChanges(std::vector<THxGroup*>& toDelete, std::vector<THxGroup*>& toAddOrUpdate, bool quiet = false);

    void RefreshLanguage() override;

    QListWidget* GroupList() const { return lbGroups; }
    THxGroupRightsGrid& RightsGrid() { return *m_rights; }
    THxGroupList* Groups() const { return m_groups.get(); }
    THxGroup* SelectedGroup() const;
    void SelectRow(int row);
    QAction* acAddGroup;
    QAction* acDeleteGroup;
    QAction* acCommit;
    QAction* acCancel;
    QAction* acEditFilter;
    QAction* acRenameGroup;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool MayClose();
    // The groups as the server holds them now show these changes done.
    bool ServerHolds(const THxGroupList& deleted, const THxGroupList& changed);
    bool AskName(const QString& caption, QString& name);
    void ShowSelected();

    QListWidget* lbGroups;
    std::unique_ptr<THxGroupRightsGrid> m_rights;
    std::unique_ptr<THxSession> m_session;
    std::unique_ptr<THxGroupList> m_groups;
    std::unique_ptr<THxGroupList> m_original;
    THxModelList m_models;
    THxClientMetadata m_metadata;
    bool m_askBeforeClosing = false;
};

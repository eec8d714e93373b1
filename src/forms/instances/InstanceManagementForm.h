#pragma once
// Lists the user's server-instance profiles and adds, edits and deletes them.
// The profile the main window is connected with can be neither edited nor
// deleted.

#include "hxclient/profiles/HxInstanceList.h"

#include <QDialog>

#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QTreeWidgetItem;
class TPatchedListView;

class TfrmHxInstanceManagement : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHxInstanceManagement(QWidget* owner = nullptr);
    ~TfrmHxInstanceManagement() override;

    // Prepare, then shows the form modally.
    void Execute(const QString& currentInstanceName);
    // Keeps the name in use (empty when not connected), loads the profiles and
    // fills the list.
    void Prepare(const QString& currentInstanceName);

    TPatchedListView* ListView() const { return m_listView; }
    QAction* AddAction() const { return acAddInst; }
    QAction* EditAction() const { return acEditInst; }
    QAction* DeleteAction() const { return acDeleteInst; }
    QAction* CloseAction() const { return acClose; }
    QToolBar* Bar() const { return dxBarMain; }
    const THxInstanceList& Instances() const { return *m_list; }

private:
    void FormCreate();
    void Fill();
    void FillRow(QTreeWidgetItem* row, const THxInstance& instance);
    QTreeWidgetItem* SelectedRow() const;
    THxInstance* SelectedInstance() const;
    bool RefuseInstanceInUse(const THxInstance& instance);
    void acAddInstExecute();
    void acEditInstExecute();
    void acDeleteInstExecute();
    void aclUpdate();

    TPatchedListView* m_listView;
    QToolBar* dxBarMain;
    QMenu* popMenu;
    QAction* acAddInst;
    QAction* acEditInst;
    QAction* acDeleteInst;
    QAction* acClose;

    std::unique_ptr<THxInstanceList> m_list = std::make_unique<THxInstanceList>();
    QString m_currentInstanceName;
};

// The aliases-management action: `currentInstanceName` is the instance in use,
// empty when not connected.
void ManageInstances(QWidget* owner, const QString& currentInstanceName);

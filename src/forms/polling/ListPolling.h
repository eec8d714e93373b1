#pragma once
// The polling history: past runs of the server over the answer mailbox, the
// log of one, and the deletion of one or of them all. The window lists on a
// session copy of its own.

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/grid/HxGridView.h"
#include "forms/grid/HxListWindow.h"
#include "hxclient/objects/HxPolling.h"

#include <QImage>
#include <QList>

#include <memory>

class QAction;
class QMenu;
class THxSession;

// The pictures of a run's state: 4 error, 5 stopped, 6 warnings, 7 OK.
const QList<QImage>& PollingStateImages();
// The image of a state; -1 for a run in progress.
int PollingStateImage(int state);

class THxPollingGrid : public THxGridView {
public:
    explicit THxPollingGrid(QWidget* owner);
    QString GridClassName() const override { return QStringLiteral("THxPollingGrid"); }
    int GetRecordImageIndex(int recordIndex) override;
    void DblClick() override;

    void CreateColumns();
    void RefreshCaptions();
    // One row per run, in list order; none without a list.
    void Fill(const THxPollingList* list);
    // The run of the selected row, or null.
    THxPolling* SelectedRun() const;

    std::function<void()> OnDblClick;

private:
    const THxPollingList* m_list = nullptr;
};

class TfrmHxListPolling : public THxListWindow {
public:
    TfrmHxListPolling(QWidget* owner, TCampaignDialogsPtr dialogs);
    ~TfrmHxListPolling() override;

    // Cancel (2) at once without a session or when the first load fails;
    // else the modal result.
    int Execute(THxSession* session);
    // Execute without the modal show: false when the window would not open.
    bool Prepare(THxSession* session);
    // The load of the count typed in the combo (refresh, F5, a new count).
    void LoadList();
    void ViewLog();
    void DeletePolling();
    void PurgePolling();
    void UpdateActions() override;

    void RefreshLanguage() override;

    THxPollingGrid* Grid() const { return m_grid; }
    const THxPollingList* List() const { return m_list.get(); }
    QAction* acRefresh;
    QAction* acClose;
    QAction* acViewLog;
    QAction* acDeletePolling;
    QAction* acPurgePolling;
    QAction* acExpandAll;
    QAction* acCollapseAll;

private:
    int Privilege() const;
    void Deleted(qint64 id);

    QMenu* m_popup;
    THxPollingGrid* m_grid;
    std::unique_ptr<THxPollingList> m_list;
    TCampaignDialogsPtr m_dialogs;
    std::unique_ptr<THxSession> m_session;
};

#pragma once
// The history of the sessions opened on the server: who, when, from where,
// with which client. The window lists on a session copy of its own, asks for
// more lines and empties the whole history.

#include "forms/grid/HxGridView.h"
#include "forms/grid/HxListWindow.h"
#include "hxclient/objects/HxPolling.h"

#include <memory>

class QAction;
class QMenu;
class THxSession;

class THxSessionHistoGrid : public THxGridView {
public:
    explicit THxSessionHistoGrid(QWidget* owner);
    QString GridClassName() const override { return QStringLiteral("THxSessionHistoGrid"); }
    int GetRecordImageIndex(int recordIndex) override;

    void CreateColumns();
    void RefreshCaptions();
    // One row per entry, in list order; none without a list.
    void Fill(const THxSessionHistoList* list);

private:
    void FillTexts();
    const THxSessionHistoList* m_list = nullptr;
};

class TfrmHxListSessionHisto : public THxListWindow {
public:
    explicit TfrmHxListSessionHisto(QWidget* owner);
    ~TfrmHxListSessionHisto() override;

    // Cancel (2) at once without a session or when the first load fails;
    // else the modal result.
    int Execute(THxSession* session);
    // Execute without the modal show: false when the window would not open.
    bool Prepare(THxSession* session);
    // The load of the count typed in the combo; true only with a decoded list.
    bool LoadHistory();
    void PurgeHisto();

    void RefreshLanguage() override;

    THxSessionHistoGrid* Grid() const { return m_grid; }
    const THxSessionHistoList* List() const { return m_list.get(); }
    QAction* acRefresh;
    QAction* acClose;
    QAction* acPurgeHisto;
    QAction* acExpandAll;
    QAction* acCollapseAll;

private:
    void ShowCount();

    QMenu* m_popup;
    THxSessionHistoGrid* m_grid;
    std::unique_ptr<THxSessionHistoList> m_list;
    std::unique_ptr<THxSession> m_session;
};

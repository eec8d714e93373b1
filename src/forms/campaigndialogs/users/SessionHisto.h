#pragma once
// The history of the sessions opened on the server: who, when, from where,
// with which client. The window lists on a session copy of its own, asks for
// more lines and empties the whole history.

#include "common/lang/LocalizedComponent.h"
#include "forms/grid/HxGridView.h"
#include "hxclient/objects/HxPolling.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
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

class TfrmHxListSessionHisto : public QDialog, public ILocalizedComponent {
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

    THxSessionHistoGrid* Grid() const { return m_grid.get(); }
    const THxSessionHistoList* List() const { return m_list.get(); }
    QComboBox* CountCombo() const { return dxcbCount; }
    QAction* acRefresh;
    QAction* acClose;
    QAction* acPurgeHisto;
    QAction* acExpandAll;
    QAction* acCollapseAll;

protected:
    // Escape: Cancel (2).
    void reject() override { done(2); }
    // The first show fits the columns and the window to its contents.
    void showEvent(QShowEvent* event) override;

private:
    void ShowCount();

    QWidget* m_barRow = nullptr;
    bool m_fitted = false;

    QComboBox* dxcbCount;
    QMenu* m_popup;
    std::unique_ptr<THxSessionHistoGrid> m_grid;
    std::unique_ptr<THxSessionHistoList> m_list;
    std::unique_ptr<THxSession> m_session;
};

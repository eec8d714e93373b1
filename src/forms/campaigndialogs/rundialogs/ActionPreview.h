#pragma once
// The preview of a run that stopped before sending (state 4): the items it
// produced, one per entity, each of which the user may open, then Send
// (commit) or Abort (rollback). Opened files are written to private
// temporary files, which go when the preview closes.

#include "forms/answers/QstViewerOwner.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/grid/HxGridView.h"

#include <QStringList>

#include <memory>

class QAction;
class QBuffer;
class QToolBar;
class THxAction;
class THxActionPreviewData;
class THxActionPreviewDataItem;
class THxSession;

class THxActionPreviewGrid : public THxGridView {
public:
    THxActionPreviewGrid(QWidget* owner, std::function<void()> view);

    QString GridClassName() const override { return QStringLiteral("THxActionPreviewGrid"); }
    int GetRecordImageIndex(int) override { return ImageIndex; }
    void DblClick() override;

    // The columns from the first item, then one row per item.
    void LoadRows(const THxActionPreviewData* items);
    // The item of the one selected row, or none.
    const THxActionPreviewDataItem* GetSelectedItem() const;
    // -1 when no item has a forwarding address.
    int ForwardingColumn() const { return m_forwardingColumn; }

    int ImageIndex = -1;

private:
    const THxActionPreviewData* m_items = nullptr;
    std::function<void()> m_view;
    int m_forwardingColumn = -1;
};

class TfrmHxActionPreview : public TfrmHxQstViewerOwner {
public:
    TfrmHxActionPreview(QWidget* owner, TCampaignDialogsPtr dialogs);
    ~TfrmHxActionPreview() override;

    // Accepted after a commit or a rollback the server took; Rejected
    // otherwise, and at once when the run produced no item.
    int Execute(THxAction* action, THxSession* session, bool readOnly, bool rollBackOnClose);
    // What Execute does before it shows the form; false when there is no item.
    bool Prepare(THxAction* action, THxSession* session, bool readOnly, bool rollBackOnClose);

    void acViewExecute();
    void acCommitExecute();
    // `ask`: from the Abort button (the close question asked already otherwise).
    void acRollbackExecute(bool ask = true);

    THxActionPreviewGrid& PreviewGrid() const { return *m_grid; }
    QAction* CommitAction() const { return acCommit; }
    QAction* CloseAction() const { return acClose; }
    QAction* RollbackAction() const { return acRollback; }
    QAction* ViewAction() const { return acView; }
    // The temporary files written so far (removed when the form goes).
    const QStringList& TempFiles() const { return m_tempFiles; }
    bool Done() const { return m_done; }

    // The extension a preview file may be opened with: the item's, cut to
    // letters and digits; empty when it is none a document may have.
    static QString SafeExtension(const QString& attachName);

protected:
    bool CloseQuery() override;

private:
    void OpenWithShell(const THxActionPreviewDataItem& item, QBuffer& document);
    void UpdateActions();
    void RemoveTempFiles();

    TCampaignDialogsPtr m_dialogs;
    THxAction* m_action = nullptr;
    std::unique_ptr<THxSession> m_session;
    bool m_readOnly = false;
    bool m_rollBackOnClose = false;
    bool m_done = false;
    QStringList m_tempFiles;
    QToolBar* m_bar;
    QAction* acCommit;
    QAction* acClose;
    QAction* acRollback;
    QAction* acView;
    THxActionPreviewGrid* m_grid;
    QWidget* m_gridPanel;
};

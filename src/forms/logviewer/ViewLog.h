#pragma once
// The window that shows a server log (of an action run, a polling run or a
// past run of the history) as rows coloured by level.

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/logviewer/LogGridView.h"

#include <QDialog>

class QPushButton;

class TfrmHxViewLog : public QDialog {
public:
    explicit TfrmHxViewLog(QWidget* owner = nullptr);

    // Parses `logText` into the rows and shows them modally under `caption`.
    // `warningsOnly` keeps the WARN and DIAG entries, and shows only an
    // information box when there are none. A log that does not read shows
    // an empty window.
    static void ShowLog(QWidget* owner, const QString& logText, const QString& caption, bool warningsOnly);

    THxLogGridView& LogGrid() const { return *m_grid; }
    QPushButton* CloseButton() const { return btnClose; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* pnl;
    THxLogGridView* m_grid;
    QPushButton* btnClose;
};

// Puts the log viewer in the dialogs record.
void InstallLogViewer(TCampaignDialogs& dialogs);

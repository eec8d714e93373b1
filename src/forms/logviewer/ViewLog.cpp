/*
 * Builds a dialog around a log grid and a Close button and offers it to the program through the
 * LogViewer entry of the dialogs record. One static call makes the window on the stack, parses the
 * text into the grid's entries, loads the rows, filters them if asked and then runs the dialog
 * until it closes.
 */
#include "forms/logviewer/ViewLog.h"

#include "common/gui/DialogLayout.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <QPushButton>
#include <QShowEvent>

namespace {

const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kNoWarning{u"L'action s'est exécutée sans avertissement ni diagnostic.",
                                  u"The action was executed without warning or diagnostic."};

// Holds no state, so the one shared instance serves any number of calls.
class TLogViewerDialog : public ILogViewerDialog {
public:
    void ShowLog(QWidget* owner, const QString& logText, const QString& caption, bool warningsOnly) override
    {
        TfrmHxViewLog::ShowLog(owner, logText, caption, warningsOnly);
    }
};

} // namespace

TfrmHxViewLog::TfrmHxViewLog(QWidget* owner) : QDialog(owner)
{
    resize(ScaleToScreenPPI(686), ScaleToScreenPPI(488));
    pnl = new QWidget(this);
    pnl->setMinimumSize(ScaleToScreenPPI(560), ScaleToScreenPPI(400));
    pnl->resize(ScaleToScreenPPI(678), ScaleToScreenPPI(440));
    m_grid = new THxLogGridView(pnl);
    btnClose = new QPushButton(this);
    LayoutDialogButtons(this, pnl, btnClose, 1);
    btnClose->setText(LangText(kClose));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmHxViewLog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The widths depend on the size of the grid, which the constructor does not yet know.
    m_grid->FitColumns();
}

void TfrmHxViewLog::ShowLog(QWidget* owner, const QString& logText, const QString& caption, bool warningsOnly)
{
    TfrmHxViewLog form(owner);
    {
        const TBusyCursorScope busy;
        form.setWindowTitle(caption);
        THxLogEntryList& entries = form.m_grid->Entries();
        try {
            entries.Parse(logText);
        } catch (const EHxLogDateError&) {
            // One unreadable date also drops the entries parsed before it; other exceptions go to
            // the caller.
            entries.Clear();
        }
        form.m_grid->LoadEntries();
        if (warningsOnly) {
            if (!entries.HasWarnings()) {
                InfoBoxLang(kNoWarning);
                return;
            }
            form.m_grid->FilterLevels({QStringLiteral("DIAG"), QStringLiteral("WARN")});
        }
    }
    // Outside the inner block, so the busy cursor is gone while the user reads.
    form.exec();
}

void InstallLogViewer(TCampaignDialogs& dialogs)
{
    dialogs.LogViewer = std::make_shared<TLogViewerDialog>();
}

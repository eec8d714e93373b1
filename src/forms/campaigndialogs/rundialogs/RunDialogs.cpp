/*
 * Fills the run entries of a dialogs record with thin adapters, so that callers reach the forms
 * through interfaces. An adapter makes its form for a single call and returns the form's result;
 * the wait adapter hands over to a static function instead. Three of the four keep a plain
 * reference to the record, so the record must stay at the same address while they are in use.
 */
#include "forms/campaigndialogs/rundialogs/RunDialogs.h"

#include "forms/campaigndialogs/rundialogs/ActionPreview.h"
#include "forms/campaigndialogs/rundialogs/SelectDateArrete.h"
#include "forms/campaigndialogs/rundialogs/SelectKernelValues.h"
#include "forms/campaigndialogs/rundialogs/WaitActionFinished.h"
#include "hxclient/commands/HxAcsResult.h"

#include <QApplication>

namespace {

// The record as its own entries see it: not owned, since it owns them.
TCampaignDialogsPtr Unowned(const TCampaignDialogs& dialogs)
{
    // An alias of an empty shared_ptr is non-null yet counts no owner, so dropping it leaves the
    // record alone. An owning pointer kept by an entry would close a cycle, and neither side would
    // be freed.
    return TCampaignDialogsPtr(std::shared_ptr<void>(), &dialogs);
}

class TKernelValuesDialog : public ISelectKernelValuesDialog {
public:
    explicit TKernelValuesDialog(const TCampaignDialogs& dialogs) : m_dialogs(dialogs) {}
    int Execute(QWidget* owner, THxActionWithKernel* action) override
    {
        TfrmHxSelectKernelValues dialog(owner, Unowned(m_dialogs));
        return dialog.Execute(action);
    }

private:
    const TCampaignDialogs& m_dialogs;
};

class TDateArreteDialog : public ISelectDateArreteDialog {
public:
    int Execute(QWidget* owner, THxActionIntCamp* action) override
    {
        TfrmHxSelectDateArreteForIntegration dialog(owner);
        return dialog.Execute(action);
    }
};

class TActionWaitDialog : public IActionWaitDialog {
public:
    TActionWaitDialog(const TCampaignDialogs& dialogs, TRunPause pause) : m_dialogs(dialogs), m_pause(std::move(pause)) {}
    bool WaitForAction(QWidget* owner, THxSession* session, TAcsResult& result, bool waitForPreview,
                       qint64 execId) override
    {
        return TfrmHxWaitActionFinished::WaitForAction(owner, session, execId, waitForPreview, result, m_dialogs,
                                                       m_pause);
    }

private:
    const TCampaignDialogs& m_dialogs;
    const TRunPause m_pause;
};

class TActionPreviewDialog : public IActionPreviewDialog {
public:
    explicit TActionPreviewDialog(const TCampaignDialogs& dialogs) : m_dialogs(dialogs) {}
    int Execute(THxAction* action, THxSession* session, bool diagnostic, bool justRun) override
    {
        // Owned by the main window, as the lists that open it are its children.
        QWidget* owner = QApplication::activeWindow();
        // Without an active window the preview simply has no parent.
        TfrmHxActionPreview preview(owner ? owner->window() : nullptr, Unowned(m_dialogs));
        // The flags change names on the way: diagnostic arrives as the form's readOnly, justRun as
        // its rollBackOnClose.
        return preview.Execute(action, session, diagnostic, justRun);
    }

private:
    const TCampaignDialogs& m_dialogs;
};

} // namespace

void InstallRunDialogs(TCampaignDialogs& dialogs, TRunPause pause)
{
    dialogs.KernelValues = std::make_shared<TKernelValuesDialog>(dialogs);
    dialogs.StatementDate = std::make_shared<TDateArreteDialog>();
    dialogs.ActionWait = std::make_shared<TActionWaitDialog>(dialogs, std::move(pause));
    dialogs.ActionPreview = std::make_shared<TActionPreviewDialog>(dialogs);
}

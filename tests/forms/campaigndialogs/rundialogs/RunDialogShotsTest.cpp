// Pictures of the run dialogs and the log window in both languages, for a
// look by eye: with HX_RUN_DIALOG_SHOTS naming a folder, each window is
// shown with demo data and saved there. Without it the windows are still
// built and shown, and no text of theirs is cut.
#include "RunDialogsFixture.h"

#include "../../support/FormTestSupport.h"
#include "../../support/WindowShots.h"

#include "forms/campaigndialogs/rundialogs/ActionPreview.h"
#include "forms/campaigndialogs/rundialogs/SelectDateArrete.h"
#include "forms/campaigndialogs/rundialogs/SelectKernelValues.h"
#include "forms/logviewer/LogLevelColors.h"
#include "forms/logviewer/ViewLog.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/actions/HxActionLctCamp.h"

#include <QDateEdit>

namespace {

using namespace rundialogs;

// WaitActionFinishedTest.cpp spells this same variable name out for its picture of the error
// dialog, so a rename has to be made there too.
constexpr const char* kShots = "HX_RUN_DIALOG_SHOTS";

// Adds nothing to the shared fixture; it only gives the pictures a suite name of their own.
class RunDialogShotsTest : public RunDialogsTest {};

TEST_F(RunDialogShotsTest, EachWindowInBothLanguages)
{
    TLogLevelColors::Initialize();
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        const QString suffix = language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en");

        // Set before Wait, which returns only when the box has closed, so the picture has to be
        // taken as the box shows. The next pass replaces this watch with one that uses its own
        // suffix.
        OnWaitBoxShown([&suffix](TfrmHxWaitActionFinished& box) {
            SaveWindowShot(box, kShots, QStringLiteral("wait-%1.png").arg(suffix));
        });
        TAcsResult result;
        // With the preview flag the wait ends at state 4, and the timeline starts there, so the
        // first status request closes the box and no cancel is needed.
        Wait(AddTimeline({4}), true, result);

        // Declared before the kernel and preview dialogs, which are both prepared from it, so it
        // is destroyed after them. The prepare reply from the fake server fills it.
        std::unique_ptr<THxAction> action = StandardActionFactory().FindClass(0)->Create(kLaunchAction);
        THxCommandPrepareAction prepare;
        prepare.Action = action.get();
        prepare.Execute(m_session.get(), true);
        action->LoadPrepareReply(prepare.GetResponseText());
        TfrmHxSelectKernelValues kernel(&m_owner, m_dialogs);
        ASSERT_TRUE(kernel.Prepare(dynamic_cast<THxActionWithKernel*>(action.get())));
        kernel.DateEdit()->setDate(QDate(2026, 12, 31));
        kernel.SelectAll(true);
        // Unticked after SelectAll, so that the picture has both ticked and unticked rows.
        kernel.ValuesGrid().SetChecked(1, false);
        SaveWindowShot(kernel, kShots, QStringLiteral("kernel-values-%1.png").arg(suffix));

        THxActionIntCamp integration;
        integration.StatementDates.Add(EncodeDate(2026, 12, 31));
        integration.StatementDates.Add(EncodeDate(2026, 6, 30));
        TfrmHxSelectDateArreteForIntegration date(&m_owner);
        date.LoadDates(&integration);
        SaveWindowShot(date, kShots, QStringLiteral("statement-date-%1.png").arg(suffix));

        // AddTimeline copies these fields into the run and then writes its own over them. None of
        // the three is among those it writes, so they reach the fake's history unchanged.
        QJsonObject extra;
        extra[QStringLiteral("Pending")] = true;
        extra[QStringLiteral("Entities")] = QJsonArray{QStringLiteral("E01"), QStringLiteral("E02"), QStringLiteral("E03")};
        extra[QStringLiteral("BlobName")] = QStringLiteral("Budget.qstx");
        action->ExecId = AddTimeline({4}, extra);
        THxCommandPreviewAction previewCommand;
        previewCommand.Action = action.get();
        previewCommand.Execute(m_session.get(), true);
        action->LoadPreviewReply(previewCommand.GetResponseText());
        action->Name = QStringLiteral("Lancement budget");
        TfrmHxActionPreview preview(&m_owner, m_dialogs);
        ASSERT_TRUE(preview.Prepare(action.get(), m_session.get(), false, true));
        SaveWindowShot(preview, kShots, QStringLiteral("preview-%1.png").arg(suffix));

        // ShowLog returns only once its form closes, so the watch must exist before the call. The
        // reject is queued with a zero timer: the form finishes showing, then closes from its own
        // loop.
        const TShownWindowWatch<TfrmHxViewLog> logShown([&suffix](TfrmHxViewLog& form) {
            SaveWindowShot(form, kShots, QStringLiteral("log-%1.png").arg(suffix));
            QTimer::singleShot(0, &form, [&form] { form.reject(); });
        });
        // Tabs separate time, level and text. There is one entry for each of the levels INFO, SQL,
        // WARN, ERR and DIAG, and the indented line without a time continues the SQL entry.
        TfrmHxViewLog::ShowLog(&m_owner,
                               QStringLiteral("[2026-11-20 09:00:00]\t[INFO]\tRun of Lancement budget\n"
                                              "[2026-11-20 09:00:01]\t[SQL]\tselect * from entities\n"
                                              "   where model = 101\n"
                                              "[2026-11-20 09:00:02]\t[WARN]\tE03 has no mail address\n"
                                              "[2026-11-20 09:00:03]\t[ERR]\tmail server refused E02\n"
                                              "[2026-11-20 09:00:04]\t[DIAG]\tnothing was sent\n"),
                               QStringLiteral("Lancement budget"), false);
    }
    Languages()->SetLanguage(lgEnglish);
    TLogLevelColors::Finalize();
}

} // namespace

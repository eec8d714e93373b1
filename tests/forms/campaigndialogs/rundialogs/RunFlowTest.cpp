// A run from the actions list on the demo data with the real run dialogs in
// the dialogs record: the requests in order, the run document the fake
// server received (read with xmllint), the wait, the preview and its Send or
// Abort. The modal dialogs are driven as a user would, from their own loops.
#include "RunDialogsFixture.h"

#include "../../support/FormTestSupport.h"

#include "forms/campaigndialogs/rundialogs/ActionPreview.h"
#include "forms/campaigndialogs/rundialogs/RunDialogs.h"
#include "forms/campaigndialogs/rundialogs/SelectDateArrete.h"
#include "forms/campaigndialogs/rundialogs/SelectKernelValues.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryFile>

namespace {

using namespace rundialogs;

// Runs `act` on the next modal dialog of class D, from its own loop.
template <typename D>
void OnModal(std::function<void(D&)> act)
{
    // On the heap because this function returns before the dialog exists: call it first, then the
    // code that opens the dialog. The timer fires inside the dialog's loop and deletes itself.
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, clock] {
        // The cast gives null for a modal window of another class, such as the wait box, and
        // polling goes on. Several of these timers can therefore be pending at once, each waiting
        // for its own dialog.
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Gives up after 20 seconds, so that a dialog that never opens does not leave a timer
            // firing into later tests.
            if (clock->elapsed() > 20000)
                timer->deleteLater();
            return;
        }
        // Stopped before the action runs, since the action may enter an event loop of its own,
        // where another tick would run it a second time. The delayed deletion keeps the captured
        // values alive until the action has returned.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start(10);
}

// The text `xpath` selects in `xml`, as xmllint reads it.
QString XPath(const QString& xml, const QString& xpath)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(xml.toUtf8());
    // xmllint is another process and reads the file by name, so buffered text must be written out
    // before it starts. The file is removed when this function returns, after the process has been
    // waited for.
    file.flush();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), xpath, file.fileName()});
    xmllint.waitForFinished(20000);
    // xmllint ends its output with a newline, so "1\n" becomes "1". If it fails or finds nothing
    // the result is empty, and the caller's comparison fails.
    return QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed();
}

// Each test queues its answers to the dialogs, then calls ExecuteSelected, which goes through the
// whole run before it returns. The checks afterwards read the recorded requests.
class RunFlowTest : public RunDialogsTest {
protected:
    RunFlowTest()
    {
        // The real dialogs go into the record with the recorded pause, so the waits between status
        // requests take no time. The log viewer and the message editor remain doubles.
        InstallRunDialogs(*m_dialogs, RecordedPause());
        m_dialogs->MessageEditor = std::make_shared<TMessageEditorDouble>();
    }
    void SetUp() override
    {
        RunDialogsTest::SetUp();
        ProgramModule()->SetKeyValue(QStringLiteral("HideActionRelance"), 0);
        ProgramModule()->SetKeyValue(QStringLiteral("HideActionCloseCamp"), 0);
    }
    THxActionsGridView& Actions(const QString& select)
    {
        // Loads a list anew and selects the record whose column 1 holds the given name, as
        // ExecuteSelected acts on the selection. Codes expected after a second call start again at
        // 1034, without those of the run before.
        THxActionsGridView& list = Load<THxActionsGridView>();
        SelectRecord(list, RecordOf(list, 1, select));
        return list;
    }
    // Ticks every entity but the second, forwards the first, and runs.
    void RunLaunchDialog(bool diagnostic)
    {
        // This only queues the answers; the dialog opens later, inside ExecuteSelected. The flag
        // is captured by value because this method has returned by then.
        OnModal<TfrmHxSelectKernelValues>([diagnostic](TfrmHxSelectKernelValues& d) {
            d.DateEdit()->setDate(QDate(2026, 12, 31));
            // The message a launch sends: the questionnaire's.
            for (int i = 0; i < d.Messages()->count(); ++i)
                if (d.Action()->Messages.GetItem(d.Messages()->itemData(i).toInt())->Type == mtQstSend)
                    d.Messages()->setCurrentIndex(i);
            d.SelectAll(true);
            // Must follow SelectAll, which would tick the row again.
            d.ValuesGrid().SetChecked(1, false);
            d.ValuesGrid().Grid()->item(0, d.ValuesGrid().ForwardingColumn())->setText(QStringLiteral("row@demo.localhost"));
            d.DiagnosticBox()->setChecked(diagnostic);
            d.OkButton()->click();
        });
    }
    // Field 3 of the 1026 request carries the run document.
    QString RunDocument() { return RequestSinceMark(1026).Fields.value(3); }
};

TEST_F(RunFlowTest, ALaunchWithPreviewRunsWaitsOpensItsPreviewAndSends)
{
    THxActionsGridView& list = Actions(QStringLiteral("Lancement budget"));
    RunLaunchDialog(false);
    // Starts as the opposite of what is expected, so a preview that never opens fails the check
    // below.
    bool sendEnabled = false;
    int rows = 0;
    OnModal<TfrmHxActionPreview>([&](TfrmHxActionPreview& preview) {
        sendEnabled = preview.CommitAction()->isEnabled();
        rows = preview.PreviewGrid().View()->RecordCount();
        preview.CommitAction()->trigger();
    });
    list.ExecuteSelected();

    // 1034 prepares the dialog, 1026 sends the run document, and three 1053 follow it until it is
    // prepared. 1058 loads the preview, 1056 is its Send, and the last 1053 waits for the sending
    // to end.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1034, 1026, 1053, 1053, 1053, 1058, 1056, 1053}))
        << m_env.Services->Errors.join(u'|').toStdString() << m_oracle.Complaints().join(u'|').toStdString();
    const QString document = RunDocument();
    EXPECT_EQ(XPath(document, "string(/root/DateArrete)"), QStringLiteral("2026-12-31T00:00:00"));
    EXPECT_EQ(XPath(document, "string(/root/Preview)"), QStringLiteral("1"));
    EXPECT_EQ(XPath(document, "string(/root/DiagMode)"), QStringLiteral("0"));
    EXPECT_EQ(XPath(document, "string(/root/DoSign)"), QStringLiteral("0"));
    EXPECT_EQ(XPath(document, "string(/root/DoCryptAnswer)"), QStringLiteral("0"));
    EXPECT_EQ(XPath(document, "count(/root/Message)"), QStringLiteral("1"));
    EXPECT_EQ(XPath(document, "count(/root/GlobalRedirAddr)"), QStringLiteral("0"));
    const int entities = XPath(document, "count(/root/Kernel/VS)").toInt();
    EXPECT_EQ(XPath(document, "string(/root/Kernel/VS[1]/@E)"), QStringLiteral("row@demo.localhost"));
    // Only row 0 was given a forwarding address, so a single VS element may carry the attribute.
    EXPECT_EQ(XPath(document, "count(/root/Kernel/VS[@E])"), QStringLiteral("1"));
    // The preview must list one row for each entity sent, whatever number the demo data holds.
    EXPECT_EQ(rows, entities);
    EXPECT_TRUE(sendEnabled);
    // The same run was waited for twice: prepared, then sent.
    const std::vector<TFakeRequest> requests = m_core.Requests();
    QStringList runs;
    // Field 2 of these requests is the run's id. Starting at the mark leaves out earlier requests,
    // and one id left after removing duplicates proves that they all named the same run.
    for (std::size_t i = m_mark; i < requests.size(); ++i)
        if (requests[i].Code == 1053 || requests[i].Code == 1058 || requests[i].Code == 1056)
            runs << requests[i].Fields.value(2);
    runs.removeDuplicates();
    EXPECT_EQ(runs.size(), 1);
    EXPECT_EQ(m_env.Services->Errors, QStringList());
}

TEST_F(RunFlowTest, AnAbortedPreviewRollsBackAndADiagnosticPreviewCannotSend)
{
    {
        SCOPED_TRACE("abort");
        THxActionsGridView& list = Actions(QStringLiteral("Lancement budget"));
        RunLaunchDialog(false);
        OnModal<TfrmHxActionPreview>([this](TfrmHxActionPreview& preview) {
            // The answer must be in place before the trigger, because the rollback asks for
            // confirmation. The run then ends with 1057 in place of 1056, and no status request
            // follows.
            m_env.Boxes->Answers = {IDYES};
            preview.RollbackAction()->trigger();
        });
        list.ExecuteSelected();
        EXPECT_EQ(CodesSinceMark(), (TCodes{1034, 1026, 1053, 1053, 1053, 1058, 1057}));
    }
    {
        SCOPED_TRACE("diagnostic");
        THxActionsGridView& list = Actions(QStringLiteral("Lancement budget"));
        RunLaunchDialog(true);
        // True at first, so that EXPECT_FALSE also fails when the preview never opens.
        bool sendEnabled = true;
        OnModal<TfrmHxActionPreview>([&sendEnabled](TfrmHxActionPreview& preview) {
            sendEnabled = preview.CommitAction()->isEnabled();
            preview.CloseAction()->trigger();
        });
        // Both blocks share one log double, so the count restarts before the diagnostic run.
        m_log->Calls = 0;
        list.ExecuteSelected();
        EXPECT_FALSE(sendEnabled);
        EXPECT_EQ(XPath(RunDocument(), "string(/root/DiagMode)"), QStringLiteral("1"));
        // The launch dialog's preview box is not touched in either block: the plain run sent 1
        // here, while the diagnostic one sends 0.
        EXPECT_EQ(XPath(RunDocument(), "string(/root/Preview)"), QStringLiteral("0"));
        // Its log is shown after the wait, then the preview; closing it sends nothing.
        EXPECT_EQ(CodesSinceMark(), (TCodes{1034, 1026, 1053, 1053, 1053, 1052, 1058}));
        EXPECT_EQ(m_log->Calls, 1);
        EXPECT_EQ(m_log->Caption, QStringLiteral("Diagnostic"));
    }
}

TEST_F(RunFlowTest, AnIntegrationSendsTheChosenStatementDate)
{
    THxActionsGridView& list = Actions(QStringLiteral("Intégration budget"));
    // Zero stands for a dialog that never came or had no date to offer; the assertion below then
    // stops the test before the date is decoded.
    TDateTime chosen = 0;
    OnModal<TfrmHxSelectDateArreteForIntegration>([&chosen](TfrmHxSelectDateArreteForIntegration& d) {
        // The index is -1 when nothing is selected; the first date is taken then.
        if (d.DateList()->currentIndex() < 0)
            d.DateList()->setCurrentIndex(0);
        chosen = d.DateList()->currentData().toDouble();
        d.OkButton()->click();
    });
    list.ExecuteSelected();
    ASSERT_NE(chosen, 0);
    int y = 0, m = 0, day = 0;
    DecodeDate(chosen, y, m, day);
    // Padded to 4, 2 and 2 digits, so 5 June 2026 gives 2026-06-05T00:00:00.
    EXPECT_EQ(XPath(RunDocument(), "string(/root/DateArrete)"),
              QStringLiteral("%1-%2-%3T00:00:00").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(XPath(RunDocument(), "string(/root/DiagMode)"), QStringLiteral("0"));
    const TCodes codes = CodesSinceMark();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(TCodes(codes.begin(), codes.begin() + 2), (TCodes{1034, 1026}));
    // The number of status requests is left open; after the first two codes only status (1053) and
    // log (1052) requests may follow.
    for (std::size_t i = 2; i < codes.size(); ++i)
        EXPECT_TRUE(codes[i] == 1053 || codes[i] == 1052) << codes[i];
}

// The demo's spreadsheet report has correspondents of its own: its run
// offers them, is sent with the ticked ones and is followed to its end, where
// the one without an address leaves a warning whose log is read.
TEST_F(RunFlowTest, TheDemoSpreadsheetReportRunsToItsEnd)
{
    THxActionsGridView& list = Actions(QStringLiteral("Synthèse par entité"));
    int offered = 0;
    OnModal<TfrmHxSelectKernelValues>([&offered](TfrmHxSelectKernelValues& d) {
        offered = d.ValuesGrid().Grid()->rowCount();
        d.SelectAll(true);
        // Without a preview the run is followed to its end, so no 1058 appears among the codes.
        d.PreviewBox()->setChecked(false);
        d.OkButton()->click();
    });
    // Yes to the question about warnings; with No the log would not be requested and the final
    // 1052 would be absent.
    m_env.Boxes->Answers = {IDYES};
    m_log->Calls = 0;
    list.ExecuteSelected();

    EXPECT_EQ(m_env.Boxes->Texts(),
              QStringList{QStringLiteral("Warnings occured while running action. Do you want to check the log ?")});
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(CodesSinceMark(), (TCodes{1034, 1026, 1053, 1053, 1053, 1052}))
        << m_oracle.Complaints().join(u'|').toStdString();
    EXPECT_EQ(XPath(RunDocument(), "count(/root/Kernel/VS)"), QStringLiteral("3"));
    EXPECT_EQ(XPath(RunDocument(), "string(/root/Preview)"), QStringLiteral("0"));
    EXPECT_EQ(m_log->Calls, 1);
    EXPECT_EQ(m_log->Caption, QStringLiteral("Warnings"));
    EXPECT_EQ(m_env.Services->Errors, QStringList());
}

} // namespace

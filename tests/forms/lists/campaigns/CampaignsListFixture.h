/*
 * Gives each test a campaigns list that is logged on, loaded once and connected to a fake server
 * living in the same process. A test selects a row, takes a Mark, runs an operation and reads what
 * was sent with RequestsFrom; Snapshot and RestoreAndRefresh let one test run several cases from
 * the same data. The request log is read from m_core, while the server's data is reached through
 * m_oracle. The list and the test share m_dialogs, so changing a slot there changes what the list
 * can open. Tests also fail at the end if the fake server has complained about a request.
 */
#pragma once
// The campaigns list against the stateful fake server, started in the test
// on 127.0.0.1 over the demo data, with the request log at hand, the message
// boxes recorded and the wait of a run scripted.

#include "../../support/FormTestSupport.h"

#include "fakeserver/FakeHxOracle.h"
#include "fakeserver/FakeModuleCampaignShared.h"
#include "fakeserver/FakeModuleShared.h"
#include "fakeserver/FakeTcpServer.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/lists/HxMainLists.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/commands/HxAcsResult.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "support/hxclient/FakeServerLogon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>

#include <ostream>
#include <vector>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Records the runs it is asked to wait for and says they finished.
class TRecordingWait : public IActionWaitDialog {
public:
    // Returns at once, so no test waits for a run. The two vectors grow together: the same index
    // in both is the same call.
    bool WaitForAction(QWidget*, THxSession*, TAcsResult& result, bool waitForPreview, qint64 execId) override
    {
        ExecIds.push_back(execId);
        Previews.push_back(waitForPreview);
        result.State = 2;
        return true;
    }
    std::vector<qint64> ExecIds;
    std::vector<bool> Previews;
};

class CampaignsListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        // The data is loaded before the server starts, so the logon below already finds it.
        ASSERT_TRUE(m_oracle.LoadDemo(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo"), why)) << why.toStdString();
        m_server.Start();
        int code = 0;
        m_session = LogonAtFakeServer(m_server.Port(), QStringLiteral("admin"), QStringLiteral("Admin#2026"), &code);
        ASSERT_NE(m_session, nullptr) << code;

        m_owner.resize(1100, 320);
        // The scripted wait is put in its slot before the list is built and before any operation
        // can ask for it.
        m_dialogs->ActionWait = m_wait;
        m_list = std::make_unique<THxCampaignsGridView>(&m_owner, m_dialogs);
        m_list->Initialize();
        m_list->SetRefreshAction(&m_refresh);
        m_list->SetSession(m_session.get());
        m_list->Refresh();
        // A fatal failure in SetUp skips the test body, but TearDown still runs; it therefore has
        // to cope with a list that was never created.
        ASSERT_FALSE(m_list->LoadFailed()) << m_list->LastErrorText().toStdString();
    }
    void TearDown() override
    {
        // The list goes first, while its session, owner widget and server still exist. Complaints
        // are read after the server has stopped.
        m_list.reset();
        m_server.Stop();
        EXPECT_EQ(m_oracle.Complaints().join(u'\n').toStdString(), "");
    }

    // Selects the row of the campaign of `model` and `date` ("yyyy-MM-dd").
    THxCampagne* Select(const QString& model, const QString& date)
    {
        const THxCampagneList& campaigns = *m_list->Campaigns();
        for (int record = 0; record < campaigns.Count(); ++record) {
            const THxCampagne& c = *campaigns.GetItem(record);
            if (c.ModelName == model && DateText(c.DateArrete) == date) {
                const QModelIndex row = m_list->View()->IndexOfRecord(record);
                // Both the current index and the selection are set: the first is the focus, the
                // second the marked row. ClearAndSelect drops the earlier selection so that a
                // single row remains.
                m_list->Grid()->setCurrentIndex(row);
                m_list->Grid()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
                return m_list->GetSelectedCampaign();
            }
        }
        // Not fatal, because the function returns a value; callers stop the test themselves by
        // asserting that the result is not null.
        ADD_FAILURE() << "no campaign " << model.toStdString() << " " << date.toStdString();
        return nullptr;
    }
    static QString DateText(TDateTime date)
    {
        // A TDateTime counts days from 1899-12-30 with the time as the fraction, and the cast
        // drops the fraction: 46203.75 gives "2026-06-30".
        return QDate(1899, 12, 30).addDays(static_cast<qint64>(date)).toString(QStringLiteral("yyyy-MM-dd"));
    }

    // The fake's state now; RestoreAndRefresh puts it back and reloads the list.
    TFakeHxState::TSnapshot Snapshot()
    {
        return m_oracle.WithState([](TFakeHxState& state) { return state.Snapshot(); });
    }
    void RestoreAndRefresh(const TFakeHxState::TSnapshot& snapshot)
    {
        m_oracle.WithState([&snapshot](TFakeHxState& state) {
            state.Restore(snapshot);
            return 0;
        });
        // The list keeps what it last loaded, so restored data shows only after a reload. That
        // reload enters the request log, so take a Mark afterwards.
        m_list->Refresh();
    }

    // The requests from the `from`th on.
    std::vector<TFakeRequest> RequestsFrom(size_t from) const
    {
        // Works on a copy of the log. With a mark of 5 and eight requests logged it returns the
        // last three; a mark past the end is cut back to the size and gives an empty result.
        const std::vector<TFakeRequest> all = m_core.Requests();
        return std::vector<TFakeRequest>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
                                         all.end());
    }
    static std::vector<qint32> Codes(const std::vector<TFakeRequest>& requests)
    {
        std::vector<qint32> codes;
        for (const TFakeRequest& r : requests)
            codes.push_back(r.Code);
        return codes;
    }
    static const TFakeRequest* Find(const std::vector<TFakeRequest>& requests, qint32 code)
    {
        // The pointer refers into the caller's vector, so that vector must outlive it. With
        // several requests of one code, the first is returned.
        for (const TFakeRequest& r : requests)
            if (r.Code == code)
                return &r;
        return nullptr;
    }
    size_t Mark() const { return m_core.Requests().size(); }

    TFormTestEnvironment m_env{lgFrench};
    // Declared before the system, oracle and server, which are constructed from it; members are
    // destroyed in reverse order, so it also outlives them.
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeHxOracle m_oracle{m_core, m_system};
    TFakeTcpServer m_server{m_core};
    std::unique_ptr<THxSession> m_session;
    QWidget m_owner;
    QAction m_refresh{QStringLiteral("refresh")};
    std::unique_ptr<THxCampaignsGridView> m_list;
    std::shared_ptr<TRecordingWait> m_wait = std::make_shared<TRecordingWait>();
    // The dialogs the list is given; the wait is scripted, a test adds others.
    std::shared_ptr<TCampaignDialogs> m_dialogs = std::make_shared<TCampaignDialogs>();
};

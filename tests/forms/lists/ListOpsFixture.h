#pragma once
// What the tests of the lists' tab operations share: the stateful fake
// server over the demo data on 127.0.0.1 (in this process, so that its
// request log and its state can be read), a logged-on session, a list bound
// to a refresh action as the main window binds it, and scripted doubles of
// the campaign dialogs that record how they were called.

#include "../grid/GridTestSupport.h"

#include "fakeserver/FakeHxOracle.h"
#include "fakeserver/FakeTcpServer.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/lists/HxMainLists.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/actions/HxActionWithKernel.h"
#include "hxclient/commands/HxAcsResult.h"
#include "hxclient/commands/HxActionCommands.h"
#include "hxclient/profiles/HxInstanceParams.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "support/hxclient/FakeServerLogon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QJsonArray>

#include <functional>
#include <memory>
#include <vector>

namespace listops {

// ---- doubles of the campaign dialogs

class TChooseTypeDouble : public IChooseNewActionTypeDialog {
public:
    int Execute(QWidget*, THxSession*, bool restricted, std::uint8_t& type, qint64& modelId) override
    {
        ++Calls;
        Restricted = restricted;
        type = Type;
        modelId = ModelId;
        return Result;
    }
    int Result = QDialog::Accepted;
    std::uint8_t Type = 0;
    qint64 ModelId = 0;
    int Calls = 0;
    bool Restricted = true;
};

class TEditorDouble : public IActionEditorDialog {
public:
    int Edit(QWidget*, THxSession*, THxAction* action, bool isNew, const THxSmallActionList* siblings) override
    {
        ++Calls;
        IsNew = isNew;
        Siblings.clear();
        if (siblings)
            for (const auto& s : *siblings)
                Siblings << s->Name;
        if (Result == QDialog::Accepted && Write)
            Write(*action);
        return Result;
    }
    int Result = QDialog::Accepted;
    std::function<void(THxAction&)> Write;
    int Calls = 0;
    bool IsNew = false;
    QStringList Siblings;
};

// Ticks every kernel entry and picks the first message the run may send.
class TKernelValuesDouble : public ISelectKernelValuesDialog {
public:
    int Execute(QWidget*, THxActionWithKernel* action) override
    {
        ++Calls;
        for (int i = 0; i < action->Messages.Count(); ++i)
            if (!action->Message && action->Messages.GetItem(i)->Type == MessageType)
                action->Message = action->Messages.GetItem(i);
        for (int i = 0; i < action->Kernel->Count(); ++i)
            action->Kernel->GetItem(i)->Selected = true;
        action->DiagMode = Diagnostic;
        action->Preview = Preview;
        return Result;
    }
    int Result = QDialog::Accepted;
    bool Diagnostic = false;
    bool Preview = true;
    THxMessageType MessageType = mtQstSend;
    int Calls = 0;
};

class TDateArreteDouble : public ISelectDateArreteDialog {
public:
    int Execute(QWidget*, THxActionIntCamp*) override
    {
        ++Calls;
        return QDialog::Rejected;
    }
    int Calls = 0;
};

// Waits as the wait box does: asks the run's state until it finishes.
class TWaitDouble : public IActionWaitDialog {
public:
    bool WaitForAction(QWidget*, THxSession* session, TAcsResult& result, bool waitForPreview, qint64 execId) override
    {
        ++Calls;
        ExecId = execId;
        WaitedForPreview = waitForPreview;
        for (int i = 0; i < 10; ++i) {
            THxCommandGetExeActionStatus status(execId);
            status.Execute(session, true);
            if (!status.Succeeded() || !status.GetResult(result))
                return false;
            if (result.State == 3 || result.State == 5 || result.State == (waitForPreview ? 4 : 2))
                return result.State != 3;
        }
        return false;
    }
    int Calls = 0;
    qint64 ExecId = 0;
    bool WaitedForPreview = false;
};

class TPreviewDouble : public IActionPreviewDialog {
public:
    int Execute(THxAction* action, THxSession*, bool diagnostic, bool justRun) override
    {
        ++Calls;
        Diagnostic = diagnostic;
        JustRun = justRun;
        ExecId = action->ExecId;
        ActionType = action->GetActionType();
        HasData = action->PreviewData != nullptr;
        return Result;
    }
    int Result = QDialog::Accepted;
    int Calls = 0;
    bool Diagnostic = false;
    bool JustRun = false;
    qint64 ExecId = 0;
    int ActionType = -1;
    bool HasData = false;
};

class TLogViewerDouble : public ILogViewerDialog {
public:
    void ShowLog(QWidget*, const QString& logText, const QString& caption, bool warningsOnly) override
    {
        ++Calls;
        Text = logText;
        Caption = caption;
        WarningsOnly = warningsOnly;
    }
    int Calls = 0;
    QString Text;
    QString Caption;
    bool WarningsOnly = true;
};

class TMessageEditorDouble : public IMessageEditorDialog {
public:
    int Execute(QWidget*, const TMessageEditRequest& request, THxMessage& edited) override
    {
        ++Calls;
        HadMessage = request.Message != nullptr;
        ModelName = request.Model ? request.Model->Name : QString();
        Names = request.Names ? *request.Names : QStringList();
        ReadOnly = request.ReadOnly;
        TypeMask = request.TypeMask;
        if (Result == QDialog::Accepted && Write)
            Write(edited);
        return Result;
    }
    int Result = QDialog::Accepted;
    std::function<void(THxMessage&)> Write;
    int Calls = 0;
    bool HadMessage = false;
    QString ModelName;
    QStringList Names;
    bool ReadOnly = false;
    unsigned TypeMask = 0;
};

// ---- the fixture

// The record whose column `column` shows `text`, or -1.
inline int RecordOf(const THxMainGridView& list, int column, const QString& text)
{
    for (int record = 0; record < list.View()->RecordCount(); ++record)
        if (list.View()->Value(record, column).toString() == text)
            return record;
    return -1;
}

// Selects the record alone (`add`: in addition to the selection).
inline void SelectRecord(THxMainGridView& list, int record, bool add = false)
{
    ASSERT_GE(record, 0);
    const QModelIndex row = list.View()->IndexOfRecord(record);
    list.Grid()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    list.Grid()->selectionModel()->select(
        row, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
}

class ListOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(m_oracle.LoadDemo(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo"), why)) << why.toStdString();
        m_server.Start();
        m_session = Logon(QStringLiteral("admin"), QStringLiteral("Admin#2026"));
        ASSERT_TRUE(m_session && m_session->IsValid());
        m_owner.resize(1100, 420);
    }
    void TearDown() override
    {
        m_list.reset();
        m_server.Stop();
    }

    std::unique_ptr<THxSession> Logon(const QString& login, const QString& password)
    {
        return LogonAtFakeServer(m_server.Port(), login, password);
    }

    // A list of class L on the session, loaded, its refresh bound as the main window binds it.
    template <typename L, typename... Extra>
    L& Load(const THxSession* session = nullptr, const Extra&... extra)
    {
        auto list = std::make_unique<L>(&m_owner, m_dialogs, extra...);
        L& made = *list;
        m_list = std::move(list);
        made.Initialize();
        made.SetRefreshAction(&m_refresh);
        made.SetSession(session ? session : m_session.get());
        made.Refresh();
        EXPECT_FALSE(made.LoadFailed()) << made.LastErrorText().toStdString();
        MarkRequests();
        return made;
    }

    // The requests from now on are the ones the next checks read.
    void MarkRequests() { m_mark = m_core.Requests().size(); }
    // The codes of the requests since the mark, in order.
    std::vector<qint32> CodesSinceMark() const
    {
        std::vector<qint32> codes;
        const std::vector<TFakeRequest> requests = m_core.Requests();
        for (std::size_t i = m_mark; i < requests.size(); ++i)
            codes.push_back(requests[i].Code);
        return codes;
    }
    // The first request with `code` since the mark; fails the test when none.
    TFakeRequest RequestSinceMark(qint32 code) const
    {
        const std::vector<TFakeRequest> requests = m_core.Requests();
        for (std::size_t i = m_mark; i < requests.size(); ++i)
            if (requests[i].Code == code)
                return requests[i];
        ADD_FAILURE() << "no request " << code;
        return {};
    }
    // The fake answers `reply` to `code` from now on, in place of the oracle.
    void Script(qint32 code, const QString& reply)
    {
        m_core.SetHandler(code, [reply](const TFakeRequest&) { return reply; });
    }
    // The oracle's largest id of a kind (the last stored object).
    qint64 LastIdOf(const QString& kind)
    {
        return m_oracle.WithState([&](TFakeHxState& state) {
            const TFakeHxState::TTable& table = state.Table(kind);
            return table.empty() ? qint64(0) : table.rbegin()->first;
        });
    }
    // Adds a run of an action to the fake's history, ended in `state`.
    qint64 AddRun(qint64 actionId, int state, const QJsonObject& extra = {})
    {
        return m_oracle.WithState([&](TFakeHxState& s) {
            const QJsonObject& action = *s.Find(QStringLiteral("actions"), actionId);
            QJsonObject run = extra;
            run[QStringLiteral("ActionId")] = QString::number(actionId);
            run[QStringLiteral("Name")] = action.value(QStringLiteral("Name"));
            run[QStringLiteral("Type")] = action.value(QStringLiteral("Type"));
            run[QStringLiteral("ModelId")] = action.value(QStringLiteral("ModelId"));
            run[QStringLiteral("Login")] = QStringLiteral("admin");
            run[QStringLiteral("QueuedTimeStamp")] = QStringLiteral("2026-11-20T09:00:00");
            run[QStringLiteral("Timeline")] = QJsonArray{state};
            run[QStringLiteral("Step")] = 1;
            if (!run.contains(QStringLiteral("Log")))
                run[QStringLiteral("Log")] = QStringLiteral("Run of %1").arg(actionId);
            return s.Insert(QStringLiteral("runs"), run);
        });
    }

    TGridTestEnvironment m_env{lgEnglish};
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeHxOracle m_oracle{m_core, m_system};
    TFakeTcpServer m_server{m_core};
    std::unique_ptr<THxSession> m_session;
    QWidget m_owner;
    QAction m_refresh;
    // The dialogs every list of the test is given; a test fills in its doubles.
    std::shared_ptr<TCampaignDialogs> m_dialogs = std::make_shared<TCampaignDialogs>();
    std::unique_ptr<THxMainGridView> m_list;
    std::size_t m_mark = 0;
};

} // namespace listops

#pragma once
// A session on the fake HXServer (TCP, 127.0.0.1, a free port) whose
// replies the cases script, and the XML checks of the requests.

#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/commands/HxCommand.h"
#include "hxclient/objects/ObjectsXmlCheck.h"

#include "fakeserver/FakeHxCore.h"
#include "fakeserver/FakeTcpServer.h"
#include "support/hxclient/FakeServerSession.h"

#include <gtest/gtest.h>

#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline const QString kXmlHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");

class CatalogueTest : public EnglishTexts {
protected:
    void SetUp() override
    {
        EnglishTexts::SetUp();
        m_tcp.Start();
        PointSessionAtFakeServer(m_session, m_tcp.Port(), QStringLiteral("tok"), 1);
    }
    void TearDown() override
    {
        m_tcp.Stop();
        EnglishTexts::TearDown();
    }

    // Executes `command` with `reply` ("OK" TAB payload...) scripted for its code.
    void Run(THxCommand& command, const QString& reply)
    {
        m_core.SetReply(command.GetCode(), reply);
        command.Execute(&m_session, true);
    }
    void RunOk(THxCommand& command, const QString& payload)
    {
        Run(command, QStringLiteral("OK\t") + payload);
        ASSERT_TRUE(command.Succeeded()) << command.GetErrorText().toStdString();
    }
    TFakeRequest LastRequest() const { return m_core.Requests().back(); }

    TFakeHxCore m_core;
    TFakeTcpServer m_tcp{m_core};
    THxSession m_session;
};

// The rows of replies that hold actions (read with the standard action classes).
class CatalogueWithActionsTest : public CatalogueTest {};

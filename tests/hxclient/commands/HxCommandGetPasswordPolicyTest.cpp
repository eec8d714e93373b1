/*
 * Runs the password policy command against a fake TCP server and checks both what goes over the
 * wire and what the caller gets back. A test scripts the reply or the fault for the command's code
 * in m_core, then calls Fetch, or Execute followed by GetPolicy, with the session that SetUp
 * pointed at that server. Whatever the command would show to a user lands in the recording
 * services, so silence can be asserted as well as dialogs. Those services are installed globally,
 * which is why TearDown takes them out again.
 */
#include "hxclient/commands/HxCommandGetPasswordPolicy.h"
#include "hxclient/commands/HxCommandServices.h"

#include "fakeserver/FakeHxCore.h"
#include "fakeserver/FakeTcpServer.h"
#include "support/hxclient/FakeServerSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

class TPolicyServices : public IHxCommandServices {
public:
    void ShowBusyCursor() override { ++BusyShown; }
    void RestoreCursor() override {}
    void ErrorBox(const QString& text, QObject*) override { Boxes << text; }
    void ShowErrorDialog(const QString& message, const QString& details, QObject*, const QString& caption) override
    {
        Dialogs << QStringList{message, details, caption};
    }
    QString ServerErrorText(qint32 code) override
    {
        // Only 4242 has a text. Another code gives a null string, and the dialog's message then
        // falls back to the code itself, as with "Erreur 1000003" in the transport failure test.
        return code == 4242 ? QStringLiteral("No policy here") : QString();
    }

    int BusyShown = 0;
    QStringList Boxes;
    QList<QStringList> Dialogs;
};

// The two minimum lengths differ, so a decoder that mixed up the user and admin sections would be
// caught. 10 also differs from 8, the value a user minimum takes when it cannot be read.
const QString kPolicyXml = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><Policy><PwdUsed>1</PwdUsed><PwdChecker><PwdLenMin>10</PwdLenMin>"
    "</PwdChecker><PwdCheckerAdmin><PwdLenMin>14</PwdLenMin></PwdCheckerAdmin></Policy>");

class GetPasswordPolicyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An application makes this the GUI thread, where a command that is
        // not quiet shows the busy cursor.
        m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        m_services = std::make_shared<TPolicyServices>();
        SetHxCommandServices(m_services);
        m_server.Start();
        // The port is known only once the server runs, so this must follow Start().
        PointSessionAtFakeServer(m_session, m_server.Port(), QStringLiteral("tok-42"), 5);
    }
    void TearDown() override
    {
        m_server.Stop();
        SetHxCommandServices(nullptr);
        m_app.reset();
    }

    // QCoreApplication refers to argc and argv for as long as it lives. They are members declared
    // before m_app, so they are destroyed after it.
    int m_argc = 1;
    char m_name[5] = "test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;

    std::shared_ptr<TPolicyServices> m_services;
    TFakeHxCore m_core;
    // Built on m_core, which therefore has to be declared first.
    TFakeTcpServer m_server{m_core};
    THxSession m_session;
};

TEST_F(GetPasswordPolicyTest, FetchSendsTheCodeAndTokenQuietlyAndDecodesThePolicy)
{
    m_core.SetReply(THxCommandGetPasswordPolicy::Code, QStringLiteral("OK\t1\t") + kPolicyXml);
    const auto policy = THxCommandGetPasswordPolicy::Fetch(&m_session);
    ASSERT_NE(policy, nullptr);
    EXPECT_TRUE(policy->PwdUsed);
    EXPECT_EQ(policy->UserConstraints.MinLength, 10);
    EXPECT_EQ(policy->AdminConstraints.MinLength, 14);

    ASSERT_EQ(m_core.RequestCount(), 1);
    EXPECT_EQ(m_core.Requests()[0].Fields, QStringList({"1105", "tok-42"}));
    // The application exists on this thread, so a command that was not quiet would have counted
    // here: zero shows that Fetch runs quietly.
    EXPECT_EQ(m_services->BusyShown, 0);
    EXPECT_TRUE(m_services->Dialogs.isEmpty());
    EXPECT_TRUE(m_services->Boxes.isEmpty());
}

TEST_F(GetPasswordPolicyTest, FetchShowsAServerErrorAndGivesNone)
{
    m_core.SetReply(THxCommandGetPasswordPolicy::Code, QStringLiteral("ERR\t4242\tpolicy store down"));
    EXPECT_EQ(THxCommandGetPasswordPolicy::Fetch(&m_session), nullptr);
    ASSERT_EQ(m_services->Dialogs.size(), 1);
    // The local text for 4242 becomes the message, the server's own words become the details, and
    // the code moves to the caption.
    EXPECT_EQ(m_services->Dialogs[0], QStringList({"No policy here", "policy store down", "Erreur 4242"}));
    EXPECT_EQ(m_services->BusyShown, 0);
}

TEST_F(GetPasswordPolicyTest, FetchShowsATransportFailureAndGivesNone)
{
    m_core.SetFault(THxCommandGetPasswordPolicy::Code, TFakeFault::CloseWithoutReply);
    EXPECT_EQ(THxCommandGetPasswordPolicy::Fetch(&m_session), nullptr);
    ASSERT_EQ(m_services->Dialogs.size(), 1);
    EXPECT_EQ(m_services->Dialogs[0].at(0), "Erreur 1000003");
}

TEST_F(GetPasswordPolicyTest, FetchWithoutSessionShowsTheErrorBox)
{
    // Without a session there is no response to describe, so the failure goes to the plain error
    // box rather than to the dialog.
    EXPECT_EQ(THxCommandGetPasswordPolicy::Fetch(nullptr), nullptr);
    EXPECT_EQ(m_services->Boxes, QStringList{"Error exception"});
    EXPECT_EQ(m_core.RequestCount(), 0);
}

// A reply that succeeds but holds no policy gives none without any dialog:
// the form then checks nothing on the client's side.
TEST_F(GetPasswordPolicyTest, RepliesThatHoldNoPolicyGiveNone)
{
    struct Row {
        const char* what;
        QString reply;
        const char* error; // why the decoder refused, empty when silent
    } const rows[] = {
        {"empty payload", QStringLiteral("OK"), ""},
        {"empty payload after the TAB", QStringLiteral("OK\t"), ""},
        {"ACK with nothing", QStringLiteral("ACK"), ""},
        {"only a leading field", QStringLiteral("OK\t1\t"), "*"},
        {"not XML", QStringLiteral("OK\t1\tno policy"), "*"},
        {"truncated XML", QStringLiteral("OK\t1\t") + kPolicyXml.left(80), "*"},
        {"no user rules", QStringLiteral("OK\t1\t<P><PwdCheckerAdmin/></P>"), "P: required PwdChecker is missing"},
        {"no admin rules", QStringLiteral("OK\t<P><PwdChecker/></P>"), "P: required PwdCheckerAdmin is missing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        m_core.SetReply(THxCommandGetPasswordPolicy::Code, r.reply);
        // Each row runs twice: Fetch gives only null, while Execute with GetPolicy(&error) also
        // reveals the reason. Succeeded() must hold in between, because the exchange itself worked
        // and only the decoding found no policy.
        EXPECT_EQ(THxCommandGetPasswordPolicy::Fetch(&m_session), nullptr);
        THxCommandGetPasswordPolicy command;
        command.Execute(&m_session, true);
        ASSERT_TRUE(command.Succeeded());
        QString error;
        EXPECT_EQ(command.GetPolicy(&error), nullptr);
        // "*" accepts any non-empty reason, without pinning its wording. The other rows compare
        // the whole text, and an empty one means that the decoder stayed silent.
        if (QLatin1String(r.error) == QLatin1String("*"))
            EXPECT_FALSE(error.isEmpty());
        else
            EXPECT_EQ(error, QString::fromUtf8(r.error));
    }
    EXPECT_TRUE(m_services->Dialogs.isEmpty());
    EXPECT_TRUE(m_services->Boxes.isEmpty());
}

// A number the client cannot read takes its default: the fetched policy keeps
// the server's other rules instead of being dropped, which would check nothing.
TEST_F(GetPasswordPolicyTest, AMalformedNumberGivesItsDefaultAndThePolicyKeepsItsOtherRules)
{
    // "eight" and "1e3" are the unreadable numbers: the user minimum becomes 8 and the admin
    // maximum 16, while the 2 and the 14 beside them are kept.
    m_core.SetReply(THxCommandGetPasswordPolicy::Code,
                    QStringLiteral("OK\t1\t<Policy><PwdUsed>1</PwdUsed><PwdChecker><PwdLenMin>eight</PwdLenMin>"
                                   "<PwdNumCount>2</PwdNumCount></PwdChecker><PwdCheckerAdmin><PwdLenMin>14</PwdLenMin>"
                                   "<PwdLenMax>1e3</PwdLenMax></PwdCheckerAdmin></Policy>"));
    const auto policy = THxCommandGetPasswordPolicy::Fetch(&m_session);
    ASSERT_NE(policy, nullptr);
    EXPECT_TRUE(policy->PwdUsed);
    EXPECT_EQ(policy->UserConstraints.MinLength, 8);
    EXPECT_EQ(policy->UserConstraints.MinDigits, 2);
    EXPECT_EQ(policy->AdminConstraints.MinLength, 14);
    EXPECT_EQ(policy->AdminConstraints.MaxLength, 16);
    QString message;
    // The first password has nine characters but one digit, the second has two digits but only
    // seven characters, so each breaks a different rule. The third has ten characters and two
    // digits. It passes although the admin minimum is 14, so the 0 selects the user rules.
    EXPECT_FALSE(policy->CheckPassword(QStringLiteral("abcD#1xyz"), 0, message)) << "two digits asked";
    EXPECT_FALSE(policy->CheckPassword(QStringLiteral("aD#12xy"), 0, message)) << "eight characters at least";
    EXPECT_TRUE(policy->CheckPassword(QStringLiteral("abcD#12xyz"), 0, message));
    EXPECT_TRUE(m_services->Dialogs.isEmpty());
    EXPECT_TRUE(m_services->Boxes.isEmpty());
}

TEST_F(GetPasswordPolicyTest, ThePayloadIsTheXmlWithOrWithoutALeadingField)
{
    // After the status word come the bare XML, the XML behind a field "x", and the XML behind an
    // empty field. All three must decode alike.
    for (const QString& payload : {kPolicyXml, QStringLiteral("x\t") + kPolicyXml, QStringLiteral("\t") + kPolicyXml}) {
        m_core.SetReply(THxCommandGetPasswordPolicy::Code, QStringLiteral("OK\t") + payload);
        THxCommandGetPasswordPolicy command;
        command.Execute(&m_session, false);
        const auto policy = command.GetPolicy();
        ASSERT_NE(policy, nullptr) << qPrintable(payload);
        EXPECT_EQ(policy->AdminConstraints.MinLength, 14);
    }
    // One for each payload, since these runs are not quiet and happen on the GUI thread.
    EXPECT_EQ(m_services->BusyShown, 3);
}

TEST_F(GetPasswordPolicyTest, AFailedCommandDecodesNothing)
{
    // The payload is a valid policy, so only the NPR status can be what keeps GetPolicy from
    // returning it.
    m_core.SetReply(THxCommandGetPasswordPolicy::Code, QStringLiteral("NPR\t1\t") + kPolicyXml);
    THxCommandGetPasswordPolicy command;
    command.Execute(&m_session, true);
    EXPECT_FALSE(command.Succeeded());
    EXPECT_EQ(command.GetPolicy(), nullptr);
    // A command that was never executed holds no response, and GetPolicy must cope with that too.
    THxCommandGetPasswordPolicy never;
    EXPECT_EQ(never.GetPolicy(), nullptr);
}

} // namespace

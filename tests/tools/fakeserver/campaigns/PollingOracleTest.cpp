/*
 * Checks how mails waiting in the inbox become answers, and how polling runs and session history
 * are listed and deleted. A test puts rows straight into the server state, starts a run, then asks
 * for its status until the run ends. Only after that does it read the log, the counters or the
 * answer list. Runs exclude one another, so each must be brought to its end before the next can
 * start.
 */
#include "CampaignOracleFixture.h"

namespace {

const QString kPollDate = QStringLiteral("2024-06-30T00:00:00");

} // namespace

class PollingTest : public CampaignOracleTest {
protected:
    // Adds a row to the inbox and nothing more; no answer exists until a run reads it. The
    // questionnaire need not exist, which is how the case of an unknown one is made.
    void Mail(qint64 questionnaire, const QString& from)
    {
        QJsonObject mail;
        mail[QStringLiteral("QId")] = QString::number(questionnaire);
        mail[QStringLiteral("EMail")] = from;
        State([&](TFakeHxState& s) { return s.Insert(QStringLiteral("inbox"), mail); });
    }
    // Needs a launched campaign, since front() requires at least one questionnaire.
    qint64 FirstQuestionnaire()
    {
        return State([](TFakeHxState& s) { return s.Select(QStringLiteral("questionnaires"), [](const QJsonObject&) { return true; }); }).front();
    }
    // The states the poller status gives until the run ends.
    QStringList Poll(qint64 polling)
    {
        // Asks at least once and goes on while the state is 4, up to ten times, so a run that
        // never ends gives ten 4s instead of hanging. There is no wait between requests, yet the
        // tests expect exact sequences such as "4 4 0".
        QStringList states;
        do
            states << Ok({QStringLiteral("16"), QString::number(polling)});
        while (states.last() == QLatin1String("4") && states.size() < 10);
        return states;
    }
    // Returns the id of the run, which stays open until Poll has taken it to its end.
    qint64 StartPolling() { return Ok({QStringLiteral("1046"), kAdmin}).toLongLong(); }
};

TEST_F(PollingTest, APollingRunTurnsMailsIntoAnswers)
{
    Launch(kPollDate, {QStringLiteral("E01"), QStringLiteral("E02")});
    struct TCase {
        const char* Name;
        std::vector<std::pair<qint64, QString>> Mails; // questionnaire, sender; 0: the first sent
        const char* States;
        const char* InLog;
        const char* Counters; // NbReponse, NbReponseRefuse after the run
    };
    // The cases run against one campaign, so the counters add up. The last row still reads "1 0":
    // a mail for an unknown questionnaire makes neither an answer nor a refused one, and the mail
    // of the case before is not counted again.
    const TCase cases[] = {
        {"an empty mailbox", {}, "4 4 0", "0 mails read", "0 0"},
        {"one answer", {{0, QStringLiteral("e01@example.org")}}, "4 4 0", "received for questionnaire", "1 0"},
        {"a mail for no questionnaire", {{424242, QStringLiteral("x@example.org")}}, "4 4 2", "names no sent questionnaire", "1 0"},
    };
    for (const TCase& c : cases) {
        // All mails must be in the inbox before the run starts. The 0 is replaced here because the
        // real id is known only after the launch.
        for (const auto& [questionnaire, from] : c.Mails)
            Mail(questionnaire ? questionnaire : FirstQuestionnaire(), from);
        const qint64 polling = StartPolling();
        EXPECT_EQ(Poll(polling).join(u' '), QLatin1String(c.States)) << c.Name;
        EXPECT_TRUE(Ok({QStringLiteral("1079"), kAdmin, QString::number(polling)}).contains(QLatin1String(c.InLog))) << c.Name;
        const QString campaigns = Ok({QStringLiteral("1039"), kAdmin, QStringLiteral("0"), QStringLiteral("0")});
        // Reads from the opening tag to the next "<", which is enough for a plain number.
        const QString counters = campaigns.section(QStringLiteral("<NbReponse>"), 1).section(u'<', 0, 0) + u' '
            + campaigns.section(QStringLiteral("<NbReponseRefuse>"), 1).section(u'<', 0, 0);
        EXPECT_EQ(counters, QLatin1String(c.Counters)) << c.Name;
    }
}

TEST_F(PollingTest, AnswersToAClosedCampaignAreRefusedWithWarnings)
{
    Launch(kPollDate, {QStringLiteral("E01")});
    // Only the first field of the reply is kept, the id that the next request needs to run the
    // closing.
    const QString closing = Ok({QStringLiteral("1051"), kAdmin, QString::number(kModel), QStringLiteral("4")}).section(u'\t', 0, 0);
    Ok({QStringLiteral("1026"), kAdmin, closing,
        Doc(QStringLiteral("<root><DateArrete>%1</DateArrete>%2<Params><DoSendMessage>0</DoSendMessage><AttachQst>0</AttachQst>"
                           "<AttachPDF>0</AttachPDF><AttachHisto>0</AttachHisto></Params></root>")
                .arg(kPollDate, Message(33, 4)))});
    // Sent after the closing has run; a mail read before it would have met an open campaign.
    Mail(FirstQuestionnaire(), QStringLiteral("e01@example.org"));
    const qint64 polling = StartPolling();
    // A run that refuses an answer ends with 3, where one without trouble ends with 0 and one with
    // an unknown questionnaire with 2.
    EXPECT_EQ(Poll(polling).last(), QStringLiteral("3"));
    EXPECT_TRUE(Ok({QStringLiteral("1079"), kAdmin, QString::number(polling)}).contains(QStringLiteral("refused (closed campaign)")));
    const QString refused = Ok({QStringLiteral("1040"), kAdmin, QString::number(kModel), kPollDate, QStringLiteral("1"), QStringLiteral("0"),
                                QStringLiteral("0")});
    // Reason 1 is the closed campaign; a questionnaire closed on its own gives 2.
    EXPECT_TRUE(refused.contains(QStringLiteral("<Cell Idx=\"9\">1</Cell>")));
}

TEST_F(PollingTest, PollingRunsAreListedViewedAndDeleted)
{
    // Left unpolled on purpose: while it is open, a second start and its own deletion must both be
    // refused.
    const qint64 first = StartPolling();
    EXPECT_EQ(Code(Send({QStringLiteral("1046"), kAdmin})), QLatin1String("10012")) << "one polling at a time";
    EXPECT_EQ(Code(Send({QStringLiteral("1078"), kAdmin, QString::number(first)})), QLatin1String("3003"));
    Poll(first);
    const qint64 second = StartPolling();
    Poll(second);
    const QString all = Ok({QStringLiteral("1077"), kAdmin, QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_EQ(all.count(QStringLiteral("<Polling>")), 2);
    EXPECT_LT(all.indexOf(QStringLiteral("<Id>%1</Id>").arg(second)), all.indexOf(QStringLiteral("<Id>%1</Id>").arg(first)))
        << "newest first";
    // The last field limits the list: 1 gives a single run, while 0 above gave them all.
    const QString one = Ok({QStringLiteral("1077"), kAdmin, QStringLiteral("0"), QStringLiteral("1")});
    EXPECT_EQ(one.count(QStringLiteral("<Polling>")), 1);
    // The same deletion that was refused with 3003 now passes, because the run has ended.
    Ok({QStringLiteral("1078"), kAdmin, QString::number(first)});
    EXPECT_EQ(Code(Send({QStringLiteral("1079"), kAdmin, QString::number(first)})), QLatin1String("3001"));

    struct TCase {
        const char* Name;
        QStringList Request;
        const char* Code;
    };
    // The status request differs from the others in taking no token: adding one shifts its fields
    // and gives 10005. The id 12 must stay one that no run here has.
    const TCase cases[] = {
        {"status of an unknown run", {QStringLiteral("16"), QStringLiteral("12")}, "3001"},
        {"status with a token", {QStringLiteral("16"), kAdmin, QString::number(second)}, "10005"},
        {"polling without token", {QStringLiteral("1046")}, "10003"},
        {"list with a negative count", {QStringLiteral("1077"), kAdmin, QStringLiteral("0"), QStringLiteral("-5")}, "10005"},
        {"deletion of an unknown run", {QStringLiteral("1078"), kAdmin, QStringLiteral("12")}, "3001"},
        {"history without count", {QStringLiteral("1080"), kAdmin, QStringLiteral("0")}, "10005"},
        {"purge with a parameter", {QStringLiteral("1081"), kAdmin, QStringLiteral("0")}, "10005"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Code(Send(c.Request)), QLatin1String(c.Code)) << c.Name;
}

TEST_F(PollingTest, PurgingTheSessionHistoryKeepsOpenSessions)
{
    // Writes a session row directly. An empty logoff leaves the Out field out altogether, which is
    // what makes the session open.
    const auto session = [&](const QString& login, const QString& out) {
        QJsonObject s;
        s[QStringLiteral("Login")] = login;
        s[QStringLiteral("On")] = QStringLiteral("2024-06-01T08:00:00Z");
        if (!out.isEmpty())
            s[QStringLiteral("Out")] = out;
        s[QStringLiteral("ClientCode")] = 100;
        State([&](TFakeHxState& state) { return state.Insert(QStringLiteral("sessions"), s); });
    };
    session(QStringLiteral("admin"), QString());
    session(QStringLiteral("valerie"), QStringLiteral("2024-06-01T09:00:00Z"));
    const QString before = Ok({QStringLiteral("1080"), kAdmin, QStringLiteral("0"), QStringLiteral("0")});
    // Exactly the two rows added above: the tokens of the fixture bring no session of their own
    // into the history.
    EXPECT_EQ(before.count(QStringLiteral("<Session>")), 2);
    EXPECT_EQ(before.count(QStringLiteral("<Out>")), 1) << "an open session has no logoff";
    Ok({QStringLiteral("1081"), kAdmin});
    const QString after = Ok({QStringLiteral("1080"), kAdmin, QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_TRUE(after.contains(QStringLiteral("<Login>admin</Login>")));
    EXPECT_FALSE(after.contains(QStringLiteral("<Login>valerie</Login>")));
}

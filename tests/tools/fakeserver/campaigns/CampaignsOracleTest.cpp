/*
 * Drives the fake server through the life of one launched campaign: answers received, validated,
 * refused, accepted and deleted, questionnaires closed, and the campaign removed with its history.
 * Each test starts from four questionnaires, of which the first three are answered, and sends raw
 * request fields whose first entry is the request code. State is read back through the server's
 * own lists, mostly as a string of five counters, so a test sees what a client would see. Ids come
 * from the order of sending and receiving, so a change to the launch or to the answers in the
 * setup shifts the expected numbers in the tests.
 */
#include "CampaignOracleFixture.h"

#include <QRegularExpression>

namespace {

// Both the date of the launch and, with the model, the key by which later requests name the
// campaign. The time part is needed: the same day sent as "2024-06-30" is answered with 10005.
const QString kDate = QStringLiteral("2024-06-30T00:00:00");

// Puts the comment in as it stands, without escaping. Callers must pass text that is already XML,
// such as "a &lt; b", and this also lets a test send a raw CR or TAB.
QString CommentDoc(const QString& comment)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><Comment>%1</Comment></root>").arg(comment);
}

// The text of the first element `name` of `xml`.
QString ElementText(const QString& xml, const QString& name)
{
    // Cuts after the first opening tag, then before the next closing one: "<a>1</a><a>2</a>" gives
    // "1". An element that is missing gives an empty string, and a tag with attributes is not
    // found.
    return xml.section(QStringLiteral("<%1>").arg(name), 1).section(QStringLiteral("</%1>").arg(name), 0, 0);
}

} // namespace

class CampaignAnswersTest : public CampaignOracleTest {
protected:
    void SetUp() override
    {
        Launch(kDate, {QStringLiteral("E01"), QStringLiteral("E02"), QStringLiteral("E03"), QStringLiteral("E04")});
        // Questionnaires are numbered in sending order: one answer each from E01
        // to E03, none from E04.
        for (int i = 0; i < 3; ++i)
            m_answers.push_back(Receive(Questionnaire(i)));
    }

    // Selects every questionnaire afresh at each call, so a later launch extends the numbering.
    // The index starts at 0, Questionnaire(3) being the one sent to E04, and at() throws when n is
    // out of range.
    qint64 Questionnaire(int n)
    {
        return State([](TFakeHxState& s) { return s.Select(QStringLiteral("questionnaires"), [](const QJsonObject&) { return true; }); }).at(static_cast<size_t>(n));
    }
    // Drops the refusal reason; tests that expect a refusal call ReceiveMail themselves. The
    // content given here is what the answer view must return later.
    qint64 Receive(qint64 questionnaire)
    {
        int refusal = 0;
        return ReceiveMail(questionnaire, QStringLiteral("someone@example.org"), QStringLiteral("c"),
                                           QStringLiteral("PGEvPg=="), refusal);
    }
    // NbValid, NbInvalid, NbEnAttente, NbReponse and NbReponseRefuse of the campaign.
    QString Counters()
    {
        // ElementText reads the first match, so these are the counters of the first campaign in
        // the list. Tests that use them launch only one.
        const QString list = Ok({QStringLiteral("1039"), kAdmin, QStringLiteral("0"), QStringLiteral("0")});
        QStringList values;
        // This order fixes how the expected strings are read: "1 1 1 3 0" is one valid, one
        // invalid, one pending, three answers, none refused. The first three add up to the fourth,
        // and refused answers are counted apart.
        for (const char* name : {"NbValid", "NbInvalid", "NbEnAttente", "NbReponse", "NbReponseRefuse"})
            values << ElementText(list, QLatin1String(name));
        return values.join(u' ');
    }
    // An empty token stands for kAdmin. A test passes another one to see how the rights of the
    // caller change the cells.
    QString AnswerList(bool refused, QString token = QString())
    {
        if (token.isEmpty())
            token = kAdmin;
        return Ok({QStringLiteral("1040"), token, QString::number(kModel), kDate, refused ? QStringLiteral("1") : QStringLiteral("0"),
                   QStringLiteral("0"), QStringLiteral("0")});
    }
    // Counts answers in the order SetUp received them. The id stays known after the answer is
    // deleted, which lets a test ask for it again.
    QString Id(int n) const { return QString::number(m_answers.at(static_cast<size_t>(n))); }

    std::vector<qint64> m_answers;
};

TEST_F(CampaignAnswersTest, ValidationsMoveTheCounters)
{
    // An empty Request means that only the counters are checked, as for the starting state.
    struct TStep {
        const char* Name;
        QStringList Request;
        const char* Counters; // valid, invalid, pending, answers, refused
    };
    const QString date = kDate;
    // The steps share one server state, so their order matters and each row holds the totals so
    // far. Deleting the validation of answer 0 turns "1 1 1 3 0" into "0 1 2 3 0": the answer is
    // pending again, not gone. Only the last step lowers the number of answers.
    const TStep steps[] = {
        {"start", {}, "0 0 3 3 0"},
        {"validate", {QStringLiteral("1041"), kValidator, Id(0), CommentDoc(QStringLiteral("fine"))}, "1 0 2 3 0"},
        {"invalidate", {QStringLiteral("1042"), kValidator, Id(1), CommentDoc(QStringLiteral("a &lt; b"))}, "1 1 1 3 0"},
        {"comment", {QStringLiteral("1072"), kValidator, Id(1), CommentDoc(QStringLiteral("again"))}, "1 1 1 3 0"},
        {"delete the validation of one answer", {QStringLiteral("1055"), kValidator, Id(0)}, "0 1 2 3 0"},
        {"validate again", {QStringLiteral("1041"), kValidator, Id(2), CommentDoc(QString())}, "1 1 1 3 0"},
        {"delete the campaign's validations", {QStringLiteral("1054"), kAdmin, QString::number(kModel), date}, "0 0 3 3 0"},
        {"delete an answer", {QStringLiteral("1076"), kAdmin, Id(2)}, "0 0 2 2 0"},
    };
    for (const TStep& s : steps) {
        // Taken before the request, because each change must give a strictly greater mark. This
        // holds for the comment step too, which moves no counter.
        const QString before = LastChange(TFakeHxState::PageCampaigns);
        if (!s.Request.isEmpty()) {
            Ok(s.Request);
            EXPECT_GT(LastChange(TFakeHxState::PageCampaigns), before) << s.Name;
        }
        EXPECT_EQ(Counters(), QLatin1String(s.Counters)) << s.Name;
    }
    EXPECT_EQ(Code(Send({QStringLiteral("1027"), kAdmin, Id(2)})), QLatin1String("3001")) << "the deleted answer is gone";
}

TEST_F(CampaignAnswersTest, TheAnswerTableShowsLinesEntitiesAndRights)
{
    // One answer is validated first, so that the table has both a validated entity and a validator
    // to show.
    Ok({QStringLiteral("1041"), kValidator, Id(0), CommentDoc(QStringLiteral("ok"))});
    const QString admin = AnswerList(false);
    // Takes everything from the third tab-separated field on, which must be the start of the XML.
    EXPECT_TRUE(admin.section(u'\t', 2).startsWith(QLatin1String("<?xml"))) << "two leading fields";
    EXPECT_EQ(admin.count(QStringLiteral("<Line>")), 4) << "three answers and one questionnaire without answer";
    EXPECT_EQ(admin.count(QStringLiteral("<Entity ")), 4);
    // Attributes and their order are compared as text here, so a change in how the table is
    // written fails these checks even if the XML means the same.
    EXPECT_TRUE(admin.contains(QStringLiteral("<Entity HasAnswers=\"1\" ValidationStatus=\"1\">")));
    EXPECT_TRUE(admin.contains(QStringLiteral("<Entity HasAnswers=\"0\" ValidationStatus=\"0\">")));
    EXPECT_TRUE(admin.contains(QStringLiteral("<QId>%1</QId>").arg(Questionnaire(3))));
    EXPECT_TRUE(admin.contains(QStringLiteral("<Column Name=\"ENTITE\" Idx=\"22\" Ombrel=\"1\" U=\"6\" T=\"System.String\"/>")));
    EXPECT_TRUE(admin.contains(QStringLiteral("<Cell Idx=\"6\">valerie</Cell>"))) << "the validator";
    // valerie may validate but not accept refused answers nor close questionnaires.
    const QString valerie = AnswerList(false, kValidator);
    EXPECT_TRUE(valerie.contains(QStringLiteral("<Cell Idx=\"11\">1</Cell>")));
    EXPECT_FALSE(valerie.contains(QStringLiteral("<Cell Idx=\"16\">1</Cell>")));
    // Counterpart of the check before it: the same cell is 1 for the admin, so its absence for the
    // validator comes from the rights and not from a column that is never set.
    EXPECT_TRUE(admin.contains(QStringLiteral("<Cell Idx=\"16\">1</Cell>")));

    const QString view = Ok({QStringLiteral("1027"), kValidator, Id(1)});
    EXPECT_EQ(ElementText(view, QStringLiteral("BlobName")), QStringLiteral("Annual.qstx"));
    EXPECT_EQ(ElementText(view, QStringLiteral("Data")), QStringLiteral("PGEvPg=="));
    // Questionnaire 3 has no answer, and the view of what was sent must work all the same.
    const QString sent = Ok({QStringLiteral("1044"), kValidator, QString::number(Questionnaire(3))});
    EXPECT_EQ(ElementText(sent, QStringLiteral("Data")), kModelData) << "the model's questionnaire was sent";
    EXPECT_EQ(ElementText(sent, QStringLiteral("BlobName")), QStringLiteral("Annual.qstx"));
}

TEST_F(CampaignAnswersTest, RefusedAnswersWaitForAcceptance)
{
    // Closes only the questionnaire of E04, with flag 0; the mail that follows must then be kept
    // as refused.
    Ok({QStringLiteral("1082"), kAdmin, QString::number(Questionnaire(3)), QStringLiteral("0")});
    // Starts at a value that no check expects, so a call that leaves it alone cannot pass.
    int refusal = -1;
    const qint64 refused = ReceiveMail(Questionnaire(3), QStringLiteral("e04@example.org"), QString(), QString(), refusal);
    EXPECT_EQ(refusal, 2);
    EXPECT_EQ(Counters(), QLatin1String("0 0 3 3 1"));
    const QString list = AnswerList(true);
    EXPECT_EQ(list.count(QStringLiteral("<Line>")), 1);
    // The list shows the same reason, 2, that ReceiveMail gave. A closed campaign gives 1 instead.
    EXPECT_TRUE(list.contains(QStringLiteral("<Cell Idx=\"9\">2</Cell>")));
    EXPECT_EQ(Code(Send({QStringLiteral("1041"), kAdmin, QString::number(refused), CommentDoc(QString())})), QLatin1String("10005"));
    // The missing right must also leave the answer as it was, since the admin accepts the same one
    // next.
    EXPECT_EQ(Code(Send({QStringLiteral("1070"), kValidator, QString::number(refused)})), QLatin1String("10008"));
    Ok({QStringLiteral("1070"), kAdmin, QString::number(refused)});
    // Acceptance moves the answer from refused to pending: "0 0 3 3 1" becomes "0 0 4 4 0". From
    // then on it is no longer refused, so a second acceptance fails.
    EXPECT_EQ(Counters(), QLatin1String("0 0 4 4 0"));
    EXPECT_EQ(Code(Send({QStringLiteral("1070"), kAdmin, QString::number(refused)})), QLatin1String("10005"));
}

TEST_F(CampaignAnswersTest, ClosingForPastAndFutureReachesLaterLaunches)
{
    // Flag 1, unlike the 0 used for a single questionnaire, must also reach questionnaires that
    // are sent later.
    Ok({QStringLiteral("1082"), kAdmin, QString::number(Questionnaire(0)), QStringLiteral("1")});
    Launch(QStringLiteral("2024-07-31T00:00:00"), {QStringLiteral("E01")});
    int refusal = -1;
    // The first launch used indexes 0 to 3, so index 4 is the one sent to E01 by the second
    // launch.
    ReceiveMail(Questionnaire(4), QString(), QString(), QString(), refusal);
    EXPECT_EQ(refusal, 2) << "the questionnaire sent after the closing was closed";
}

TEST_F(CampaignAnswersTest, DeletingACampaignTakesItsHistoryWhenAsked)
{
    const QString runs = Ok({QStringLiteral("1029"), kAdmin, QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_EQ(runs.count(QStringLiteral("<Run>")), 1);
    // The last field set to 1 asks for the history to go as well, which the empty run list then
    // shows. Leaving the field out is answered with 10005.
    Ok({QStringLiteral("1069"), kAdmin, QString::number(kModel), kDate, QStringLiteral("1")});
    EXPECT_FALSE(Ok({QStringLiteral("1039"), kAdmin, QStringLiteral("0"), QStringLiteral("0")}).contains(QStringLiteral("<Campaign>")));
    EXPECT_EQ(Ok({QStringLiteral("1029"), kAdmin, QStringLiteral("0"), QStringLiteral("0")}).count(QStringLiteral("<Run>")), 0);
    EXPECT_EQ(Code(Send({QStringLiteral("1040"), kAdmin, QString::number(kModel), kDate, QStringLiteral("0"), QStringLiteral("0"),
                         QStringLiteral("0")})),
              QLatin1String("3001"));
    EXPECT_EQ(Code(Send({QStringLiteral("1027"), kAdmin, Id(0)})), QLatin1String("3001"));
}

TEST_F(CampaignAnswersTest, BadCampaignRequestsGetTheServersError)
{
    const QString model = QString::number(kModel);
    struct TCase {
        const char* Name;
        QStringList Request;
        const char* Code;
    };
    // The codes separate four causes: 10003 for no token, 10008 for a missing right, 3001 for
    // something well formed that does not exist, 10005 for a bad field or an unfit state. So "-3"
    // gives 3001 but "3x" gives 10005. Reopening the open campaign gives 10005 to the admin and
    // 10008 to the validator, so the right is checked before the state.
    const TCase cases[] = {
        {"list without token", {QStringLiteral("1039"), QString(), QStringLiteral("0"), QStringLiteral("0")}, "10003"},
        {"answers without their last field", {QStringLiteral("1040"), kAdmin, model, kDate, QStringLiteral("0"), QStringLiteral("0")}, "10005"},
        {"answers with a date without time", {QStringLiteral("1040"), kAdmin, model, QStringLiteral("2024-06-30"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}, "10005"},
        {"answers with a date in French form", {QStringLiteral("1040"), kAdmin, model, QStringLiteral("30/06/2024"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}, "10005"},
        {"answers with a refused flag of 2", {QStringLiteral("1040"), kAdmin, model, kDate, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0")}, "10005"},
        {"answers of another date", {QStringLiteral("1040"), kAdmin, model, QStringLiteral("2024-05-31T00:00:00"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}, "3001"},
        {"validation without comment", {QStringLiteral("1041"), kAdmin, Id(0), QStringLiteral("<?xml version=\"1.0\"?><root/>")}, "10005"},
        {"validation with a raw CR", {QStringLiteral("1041"), kAdmin, Id(0), CommentDoc(QStringLiteral("a\rb"))}, "10005"},
        {"validation with a raw TAB", {QStringLiteral("1041"), kAdmin, Id(0), CommentDoc(QStringLiteral("a\tb"))}, "10005"},
        {"validation of an unknown answer", {QStringLiteral("1041"), kAdmin, QStringLiteral("999"), CommentDoc(QString())}, "3001"},
        {"validation of a negative id", {QStringLiteral("1042"), kAdmin, QStringLiteral("-3"), CommentDoc(QString())}, "3001"},
        {"validation of an id that is no number", {QStringLiteral("1042"), kAdmin, QStringLiteral("3x"), CommentDoc(QString())}, "10005"},
        {"view of a questionnaire without the right", {QStringLiteral("1103"), kValidator, QString::number(Questionnaire(0))}, "10008"},
        {"view of an unknown questionnaire", {QStringLiteral("1044"), kAdmin, QStringLiteral("999")}, "3001"},
        {"reopen of an open campaign", {QStringLiteral("1071"), kAdmin, model, kDate}, "10005"},
        {"reopen without the right", {QStringLiteral("1071"), kValidator, model, kDate}, "10008"},
        {"deletion without its flag", {QStringLiteral("1069"), kAdmin, model, kDate}, "10005"},
        {"deletion of another model's campaign", {QStringLiteral("1069"), kAdmin, QStringLiteral("20"), kDate, QStringLiteral("0")}, "3001"},
        {"validations of an unknown campaign", {QStringLiteral("1054"), kAdmin, model, QStringLiteral("2020-01-31T00:00:00")}, "3001"},
        {"closing a questionnaire with a flag in words", {QStringLiteral("1082"), kAdmin, QString::number(Questionnaire(0)), QStringLiteral("true")}, "10005"},
        {"accepting an answer that was not refused", {QStringLiteral("1070"), kAdmin, Id(0)}, "10005"},
    };
    for (const TCase& c : cases) {
        // Cleared for each case, so that the count after it shows exactly one complaint per
        // refused request.
        m_oracle.ClearComplaints();
        EXPECT_EQ(Code(Send(c.Request)), QLatin1String(c.Code)) << c.Name;
        EXPECT_EQ(Complaints().size(), 1) << c.Name;
    }
    EXPECT_EQ(Counters(), QLatin1String("0 0 3 3 0")) << "no refused request changed anything";
}

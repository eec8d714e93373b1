// The demo data of the campaign side, loaded as "./setup.sh run" loads it:
// it must load whole, and what it shows must be what it says.

#include "CampaignOracleFixture.h"

namespace {

// Builds its own server and logs on with real requests, where the other campaign tests use the
// tokens of their fixture. What it checks therefore depends on the demo files alone.
class DemoWorkflowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        // The path is joined at compile time from the HX_SOURCE_DIR macro. A failed ASSERT here
        // keeps the test body from running, so no test works on half-loaded data.
        ASSERT_TRUE(m_oracle.LoadDemo(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo"), why)) << why.toStdString();
        m_admin = Logon(QStringLiteral("admin"), QStringLiteral("Admin#2026"));
        ASSERT_FALSE(m_admin.isEmpty());
    }

    // Returns the session token, the second field of an OK reply, or an empty string when the
    // logon is refused. The encryption gives the IV first, but the request carries the cipher
    // before it.
    QString Logon(const QString& login, const QString& password)
    {
        QString iv;
        QString cipher;
        EXPECT_TRUE(EncryptPasswordAES(password, iv, cipher));
        const QString reply = Send({QStringLiteral("100"), QStringLiteral("10"), login, cipher, iv, QStringLiteral("1")});
        return reply.startsWith(QLatin1String("OK\t")) ? reply.section(u'\t', 1, 1) : QString();
    }
    // Fields are joined with tabs and not escaped, so a field must not contain a tab.
    QString Send(const QStringList& fields)
    {
        return QString::fromUtf8(m_core.Handle(fields.join(u'\t').toUtf8(), false, QString()).Body);
    }
    // Puts the admin token right after the request code, so params must hold at least that code.
    // The reply keeps its leading "OK" field, and it is returned even when the check fails.
    QString Admin(const QStringList& params)
    {
        QStringList fields = params;
        fields.insert(1, m_admin);
        const QString reply = Send(fields);
        EXPECT_TRUE(reply.startsWith(QLatin1String("OK\t"))) << reply.toStdString();
        return reply;
    }
    // The element texts of every `name` in `xml`, in order.
    static QStringList Texts(const QString& xml, const QString& name)
    {
        // Finds opening tags without attributes and reads up to the closing one:
        // "<a>1</a><a>2</a>" gives "1" and "2". No match gives an empty list.
        QStringList texts;
        const QString open = QStringLiteral("<%1>").arg(name);
        for (qsizetype at = xml.indexOf(open); at >= 0; at = xml.indexOf(open, at + 1))
            texts << xml.mid(at + open.size()).section(QStringLiteral("</%1>").arg(name), 0, 0);
        return texts;
    }

    // The order of these three matters: members are built as declared, and each of the later ones
    // takes those above it.
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeHxOracle m_oracle{m_core, m_system};
    QString m_admin;
};

} // namespace

TEST_F(DemoWorkflowTest, CampaignsShowEveryStateOfAnAnswer)
{
    const QString campaigns = Admin({QStringLiteral("1039"), QStringLiteral("0"), QStringLiteral("0")});
    // Sets the list order that the columns below follow. Two campaigns share 2026-12-31, so a date
    // alone does not name one and requests send the model with it.
    EXPECT_EQ(Texts(campaigns, QStringLiteral("DateArrete")).join(u' '), QLatin1String("2026-06-30 2026-12-31 2026-09-30 2026-12-31"));
    struct TRow {
        const char* Counter;
        const char* Values; // per campaign, in list order
    };
    // Read by column, the numbers must agree: the first campaign has 1 valid, 1 invalid and 1
    // pending, which make its 3 answers, and its refused one is not among them.
    const TRow rows[] = {
        {"NbQstSent", "3 4 2 1"}, {"NbQstReponse", "2 2 1 1"}, {"NbReponse", "3 2 1 1"}, {"NbReponseRefuse", "1 1 0 0"},
        {"NbValid", "1 1 0 0"},   {"NbInvalid", "1 0 0 0"},    {"NbEnAttente", "1 1 1 1"}, {"Status", "1 0 0 0"},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(Texts(campaigns, QLatin1String(r.Counter)).join(u' '), QLatin1String(r.Values)) << r.Counter;

    const QString refused = Admin({QStringLiteral("1040"), QStringLiteral("101"), QStringLiteral("2026-12-31T00:00:00"),
                                   QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_EQ(refused.count(QStringLiteral("<Line>")), 1);
    EXPECT_TRUE(refused.contains(QStringLiteral("<Cell Idx=\"9\">2</Cell>"))) << "refused: questionnaire closed";

    const QString answer = Admin({QStringLiteral("1027"), QStringLiteral("6001")});
    const QString data = answer.section(QStringLiteral("<Data>"), 1).section(QStringLiteral("</Data>"), 0, 0);
    // The data is Base64 text; once decoded, "PK" is how a ZIP file begins.
    EXPECT_TRUE(QByteArray::fromBase64(data.toLatin1()).startsWith("PK")) << "the answer file of the demo";
}

TEST_F(DemoWorkflowTest, ActionsOfEveryTypeViewAndRun)
{
    const QString list = Admin({QStringLiteral("1024"), QStringLiteral("0"), QStringLiteral("0")});
    QStringList types = Texts(list, QStringLiteral("Type"));
    // Several actions may share a type, so repeats are dropped before comparing. Sorting as text
    // is enough because each type is a single digit.
    types.removeDuplicates();
    types.sort();
    EXPECT_EQ(types.join(u' '), QLatin1String("0 1 2 3 4 5 6"));
    for (const QString& id : Texts(list, QStringLiteral("AId")))
        EXPECT_TRUE(Admin({QStringLiteral("1037"), id}).contains(QStringLiteral("<Action "))) << id.toStdString();

    // The request itself succeeds, and the error text comes as the last field of an OK reply.
    EXPECT_EQ(Admin({QStringLiteral("1053"), QStringLiteral("900005")}), QStringLiteral("OK\t3\t5002\t0\tIncorrect syntax near 'updte'"));
    EXPECT_EQ(Texts(Admin({QStringLiteral("1029"), QStringLiteral("0"), QStringLiteral("0")}), QStringLiteral("ACSId")).size(), 7);

    // The reminder of the open campaign offers its three correspondents.
    const QString prepared = Admin({QStringLiteral("1034"), QStringLiteral("306"),
                                    QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><DateArrete>2026-12-31T00:00:00</DateArrete></root>")});
    EXPECT_EQ(prepared.count(QStringLiteral("<VS ")), 3);
    EXPECT_TRUE(prepared.contains(QStringLiteral("Name=\"Relance budget\"")));
    // Only the messages a reminder mails: the run form picks the first it is given.
    EXPECT_EQ(prepared.count(QStringLiteral("<Message ")), 1);
}

TEST_F(DemoWorkflowTest, PollingTakesTheWaitingMail)
{
    // Drops the "OK" field and keeps the id of the run, which the next requests need.
    const QString polling = Admin({QStringLiteral("1046")}).section(u'\t', 1);
    QString state;
    // The status request takes no token, so it goes through Send. The limit of five makes a run
    // that never ends fail the check below instead of looping forever.
    for (int i = 0; i < 5 && state != QLatin1String("0"); ++i)
        state = Send({QStringLiteral("16"), polling}).section(u'\t', 1);
    EXPECT_EQ(state, QStringLiteral("0"));
    EXPECT_TRUE(Admin({QStringLiteral("1079"), polling}).contains(QStringLiteral("received for questionnaire 5009")));
    // The run made just above is among the four.
    EXPECT_EQ(Admin({QStringLiteral("1077"), QStringLiteral("0"), QStringLiteral("0")}).count(QStringLiteral("<Polling>")), 4);
    EXPECT_EQ(Admin({QStringLiteral("1080"), QStringLiteral("0"), QStringLiteral("0")}).count(QStringLiteral("<Session>")), 3);
}

TEST_F(DemoWorkflowTest, TheManagerValidatesWithTheRightsOfGroups)
{
    const QString gestion = Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_FALSE(gestion.isEmpty());
    const QString comment = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><Comment>vu</Comment></root>");
    // Goes through Send with this user's own token, because Admin would add the admin's and hide a
    // missing right. The pair of requests shows both sides: validating is allowed, reading the
    // session history is not.
    EXPECT_TRUE(Send({QStringLiteral("1041"), gestion, QStringLiteral("6005"), comment}).startsWith(QLatin1String("OK\t")));
    EXPECT_TRUE(Send({QStringLiteral("1080"), gestion, QStringLiteral("0"), QStringLiteral("0")}).startsWith(QLatin1String("ERR\t10008\t")));
}

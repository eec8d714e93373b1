/*
 * Builds a fresh in-process fake server for each test and talks to it without a network: request
 * fields are joined by TABs, handed to the core, and the text of the reply is taken apart again.
 * The constructor loads the JSON data, adds messages and logs both users on, so a test starts with
 * two open sessions. The helpers build on each other: XML builders feed the request helpers, which
 * go through Send, and Launch chains insert, run and polling. State and what rests on it skip the
 * request path and work on the server's state directly.
 */
#pragma once
// The stateful fake server with every module, driven by request texts
// written here by hand: an administrator and a validator whose group gives
// a few rights on the model, two models, the first with its messages and
// five correspondents, one of them without an e-mail address.

#include "common/crypto/PasswordEncryption.h"
#include "fakeserver/FakeModuleActions.h"
#include "fakeserver/FakeHxOracle.h"

#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class CampaignOracleTest : public ::testing::Test {
protected:
    // These ids are repeated as literals in the JSON of the constructor, so change both together.
    // The validator's group is attached to model 10 only.
    static constexpr qint64 kModel = 10;
    static constexpr qint64 kOtherModel = 20;
    // The same text as the Data of both models in the JSON; the copies must stay equal if a test
    // compares against this one.
    static inline const QString kModelData = QStringLiteral("UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==");

    // The validator's rights: list campaigns and answers, view answers and
    // sent questionnaires, validate.
    static QString ValidatorRights()
    {
        QString rights(128, u'0');
        // Right 0 is the last character, so right n sits at index 127 - n: right 3 is at index 124
        // and right 60 at index 67.
        for (int right : {3, 4, 20, 23, 60})
            rights[127 - right] = u'1';
        return rights;
    }

    CampaignOracleTest()
    {
        const QString data = QStringLiteral(R"({
          "users": [
            {"Id": 1, "Login": "admin", "Password": "Admin#1", "Privilege": 1, "IsGest": true},
            {"Id": 2, "Login": "valerie", "Password": "Valerie#1", "Privilege": 0, "IsGest": false, "Groups": {"10": [7]}}
          ],
          "groups": [{"Id": 7, "Name": "Valideurs", "Rights": "%1"}],
          "models": [
            {"Id": 10, "Name": "Enquête annuelle", "Type": 0, "Project": "Demo", "BlobName": "Annual.qstx", "Data": "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="},
            {"Id": 20, "Name": "Budget", "Type": 0, "Project": "Demo", "BlobName": "Budget.qstx", "Data": "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="}
          ]
        })").arg(ValidatorRights());
        // Sections load in name order; the correspondents need their model first.
        const QString entities = QStringLiteral(R"({
          "entities": [
            {"ModelId": 10, "Entity": "E01", "Name": "Entity E01", "Region": "North", "EMail": "e01@example.org"},
            {"ModelId": 10, "Entity": "E02", "Name": "Entity E02", "Region": "North", "EMail": "e02@example.org"},
            {"ModelId": 10, "Entity": "E03", "Name": "Entity E03", "Region": "South", "EMail": "e03@example.org"},
            {"ModelId": 10, "Entity": "E04", "Name": "Entity E04", "Region": "South", "EMail": "e04@example.org"},
            {"ModelId": 10, "Entity": "E05", "Name": "Entity E05", "Region": "South", "EMail": ""}
          ]
        })");
        QString why;
        // EXPECT and not ASSERT, since the fatal form returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(m_oracle.LoadSections(data.toUtf8(), why)) << why.toStdString();
        EXPECT_TRUE(m_oracle.LoadSections(entities.toUtf8(), why)) << why.toStdString();
        // Only the first model gets messages. LaunchRun embeds id 31 with type 0, so this line and
        // that call must agree.
        AddMessage(31, kModel, 0, QStringLiteral("Envoi"));
        AddMessage(32, kModel, 5, QStringLiteral("Relance"));
        AddMessage(33, kModel, 4, QStringLiteral("Fin"));
        AddMessage(34, kModel, 6, QStringLiteral("Restitution"));
        // The logons need the users loaded above. Requests that carry a session work only after
        // this point.
        kAdmin = Logon(QStringLiteral("admin"), QStringLiteral("Admin#1"));
        kValidator = Logon(QStringLiteral("valerie"), QStringLiteral("Valerie#1"));
    }

    QString Logon(const QString& login, const QString& password)
    {
        QString iv;
        QString cipher;
        EXPECT_TRUE(EncryptPasswordAES(password, iv, cipher));
        // The encryption yields the iv along with the cipher, and both must travel in the same
        // request.
        const QString reply = Send({QStringLiteral("100"), QStringLiteral("10"), login, cipher, iv, QStringLiteral("1")});
        EXPECT_TRUE(reply.startsWith(QLatin1String("OK\t"))) << reply.toStdString();
        // The session is the second TAB field and is sent back as the second field of later
        // commands. A refused logon is recorded as a failure but still returns that field.
        return reply.section(u'\t', 1, 1);
    }

    template <class F>
    auto State(F&& work)
    {
        // The plain auto return type drops references, so work that returns a reference into the
        // state gives the test a copy.
        return m_oracle.WithState(std::forward<F>(work));
    }
    QString LastChange(TFakeHxState::TPage page)
    {
        return State([page](TFakeHxState& s) { return s.LastChange(page); });
    }
    QStringList Complaints() const { return m_oracle.Complaints(); }
    // A mail that polling takes, handed straight to the campaigns.
    qint64 ReceiveMail(qint64 questionnaire, const QString& email, const QString& comment, const QString& data, int& refusal)
    {
        // The refusal is an out-parameter filled through the reference capture, beside the
        // returned number.
        return State([&](TFakeHxState& s) { return TFakeHxCampaigns(s).Receive(questionnaire, email, comment, data, refusal); });
    }

    void AddMessage(qint64 id, qint64 model, int type, const QString& name)
    {
        QJsonObject m;
        // Both ids go in as decimal text, while Type stays a number. The record is put straight
        // into the state, so no session is needed and the constructor can call this before the
        // logons.
        m[QStringLiteral("Id")] = QString::number(id);
        m[QStringLiteral("ModelId")] = QString::number(model);
        m[QStringLiteral("Type")] = type;
        m[QStringLiteral("Name")] = name;
        m[QStringLiteral("Subject")] = QStringLiteral("[[MODEL_NAME]]");
        State([&](TFakeHxState& s) { return s.Put(QStringLiteral("messages"), m); });
    }

    // The reply to the request made of `fields` joined by TABs.
    QString Send(const QStringList& fields)
    {
        // A TAB inside a field would split it and shift the fields after it.
        return QString::fromUtf8(m_core.Handle(fields.join(u'\t').toUtf8(), false, QString()).Body);
    }
    // The payload of a reply that must be OK.
    QString Ok(const QStringList& fields)
    {
        const QString reply = Send(fields);
        EXPECT_TRUE(reply.startsWith(QLatin1String("OK\t"))) << fields.join(u'|').toStdString() << " -> " << reply.toStdString();
        // Cuts "OK" and its TAB and keeps later TABs: a reply of OK, 42, x gives 42, TAB, x. After
        // a reply that is not OK the test goes on with whatever is left.
        return reply.mid(3);
    }
    static QString Code(const QString& reply)
    {
        // An ERR reply gives its second field, the error code; another reply gives its first, so
        // success reads as "OK".
        return reply.startsWith(QLatin1String("ERR\t")) ? reply.section(u'\t', 1, 1) : reply.section(u'\t', 0, 0);
    }

    // An XML parameter as the client writes it.
    static QString Doc(const QString& body)
    {
        // The XML declaration may stand only at the very start, so wrap a document once.
        // InsertAction and LaunchRun already do it for their callers.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + body;
    }
    static QString Message(qint64 id, int type)
    {
        return QStringLiteral("<Message Id=\"%1\" Type=\"%2\" Name=\"m\"><Subject>s</Subject><BodyText>b</BodyText><CC/><BCC/>"
                              "<ReplyTo/><ToOverride/><Auto To=\"0\" CC=\"0\" BCC=\"0\"/></Message>")
            .arg(id)
            .arg(type);
    }
    // A kernel entry; E05 has no address, as in the correspondents.
    static QString Set(const QString& entity)
    {
        const QString address = entity == QLatin1String("E05") ? QString() : entity.toLower() + QStringLiteral("@example.org");
        return QStringLiteral("<VS><V C=\"ENTITE\" T=\"System.String\" U=\"6\">%1</V><V C=\"EMAIL\" T=\"System.String\" "
                              "U=\"1\">%2</V></VS>")
            .arg(entity, address);
    }
    // A fragment without XML declaration, which InsertAction wraps in a root. ENTITE and EMAIL are
    // the column names that Set writes, and Annual.qstx is the BlobName of model 10.
    static QString LaunchXml()
    {
        return QStringLiteral("<Action CommandTimeout=\"600\"><AuthEMailRedirecting>1</AuthEMailRedirecting>"
                              "<AddressBook><TableName>BOOK</TableName><AxeEMail>EMAIL</AxeEMail></AddressBook>"
                              "<AffectationRuleTable><TableName>RULES</TableName><AxeLinkAddrBook>ENTITE</AxeLinkAddrBook>"
                              "<DiffusionAxis>ENTITE</DiffusionAxis></AffectationRuleTable><TaggedQstName>Annual.qstx</TaggedQstName>"
                              "<PublicationFlags>0</PublicationFlags><PersoErrorAsErrors>1</PersoErrorAsErrors><AuthentMode>0</AuthentMode>"
                              "<AddValidationAxes/><AddVisualizationAxes/><Compartments/></Action>");
    }
    static QString LaunchRun(const QString& date, bool diag, bool preview, const QStringList& entities)
    {
        QString kernel;
        for (const QString& e : entities)
            kernel += Set(e);
        // The five-text form of arg replaces in a single pass, so a percent sign in the message or
        // kernel is not taken for a placeholder. An empty entity list gives an empty Kernel
        // element.
        return Doc(QStringLiteral("<root><DateArrete>%1</DateArrete><DoSign>0</DoSign><DoCryptAnswer>0</DoCryptAnswer>"
                                  "<DiagMode>%2</DiagMode><Preview>%3</Preview>%4<Kernel>%5</Kernel></root>")
                       .arg(date, diag ? QStringLiteral("1") : QStringLiteral("0"), preview ? QStringLiteral("1") : QStringLiteral("0"),
                            Message(31, 0), kernel));
    }

    qint64 InsertAction(int type, const QString& name, const QString& actionXml, qint64 model = kModel)
    {
        // Always sent in the administrator's session. The payload must be just the new id, since
        // toLongLong gives 0 for text that is not a number.
        return Ok({QStringLiteral("1033"), kAdmin, QString::number(type), name, QStringLiteral("d"), QString::number(model),
                   Doc(QStringLiteral("<root>%1</root>").arg(actionXml))})
            .toLongLong();
    }
    // The states the status command gives for a run until it ends.
    QStringList Timeline(qint64 run)
    {
        QStringList states;
        // The bound keeps a run whose state goes on changing from hanging the test.
        for (int i = 0; i < 5; ++i) {
            const QString payload = Ok({QStringLiteral("1053"), kAdmin, QString::number(run)});
            states << payload.section(u'\t', 0, 0);
            // Two equal states in a row count as the end: polls of 1, 2, 2 stop at the third.
            if (states.size() >= 2 && states.last() == states.at(states.size() - 2))
                break;
        }
        // Drops the repeated state, so 1, 2, 2 becomes 1, 2. At least two polls are made, so the
        // list is never empty and callers may use last().
        states.removeLast();
        return states;
    }
    // A launch run of the model that has ended, with questionnaires sent to `entities`.
    void Launch(const QString& date, const QStringList& entities)
    {
        const qint64 action = InsertAction(0, QStringLiteral("Launch ") + date, LaunchXml());
        const qint64 run = Ok({QStringLiteral("1026"), kAdmin, QString::number(action), LaunchRun(date, false, false, entities)}).toLongLong();
        // State 2 is the ended one expected here. A failed ASSERT leaves only this helper; the
        // calling test goes on unless it checks for fatal failures.
        ASSERT_EQ(Timeline(run).last(), QStringLiteral("2"));
    }

    // Members are built in declaration order and destroyed in reverse. The system holds on to the
    // core and the oracle takes both, so keep this order.
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeHxOracle m_oracle{m_core, m_system};
    // Sessions filled in by the constructor, not constants despite the prefix.
    QString kAdmin;
    QString kValidator;
};

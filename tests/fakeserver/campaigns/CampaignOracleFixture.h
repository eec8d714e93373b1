/*
 * Lets campaign tests talk to the fake server in process, without a network. The constructor
 * connects the campaign side to the core and fills the state; tests then send tab-joined fields
 * with Send or Ok and build XML parameters with the static helpers. InsertAction, Launch and
 * Timeline chain these into the usual sequence: create an action, start a run of it, and poll its
 * status until it settles. Log lines of the campaign side gather in m_log.
 */
#pragma once
// A stateful fake server with the campaign side installed, driven by request
// texts written here by hand: two users (an administrator and a validator
// with a few rights), one model with its messages and five correspondents,
// one of them without an e-mail address.

#include "fakeserver/FakeHxCampaignSide.h"
#include "fakeserver/FakeHxSystem.h"

#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <ostream>
#include <set>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class CampaignOracleTest : public ::testing::Test {
protected:
    static constexpr qint64 kModel = 10;
    static constexpr qint64 kOtherModel = 20;
    static inline const QString kAdmin = QStringLiteral("T-ADMIN");
    static inline const QString kValidator = QStringLiteral("T-VALID");

    CampaignOracleTest()
    {
        TFakeCampaignHooks hooks;
        // The second field of the requests built here is one of the two tokens; any other token
        // gives an empty login.
        hooks.LoginOf = [](const QString& token) {
            return token == kAdmin ? QStringLiteral("admin") : token == kValidator ? QStringLiteral("valerie") : QString();
        };
        // valerie lists campaigns and answers, views answers and validates.
        hooks.HasRight = [](const QString& login, int right) {
            static const std::set<int> valerie = {3, 4, 20, 23, 60};
            return login == QLatin1String("admin") || valerie.count(right) != 0;
        };
        hooks.Log = [this](const QString& line) { m_log << line; };
        m_side = std::make_unique<TFakeHxCampaignSide>(m_state, hooks);
        m_side->Install([this](qint32 code, TFakeHxCore::THandler h) {
            // Each handler is wrapped so that campaign requests take turns on the shared state.
            // The handler is captured by copy because the wrapper outlives this call. The mutex is
            // not recursive, so a handler must not send another campaign request through the core,
            // or it would wait for itself.
            m_core.SetHandler(code, [this, h](const TFakeRequest& r) {
                std::lock_guard<std::mutex> lock(m_lock);
                return h(r);
            });
        });
        AddModel(kModel, QStringLiteral("Enquête annuelle"), QStringLiteral("Annual.qstx"));
        AddModel(kOtherModel, QStringLiteral("Budget"), QStringLiteral("Budget.qstx"));
        // LaunchRun quotes message 31 with type 0, so this id and type must stay in step with it.
        AddMessage(31, kModel, 0, QStringLiteral("Envoi"));
        AddMessage(32, kModel, 5, QStringLiteral("Relance"));
        AddMessage(33, kModel, 4, QStringLiteral("Fin"));
        AddMessage(34, kModel, 6, QStringLiteral("Restitution"));
        const QStringList keys = {QStringLiteral("E01"), QStringLiteral("E02"), QStringLiteral("E03"), QStringLiteral("E04"),
                                  QStringLiteral("E05")};
        for (const QString& key : keys) {
            QJsonObject e;
            e[QStringLiteral("ModelId")] = QString::number(kModel);
            e[QStringLiteral("Entity")] = key;
            e[QStringLiteral("Name")] = QStringLiteral("Entity ") + key;
            // The keys compare as text, which puts E01 and E02 in North and E03 to E05 in South.
            e[QStringLiteral("Region")] = key < QLatin1String("E03") ? QStringLiteral("North") : QStringLiteral("South");
            // Set builds the address by the same rule, so that a kernel entry agrees with its
            // correspondent; change both together.
            e[QStringLiteral("EMail")] = key == QLatin1String("E05") ? QString() : key.toLower() + QStringLiteral("@example.org");
            m_state.Insert(QStringLiteral("entities"), e);
        }
    }

    void AddModel(qint64 id, const QString& name, const QString& blob)
    {
        QJsonObject m;
        // Ids are stored as text here and in the messages and entities, whereas Type is stored as
        // a number.
        m[QStringLiteral("Id")] = QString::number(id);
        m[QStringLiteral("Name")] = name;
        m[QStringLiteral("BlobName")] = blob;
        m[QStringLiteral("Project")] = QStringLiteral("Demo");
        m[QStringLiteral("Type")] = 0;
        m_state.Put(QStringLiteral("models"), m);
    }
    void AddMessage(qint64 id, qint64 model, int type, const QString& name)
    {
        QJsonObject m;
        m[QStringLiteral("Id")] = QString::number(id);
        m[QStringLiteral("ModelId")] = QString::number(model);
        m[QStringLiteral("Type")] = type;
        m[QStringLiteral("Name")] = name;
        m[QStringLiteral("Subject")] = QStringLiteral("[[MODEL_NAME]]");
        m_state.Put(QStringLiteral("messages"), m);
    }

    // The reply to the request made of `fields` joined by TABs.
    QString Send(const QStringList& fields)
    {
        // The tab is the field separator, so a field must not contain one itself, or the fields
        // after it would shift.
        return QString::fromUtf8(m_core.Handle(fields.join(u'\t').toUtf8(), false, QString()).Body);
    }
    // The payload of a reply that must be OK.
    QString Ok(const QStringList& fields)
    {
        const QString reply = Send(fields);
        EXPECT_TRUE(reply.startsWith(QLatin1String("OK\t"))) << fields.join(u'|').toStdString() << " -> " << reply.toStdString();
        // Cuts the three characters of "OK" and its tab. The check above does not stop the test,
        // so after a failed request this is just the rest of the error reply.
        return reply.mid(3);
    }
    static QString Code(const QString& reply)
    {
        // An error reply carries its code in the second field, other replies in the first: "ERR",
        // tab, "X" gives X, and a successful reply gives OK.
        return reply.startsWith(QLatin1String("ERR\t")) ? reply.section(u'\t', 1, 1) : reply.section(u'\t', 0, 0);
    }

    // An XML parameter as the client writes it.
    static QString Doc(const QString& body)
    {
        // Adds the XML declaration, which may stand only once at the top, so only the outermost
        // element goes through here. Message, Set and LaunchXml return bare fragments for that
        // reason.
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
        // Both values are filled in by one call, so a percent sign inside the entity is not taken
        // for a place marker.
        return QStringLiteral("<VS><V C=\"ENTITY\" T=\"System.String\" U=\"6\">%1</V><V C=\"EMAIL\" T=\"System.String\" "
                              "U=\"1\">%2</V></VS>")
            .arg(entity, address);
    }
    static QString LaunchXml()
    {
        // ENTITY and EMAIL named here are the columns that Set writes in its C attributes; a
        // kernel entry can only match the action while these names agree.
        return QStringLiteral("<Action CommandTimeout=\"600\"><AuthEMailRedirecting>1</AuthEMailRedirecting>"
                              "<AddressBook><TableName>BOOK</TableName><AxeEMail>EMAIL</AxeEMail></AddressBook>"
                              "<AffectationRuleTable><TableName>RULES</TableName><AxeLinkAddrBook>ENTITY</AxeLinkAddrBook>"
                              "<DiffusionAxis>ENTITY</DiffusionAxis></AffectationRuleTable><TaggedQstName>Annual.qstx</TaggedQstName>"
                              "<PublicationFlags>0</PublicationFlags><PersoErrorAsErrors>1</PersoErrorAsErrors><AuthentMode>0</AuthentMode>"
                              "<AddValidationAxes/><AddVisualizationAxes/><Compartments/></Action>");
    }
    static QString LaunchRun(const QString& date, bool diag, bool preview, const QStringList& entities)
    {
        // The kernel holds one VS element per entity, in the order given; an empty list gives an
        // empty Kernel element.
        QString kernel;
        for (const QString& e : entities)
            kernel += Set(e);
        return Doc(QStringLiteral("<root><DateArrete>%1</DateArrete><DoSign>0</DoSign><DoCryptAnswer>0</DoCryptAnswer>"
                                  "<DiagMode>%2</DiagMode><Preview>%3</Preview>%4<Kernel>%5</Kernel></root>")
                       .arg(date, diag ? QStringLiteral("1") : QStringLiteral("0"), preview ? QStringLiteral("1") : QStringLiteral("0"),
                            Message(31, 0), kernel));
    }

    qint64 InsertAction(int type, const QString& name, const QString& actionXml, qint64 model = kModel)
    {
        // Wraps the action in a root element and returns the id the server answers with. A payload
        // that is not a number gives 0.
        return Ok({QStringLiteral("1033"), kAdmin, QString::number(type), name, QStringLiteral("d"), QString::number(model),
                   Doc(QStringLiteral("<root>%1</root>").arg(actionXml))})
            .toLongLong();
    }
    // The states the status command gives for a run until it ends.
    QStringList Timeline(qint64 run)
    {
        QStringList states;
        // Polls at most five times, without waiting in between, and stops once two readings in a
        // row are the same. Readings 1, 2, 2 give the timeline 1, 2.
        for (int i = 0; i < 5; ++i) {
            const QString payload = Ok({QStringLiteral("1053"), kAdmin, QString::number(run)});
            states << payload.section(u'\t', 0, 0);
            // The size is checked first because a single reading has none before it to compare
            // with.
            if (states.size() >= 2 && states.last() == states.at(states.size() - 2))
                break;
        }
        // Drops the repeated last reading. The loop takes at least two readings, so at least one
        // state is left and callers may use last().
        states.removeLast();
        return states;
    }
    // A launch run of the model that has ended, with questionnaires sent to `entities`.
    void Launch(const QString& date, const QStringList& entities)
    {
        // The date goes into the action's name as well as into the run, which tells launches of
        // different dates apart.
        const qint64 action = InsertAction(0, QStringLiteral("Launch ") + date, LaunchXml());
        const qint64 run = Ok({QStringLiteral("1026"), kAdmin, QString::number(action), LaunchRun(date, false, false, entities)}).toLongLong();
        // ASSERT_EQ needs a function that returns void. On failure it leaves only this function,
        // and the calling test goes on unless it checks for a fatal failure.
        ASSERT_EQ(Timeline(run).last(), QStringLiteral("2"));
    }

    // The order of these members matters: the system is built on the core and the state on the
    // system, and they are destroyed in reverse. The handlers stored in the core use m_lock and
    // the fixture itself, so no request may still be running when the fixture is destroyed.
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeHxState m_state{m_system};
    std::unique_ptr<TFakeHxCampaignSide> m_side;
    std::mutex m_lock;
    QStringList m_log;
};

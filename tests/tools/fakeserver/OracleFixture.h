#pragma once
// The stateful fake server without sockets: requests go straight to the
// core, as the TCP front end hands them over. Data and logons are the
// tests' own, so that the demo data may change without breaking them.

#include "common/crypto/PasswordEncryption.h"
#include "hxclient/commands/HxRequestText.h"
#include "hxclient/xml/HxXmlDocument.h"
#include "hxclient/xml/HxXmlUtils.h"
#include "fakeserver/FakeHxOracle.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace fakeoracle {

// Four users (privileges 1, 2 and 0; "plain" holds right 1 through the group
// "Lecteurs" for model 10, "writer" right 100 through "Rédacteurs"), two
// models with a message each, the eight default messages, a client table and
// a password policy.
inline const char* kBaseData = R"({
  "users": [
    {"Id": 1, "Login": "root", "Password": "Root#1", "Privilege": 1, "IsGest": true},
    {"Id": 2, "Login": "devel", "Password": "Devel#1", "Privilege": 2, "IsGest": true},
    {"Id": 3, "Login": "plain", "Password": "Plain#1", "Privilege": 0, "IsGest": false, "Groups": {"10": [7]}},
    {"Id": 4, "Login": "writer", "Password": "Writer#1", "Privilege": 0, "IsGest": false, "Groups": {"11": [8]}}
  ],
  "groups": [
    {"Id": 7, "Name": "Lecteurs", "Rights": [1]},
    {"Id": 8, "Name": "Rédacteurs", "Rights": [7, 100]}
  ],
  "models": [
    {"Id": 10, "Name": "Budget", "Type": 0, "Project": "Finance", "BlobName": "budget.qstx", "Data": "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==",
     "Compartments": [{"idx": 0, "Axes": ["ENTITE"]}, {"idx": 1, "MO": "M1", "TableName": "T_BUDGET", "Axes": ["ENTITE", "MONTANT"]}]},
    {"Id": 11, "Name": "Effectifs", "Type": 1, "Project": "RH", "BlobName": "effectifs.xlsx", "Data": "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="}
  ],
  "messages": [
    {"Id": 20, "ModelId": 10, "Type": 0, "Name": "Lancement", "Subject": "S", "BodyText": "[[PUBLISH_URL]]"},
    {"Id": 21, "ModelId": 11, "Type": 6, "Name": "Envoi", "Subject": "S2", "BodyText": "B2", "AutoTo": 0}
  ],
  "defaultMessages": [
    {"Id": 1, "Type": 0, "Name": "D0"}, {"Id": 2, "Type": 1, "Name": "D1"}, {"Id": 3, "Type": 2, "Name": "D2"},
    {"Id": 4, "Type": 3, "Name": "D3"}, {"Id": 5, "Type": 4, "Name": "D4"}, {"Id": 6, "Type": 5, "Name": "D5"},
    {"Id": 7, "Type": 6, "Name": "D6"}, {"Id": 8, "Type": 7, "Name": "D7"}
  ],
  "clientDatabase": {"HasPublishURL": true, "Tables": [
    {"Id": 1, "Name": "T_BUDGET", "Type": 1,
     "Columns": [{"Name": "ENTITE", "Type": "System.String"}, {"Name": "MONTANT", "Type": "System.Decimal"}],
     "Rows": [["E1", 10.5], ["E2", null], ["E3", 7]]}
  ]},
  "policy": {"PwdUsed": true, "EnablePreviousPasswordsChecks": true, "PreviousPasswordsChecksCount": 2,
             "PwdChecker": {"PwdLenMin": 6}, "PwdCheckerAdmin": {"PwdLenMin": 6}}
})";

// A request that the oracle must refuse: the text ("{T}" stands for the
// administrator's token, "{P}" for the unprivileged user's), the error code
// and a part of the logged reason.
struct TBadRequest {
    const char* Name;
    const char* Request;
    int ErrorCode;
    const char* Reason;
};

inline std::string BadName(const ::testing::TestParamInfo<TBadRequest>& info)
{
    return info.param.Name;
}

class OracleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(m_oracle.LoadSections(kBaseData, why)) << why.toStdString();
        m_root = Logon(QStringLiteral("root"), QStringLiteral("Root#1"));
        m_plain = Logon(QStringLiteral("plain"), QStringLiteral("Plain#1"));
        ASSERT_FALSE(m_root.isEmpty());
        ASSERT_FALSE(m_plain.isEmpty());
    }

    QString Send(const QString& text) { return QString::fromUtf8(m_core.Handle(text.toUtf8(), false, QString()).Body); }

    // The token, empty when the logon failed.
    QString Logon(const QString& login, const QString& password)
    {
        QString iv;
        QString cipher;
        EXPECT_TRUE(EncryptPasswordAES(password, iv, cipher));
        const QStringList reply = Send(QStringList{QStringLiteral("100"), QStringLiteral("10"), login, cipher, iv,
                                                   QStringLiteral("1")}.join(u'\t'))
                                      .split(u'\t');
        return reply.value(0) == QLatin1String("OK") ? reply.value(1) : QString();
    }

    // code TAB token TAB params...
    QString Call(int code, const QString& token, const QStringList& params = {})
    {
        QStringList fields{QString::number(code), token};
        fields += params;
        return Send(fields.join(u'\t'));
    }
    QString Root(int code, const QStringList& params = {}) { return Call(code, m_root, params); }

    // The payload after "OK" and, when the oracle sends one, the leading field.
    static QString ListXml(const QString& reply)
    {
        QString rest = reply.section(u'\t', 1);
        return rest.startsWith(u'<') ? rest : rest.section(u'\t', 1);
    }
    // Sends a TBadRequest's text and checks the refusal and its logged reason.
    void ExpectRefused(const TBadRequest& bad)
    {
        QString text = QString::fromUtf8(bad.Request);
        text.replace(QStringLiteral("{T}"), m_root).replace(QStringLiteral("{P}"), m_plain);
        const QString reply = Send(text);
        EXPECT_TRUE(reply.startsWith(QStringLiteral("ERR\t%1\t").arg(bad.ErrorCode))) << reply.toStdString();
        EXPECT_TRUE(LastComplaint().contains(QString::fromUtf8(bad.Reason))) << LastComplaint().toStdString();
    }
    // The reply's XML as the client reads it (after the leading field when
    // there is one); fails the test when it is not a success.
    static THxXmlDocumentPtr Document(const QString& reply)
    {
        EXPECT_TRUE(reply.startsWith(QStringLiteral("OK\t"))) << reply.toStdString();
        return LoadXmlDocument(ListXml(reply));
    }
    // The new id of an insert's reply.
    static qint64 NewId(const QString& reply)
    {
        EXPECT_TRUE(reply.startsWith(QStringLiteral("OK\t"))) << reply.toStdString();
        return reply.section(u'\t', -1).toLongLong();
    }
    // A document written by the client's own object writers, escaped as the
    // client sends an XML parameter.
    template <class Write>
    static QString Written(const char* root, Write write)
    {
        THxXmlDocumentPtr doc = NewXmlDocument();
        write(doc->CreateDocumentElement(QString::fromLatin1(root)));
        return EscapeXmlField(SaveXmlDocument(*doc));
    }
    QString LastComplaint() const { return m_oracle.Complaints().value(m_oracle.Complaints().size() - 1); }

    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeHxOracle m_oracle{m_core, m_system};
    QString m_root;
    QString m_plain;
};

// Each module instantiates it with its table of refused requests; the test
// itself is in OracleCoreTest.cpp.
class RefusedRequest : public OracleTest, public ::testing::WithParamInterface<TBadRequest> {};

// The first item of a client list for which `match` holds; null when none.
template <class TList, class TMatch>
auto FindItem(const TList& list, TMatch match) -> decltype(list.GetItem(0))
{
    for (int i = 0; i < list.Count(); ++i)
        if (match(*list.GetItem(i)))
            return list.GetItem(i);
    return nullptr;
}

inline const char* kXmlDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

} // namespace fakeoracle

#pragma once
// What the campaign-side modules of the fake HXServer's stateful mode share
// (actions and their runs, campaigns and answers, polling and session
// history): the checks of one request, made in the order the server makes
// them (session, field count, rights, then each field), the first failure
// giving the ERR reply with the server's code and a log line saying why;
// the readers of stored JSON fields; the server's forms of dates.

#include "fakeserver/FakeHxCore.h"
#include "fakeserver/FakeHxXml.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// The server's error codes that the oracle answers with.
namespace FakeHxErr {
constexpr int UnknownCommand = 10001;
constexpr int InvalidSession = 10003;
constexpr int BadParameters = 10005;
constexpr int Rights = 10008;
constexpr int UnknownObject = 3001;
constexpr int NameTaken = 3002;
constexpr int InUse = 3003;
} // namespace FakeHxErr

// How the modules reach the server around them.
struct TFakeCampaignHooks {
    // The login of the session that holds `token`; empty when none does.
    std::function<QString(const QString& token)> LoginOf;
    // Whether the user may use the numbered right; null lets everyone.
    std::function<bool(const QString& login, int right)> HasRight;
    // A line of the server's log (why a request was refused...); may be null.
    std::function<void(const QString& line)> Log;
    // Writes the "MetaData" element of a model (the client database and the
    // compartment tree) into an action's view; null writes an empty one.
    std::function<void(QXmlStreamWriter& w, qint64 modelId)> WriteMetadata;
};

class TFakeCall {
public:
    TFakeCall(const TFakeRequest& request, const TFakeCampaignHooks& hooks);

    // A valid token in field 1, then exactly `fieldCount` fields (the code
    // and the token included).
    bool Session(int fieldCount);
    // Exactly `fieldCount` fields, for the requests that carry no token.
    bool Fields(int fieldCount);
    bool Right(int right);
    // A positive decimal id.
    bool Id(int field, qint64& id);
    // A date as "yyyy-MM-dd" followed by "T00:00:00".
    bool Date(int field, QDate& date);
    // "0" or "1".
    bool Flag(int field, bool& flag);
    // A decimal integer of at least 0.
    bool Count(int field, int& count);
    // A whole XML document (its declaration first, no CR) whose document
    // element is `root` with the children `children` (the notation of
    // FakeCheckChildren).
    std::optional<TFakeXmlNode> Xml(int field, const QString& root, const QStringList& children);
    // Records the failure unless `ok`; returns `ok`.
    bool Check(bool ok, int code, const QString& why);

    bool Failed() const { return !m_error.isEmpty(); }
    // The ERR reply of the first failure.
    QString Error() const { return m_error; }
    // Records the failure and gives its ERR reply.
    QString Fail(int code, const QString& why);
    const QString& Login() const { return m_login; }
    const TFakeRequest& Request() const { return m_request; }
    QString Field(int field) const { return m_request.Fields.value(field); }

private:
    const TFakeRequest& m_request;
    const TFakeCampaignHooks& m_hooks;
    QString m_login;
    QString m_error;
};

// The reply "OK" TAB payload.
QString FakeOk(const QString& payload = QString());

// Stored fields.
QString FakeStr(const QJsonObject& o, const QString& key);
qint64 FakeId(const QJsonObject& o, const QString& key);
int FakeInt(const QJsonObject& o, const QString& key, int fallback = 0);
bool FakeBool(const QJsonObject& o, const QString& key);

// Dates as the server stores and sends them: time stamps as XML date-times in
// UTC ("2024-05-31T08:00:00Z"), statement dates as "yyyy-MM-dd".
QString FakeNow();
QString FakeDateText(const QDate& date);
QDate FakeDateOf(const QString& text);
// "2024-05-31T00:00:00", the form of a date in a request, and its reader
// (an invalid date for any other text).
QString FakeRequestDate(const QDate& date);
QDate FakeParseRequestDate(const QString& text);

// Writes `node` and its subtree back as XML.
void FakeWriteNode(QXmlStreamWriter& w, const TFakeXmlNode& node);
// The text of `node` as a document of its own, without declaration.
QString FakeNodeText(const TFakeXmlNode& node);
// The flag children named `names` of `node` each hold "0" or "1".
bool FakeFlagsOk(const TFakeXmlNode& node, const QStringList& names, QString& why);
// The child's text as a decimal number of at least 0.
bool FakeNumberOk(const TFakeXmlNode& node, const QString& name, QString& why);

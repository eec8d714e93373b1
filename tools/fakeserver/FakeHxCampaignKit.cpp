/*
 * Turns raw request fields into checked values and keeps one error per request. The checks of
 * TFakeCall go through Check, which calls Fail on a failure, so handlers chain them with || and
 * return Error() at the first false. Session has to run before Right, since it fills the login
 * that Right asks about. The free functions read stored JSON leniently, convert dates, and write
 * or test XML nodes; the XML tests report through `why` instead of recording an error.
 */
#include "fakeserver/FakeHxCampaignKit.h"

#include "fakeserver/FakeHxState.h"

#include <QRegularExpression>
#include <QTimeZone>

TFakeCall::TFakeCall(const TFakeRequest& request, const TFakeCampaignHooks& hooks)
    : m_request(request), m_hooks(hooks)
{
}

QString TFakeCall::Fail(int code, const QString& why)
{
    // A later failure changes nothing and is not logged: after an ERR 10003, a Fail with 10005
    // still returns the 10003 reply.
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("ERR\t%1\t%2").arg(code).arg(why);
        if (m_hooks.Log)
            m_hooks.Log(QStringLiteral("%1 refused (%2): %3").arg(m_request.Code).arg(code).arg(why));
    }
    return m_error;
}

bool TFakeCall::Check(bool ok, int code, const QString& why)
{
    if (!ok)
        Fail(code, why);
    return ok;
}

bool TFakeCall::Fields(int fieldCount)
{
    const auto n = m_request.Fields.size();
    return Check(n == fieldCount, FakeHxErr::BadParameters,
                 QStringLiteral("%1 fields where %2 belong").arg(n).arg(fieldCount));
}

bool TFakeCall::Session(int fieldCount)
{
    // value() gives an empty token when field 1 is absent, and the login is tested before the
    // count, so a short request without a token is answered as an invalid session, not as bad
    // parameters.
    const QString token = m_request.Fields.value(1);
    m_login = token.isEmpty() || !m_hooks.LoginOf ? QString() : m_hooks.LoginOf(token);
    if (!Check(!m_login.isEmpty(), FakeHxErr::InvalidSession, QStringLiteral("Invalid session")))
        return false;
    return Fields(fieldCount);
}

bool TFakeCall::Right(int right)
{
    const bool ok = !m_hooks.HasRight || m_hooks.HasRight(m_login, right);
    return Check(ok, FakeHxErr::Rights, QStringLiteral("%1 lacks right %2").arg(m_login).arg(right));
}

bool TFakeCall::Id(int field, qint64& id)
{
    // Eighteen digits stay below the 64-bit limit of about 9.2e18, so the conversion cannot
    // overflow; "007" passes as 7, while "0" fails the test on id.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString text = Field(field);
    id = text.toLongLong();
    return Check(digits.match(text).hasMatch() && id > 0, FakeHxErr::BadParameters,
                 QStringLiteral("field %1: \"%2\" is not an id").arg(field).arg(text));
}

bool TFakeCall::Date(int field, QDate& date)
{
    const QString text = Field(field);
    date = FakeParseRequestDate(text);
    return Check(date.isValid(), FakeHxErr::BadParameters,
                 QStringLiteral("field %1: \"%2\" is not a date").arg(field).arg(text));
}

bool TFakeCall::Flag(int field, bool& flag)
{
    const QString text = Field(field);
    flag = text == QLatin1String("1");
    return Check(flag || text == QLatin1String("0"), FakeHxErr::BadParameters,
                 QStringLiteral("field %1: \"%2\" is not a flag").arg(field).arg(text));
}

bool TFakeCall::Count(int field, int& count)
{
    // Nine digits fit an int (999999999 is below 2147483647), and 0 passes here, unlike in Id.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString text = Field(field);
    count = text.toInt();
    return Check(digits.match(text).hasMatch(), FakeHxErr::BadParameters,
                 QStringLiteral("field %1: \"%2\" is not a count").arg(field).arg(text));
}

std::optional<TFakeXmlNode> TFakeCall::Xml(int field, const QString& root, const QStringList& children)
{
    const QString text = Field(field);
    const QString where = QStringLiteral("field %1: ").arg(field);
    if (!Check(text.startsWith(QLatin1String("<?xml")), FakeHxErr::BadParameters, where + QStringLiteral("no XML declaration"))
        || !Check(!text.contains(u'\r'), FakeHxErr::BadParameters, where + QStringLiteral("a raw CR in the XML")))
        return std::nullopt;
    QString why;
    std::optional<TFakeXmlNode> node = FakeParseXml(text, why);
    // The checks short-circuit in this order, so *node is read only once parsing has given a node.
    if (!Check(node.has_value(), FakeHxErr::BadParameters, where + why)
        || !Check(node->Name == root, FakeHxErr::BadParameters,
                  where + QStringLiteral("<%1> where <%2> belongs").arg(node->Name, root))
        || !Check(FakeCheckChildren(*node, children, why), FakeHxErr::BadParameters, where + why))
        return std::nullopt;
    return node;
}

QString FakeOk(const QString& payload)
{
    return QStringLiteral("OK\t") + payload;
}

QString FakeStr(const QJsonObject& o, const QString& key)
{
    // A number and its text read alike: 12 and "12" both give "12", and a missing key gives an
    // empty string.
    const QJsonValue v = o.value(key);
    return v.isDouble() ? QString::number(static_cast<qint64>(v.toDouble())) : v.toString();
}

qint64 FakeId(const QJsonObject& o, const QString& key)
{
    return FakeJsonId(o.value(key));
}

int FakeInt(const QJsonObject& o, const QString& key, int fallback)
{
    // A number with a fraction, a text that is not an integer and a missing key all give the
    // fallback.
    const QJsonValue v = o.value(key);
    if (v.isDouble())
        return v.toInt(fallback);
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? n : fallback;
}

bool FakeBool(const QJsonObject& o, const QString& key)
{
    // Besides JSON booleans, 1 and "1" count as true; the text "true" is no integer and reads as
    // false.
    const QJsonValue v = o.value(key);
    return v.isBool() ? v.toBool() : FakeInt(o, key) != 0;
}

QString FakeNow()
{
    // The fixed width lets time stamps be compared as plain strings in time order, which
    // EntityState relies on.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

QString FakeDateText(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

QDate FakeDateOf(const QString& text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QString FakeRequestDate(const QDate& date)
{
    return date.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
}

QDate FakeParseRequestDate(const QString& text)
{
    // The pattern checks only the shape; 2024-02-30 matches it and is then turned down by QDate as
    // an invalid date.
    static const QRegularExpression form(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T00:00:00$"));
    const auto m = form.match(text);
    return m.hasMatch() ? QDate::fromString(m.captured(1), Qt::ISODate) : QDate();
}

void FakeWriteNode(QXmlStreamWriter& w, const TFakeXmlNode& node)
{
    w.writeStartElement(node.Name);
    for (const auto& [name, value] : node.Attributes)
        w.writeAttribute(name, value);
    // Text next to child elements is dropped, so only the text of leaf nodes is written back.
    if (node.Children.empty() && !node.Text.isEmpty())
        w.writeCharacters(node.Text);
    for (const TFakeXmlNode& c : node.Children)
        FakeWriteNode(w, c);
    w.writeEndElement();
}

QString FakeNodeText(const TFakeXmlNode& node)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    FakeWriteNode(w, node);
    return text;
}

bool FakeFlagsOk(const TFakeXmlNode& node, const QStringList& names, QString& why)
{
    for (const QString& name : names) {
        const TFakeXmlNode* c = node.Child(name);
        // An absent flag passes, but one that is present and empty fails.
        if (c && c->Text != QLatin1String("0") && c->Text != QLatin1String("1")) {
            why = QStringLiteral("<%1>: \"%2\" is not a flag").arg(name, c->Text);
            return false;
        }
    }
    return true;
}

bool FakeNumberOk(const TFakeXmlNode& node, const QString& name, QString& why)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    const QString text = node.ChildText(name);
    if (digits.match(text).hasMatch())
        return true;
    why = QStringLiteral("<%1>: \"%2\" is not a number").arg(name, text);
    return false;
}

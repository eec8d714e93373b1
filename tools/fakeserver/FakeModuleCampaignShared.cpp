/*
 * Small helpers for the fake server's command code: they turn failed checks into thrown refusals,
 * read loosely typed JSON values and dates, write parsed XML nodes back out, and build
 * tab-separated log lines. They keep no state between calls. Validation comes in two styles: the
 * FakeRequire functions throw, while the others return a result for the caller to judge.
 */
#include "fakeserver/FakeModuleCampaignShared.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

void FakeRequireThat(bool ok, qint32 code, const QString& why)
{
    if (!ok)
        throw TFakeRefusal(code, why);
}

// Rights are a string of 0s and 1s read from the right: right 0 is the last character, right 3 is
// index 124. Short strings are padded with zeros on the left; one longer than 128 grants nothing.
// Privileged calls pass whatever the number.
bool FakeUserMay(const TFakeCall& call, int right)
{
    const QString rights = call.User.Rights.rightJustified(128, u'0');
    return call.Privileged() || (right >= 0 && right < 128 && rights.size() == 128 && rights.at(127 - right) == u'1');
}

void FakeRequireRight(const TFakeCall& call, int right)
{
    FakeRequireThat(FakeUserMay(call, right), FakeErrRights, QStringLiteral("%1 lacks right %2").arg(call.Login).arg(right));
}

int FakeJsonNumber(const QJsonObject& o, const QString& key, int fallback)
{
    const QJsonValue v = o.value(key);
    // A number with a fraction gives the fallback, as toInt does not round.
    if (v.isDouble())
        return v.toInt(fallback);
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? n : fallback;
}

bool FakeJsonFlag(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    // Booleans must be taken first, since FakeJsonNumber would read true as an empty string and
    // return 0.
    return v.isBool() ? v.toBool() : FakeJsonNumber(o, key) != 0;
}

QString FakeDateText(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

QDate FakeDateOf(const QString& text)
{
    // The first ten characters drop a time part, so "2024-03-05T10:00:00" gives 5 March; malformed
    // text gives an invalid date.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QString FakeRequestDate(const QDate& date)
{
    return date.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
}

QDate FakeParseRequestDate(const QString& text)
{
    return FakeIsDate(text) ? FakeDateOf(text) : QDate();
}

void FakeWriteNode(QXmlStreamWriter& w, const TFakeXmlNode& node)
{
    w.writeStartElement(node.Name);
    for (const auto& [name, value] : node.Attributes)
        w.writeAttribute(name, value);
    // Text is written only for a node without children; beside child elements it is dropped.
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
        // A missing child passes; the first bad one ends the check and sets the reason.
        if (c && c->Text != QLatin1String("0") && c->Text != QLatin1String("1")) {
            why = QStringLiteral("<%1>: \"%2\" is not a flag").arg(name, c->Text);
            return false;
        }
    }
    return true;
}

bool FakeIsDecimal(const QString& text)
{
    // Eighteen digits at most, so that the value fits a qint64.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(text).hasMatch();
}

QString FakeBit(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString FakeLogEntry(const QString& message)
{
    const char* level = message.startsWith(QLatin1String("Warning"))      ? "WARN"
                        : message.startsWith(QLatin1String("Error"))      ? "ERR"
                        : message.startsWith(QLatin1String("Diagnostic")) ? "DIAG"
                        : message.startsWith(QLatin1String("SQL run"))    ? "SQL"
                                                                          : "INFO";
    // One arg call with three values, so a "%1" inside the message stays as it is.
    return QStringLiteral("[%1]\t[%2]\t%3")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QLatin1String(level), message);
}

QString FakeLogEntries(const QStringList& messages)
{
    QStringList entries;
    for (const QString& message : messages)
        entries << FakeLogEntry(message);
    return entries.join(u'\n');
}

void FakeLoadAnswerFile(QJsonObject& object, const TFakeHxState& state)
{
    if (!object.contains(QStringLiteral("File")))
        return;
    QFile file(state.DataFile(FakeString(object, QStringLiteral("File"))));
    // An unreadable file raises a runtime_error, not a TFakeRefusal.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + file.fileName()).toStdString());
    object[QStringLiteral("Data")] = QString::fromLatin1(file.readAll().toBase64());
}

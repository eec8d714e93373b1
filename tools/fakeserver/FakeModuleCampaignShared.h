#pragma once
// What the campaign-side modules of the stateful mode share (actions and
// their runs, campaigns and answers, polling and session history): their
// table names, readers of stored JSON fields, the server's forms of dates,
// rights that depend on the object, and the writing back of request XML.

#include "fakeserver/FakeModuleShared.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace FakeKind {
inline const QString Runs = QStringLiteral("runs");
inline const QString Questionnaires = QStringLiteral("questionnaires");
inline const QString Answers = QStringLiteral("answers");
inline const QString Entities = QStringLiteral("entities");
inline const QString Pollings = QStringLiteral("pollings");
inline const QString Inbox = QStringLiteral("inbox");
inline const QString Sessions = QStringLiteral("sessions");
} // namespace FakeKind

// Refuses the request with `code` unless `ok`.
void FakeRequireThat(bool ok, qint32 code, const QString& why);
// Whether the caller holds the right: privileged users hold every one.
bool FakeUserMay(const TFakeCall& call, int right);
// Refuses with 10008 unless the caller holds the right.
void FakeRequireRight(const TFakeCall& call, int right);

// Stored fields: a number or a decimal text; a flag as a boolean or a number.
int FakeJsonNumber(const QJsonObject& o, const QString& key, int fallback = 0);
bool FakeJsonFlag(const QJsonObject& o, const QString& key);

// Statement dates as the server stores and sends them: "yyyy-MM-dd" (time
// stamps are FakeNow()'s).
QString FakeDateText(const QDate& date);
QDate FakeDateOf(const QString& text);
// "2024-05-31T00:00:00", the form of a date in a request, and its reader
// (an invalid date for any other text).
QString FakeRequestDate(const QDate& date);
QDate FakeParseRequestDate(const QString& text);

// The entries of a run's or a polling's log as the server writes them, one
// line each: "[yyyy-MM-dd HH:mm:ss]", TAB, "[LEVEL]", TAB, the message, at
// the present time; the level follows the message's kind (WARN, ERR, DIAG,
// SQL or INFO).
QString FakeLogEntry(const QString& message);
QString FakeLogEntries(const QStringList& messages);

// Writes `node` and its subtree back as XML.
void FakeWriteNode(QXmlStreamWriter& w, const TFakeXmlNode& node);
// The text of `node` as a document of its own, without declaration.
QString FakeNodeText(const TFakeXmlNode& node);
// The children named `names` of `node` that are there each hold "0" or "1".
bool FakeFlagsOk(const TFakeXmlNode& node, const QStringList& names, QString& why);
bool FakeIsDecimal(const QString& text);
// A flag as the server writes it: "0" or "1".
QString FakeBit(bool on);

// An answer's archive named by `object`'s "File" (relative to the demo
// folder) read into its "Data", as the documents the server sends carry it;
// nothing without "File". Throws when the file cannot be read.
void FakeLoadAnswerFile(QJsonObject& object, const TFakeHxState& state);

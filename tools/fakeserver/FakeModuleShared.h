#pragma once
// What the modules of the stateful mode share beyond the oracle: the JSON
// field names of their objects and the helpers that more than one of them
// needs (a user's rights from the groups, a model's element).

#include "fakeserver/FakeHxOracle.h"

#include <QJsonObject>

// Table names of the shared state.
namespace FakeKind {
inline const QString Users = QStringLiteral("users");
inline const QString Groups = QStringLiteral("groups");
inline const QString Models = QStringLiteral("models");
inline const QString Messages = QStringLiteral("messages");
inline const QString DefaultMessages = QStringLiteral("defaultMessages");
inline const QString Actions = QStringLiteral("actions");
inline const QString Campaigns = QStringLiteral("campaigns");
inline const QString Tables = QStringLiteral("tables");
} // namespace FakeKind

// A JSON text field, or a number written in decimal.
QString FakeString(const QJsonObject& object, const QString& field);
qint64 FakeJsonInt(const QJsonObject& object, const QString& field);

// Recomputes the rights text of every user without privilege (the union of
// the rights of the groups the user belongs to for any model) and hands the
// users to the system, which logs them on.
void FakeSyncUsers(TFakeHxState& state);

// Throws 3001 naming the kind when the object is missing.
QJsonObject& FakeRequire(TFakeHxState& state, const QString& kind, qint64 id);

// <Item MId=.. Type=.. Project=..>name</Item>: a model as lists name it.
void FakeWriteModelRef(QXmlStreamWriter& w, const QString& element, const QJsonObject& model);

// <Message Id Type Name> with, in full form, Subject BodyText CC BCC ReplyTo
// ToOverride and Auto To/CC/BCC.
void FakeWriteMessage(QXmlStreamWriter& w, const QJsonObject& message);
// Reads a <Message> of a request: Type 0..7, Id a decimal, recipient modes
// 0..3; 10005 otherwise. The model and the id are the caller's.
QJsonObject FakeReadMessage(const TFakeXmlNode& node);
// The model's element: Id, names, flags, type, stamps and logins, then the
// data (only when asked), its messages and its compartments. As a list's
// "Item", an "MId" child comes first.
void FakeWriteModel(QXmlStreamWriter& w, TFakeHxState& state, const QJsonObject& model, bool withData,
                    const QString& element = QStringLiteral("Model"));
// HasPublishURL, HasXLStoPDF and ClientDatabase, into the open element.
void FakeWriteClientDatabase(QXmlStreamWriter& w, TFakeHxState& state);
// The client database's section, and a table of it by exact name (null when none).
QJsonObject& FakeClientDatabase(TFakeHxState& state);
const QJsonObject* FakeClientTable(TFakeHxState& state, const QString& name);
// The messages of a model, by id.
std::vector<qint64> FakeMessagesOf(TFakeHxState& state, qint64 modelId);
// An attribute of a request's element read as a decimal id; 10005 when it
// is missing or not one.
qint64 FakeIdAttribute(const TFakeXmlNode& node, const QString& name);
// A flag child of a request: "0" or "1", else 10005.
bool FakeFlagChild(const TFakeXmlNode& node, const QString& name);
// The time stamps the server writes: "yyyy-MM-ddTHH:mm:ss" in UTC.
QString FakeNow();

// Loads a section that is an array of objects into a table, each under its
// own "Id" or a new one; `check` may refuse an object by throwing.
void FakeLoadTable(const QJsonValue& section, TFakeHxState& state, const QString& kind,
                   const std::function<void(QJsonObject&)>& check = nullptr);

/*
 * Reads loosely typed JSON objects out of the shared state and turns them into the XML of the
 * replies, and reads the XML of requests back into such objects. The two directions differ in
 * strictness: the writers accept a missing text or flag and write it as empty or 0, while the
 * readers throw TFakeRefusal for a value that is not in its exact form. Loading a section throws
 * std::runtime_error instead, since there is no request to refuse. FakeSyncUsers carries the users
 * over to the system that logs them on, so it has to run again after each change to users or their
 * groups.
 */
#include "fakeserver/FakeModuleShared.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

QString FakeString(const QJsonObject& object, const QString& field)
{
    const QJsonValue v = object.value(field);
    // Ids and types may be stored as numbers or as text, and both come out alike: 12 and "12" give
    // "12". A fraction is cut off, so 12.7 gives "12". A missing field, a boolean or a null gives
    // an empty string.
    return v.isDouble() ? QString::number(static_cast<qint64>(v.toDouble())) : v.toString();
}

qint64 FakeJsonInt(const QJsonObject& object, const QString& field)
{
    return FakeJsonId(object.value(field));
}

// The reference points into the table, so callers can change the object in place, but it must not
// be used once the object has been erased.
QJsonObject& FakeRequire(TFakeHxState& state, const QString& kind, qint64 id)
{
    QJsonObject* object = state.Find(kind, id);
    if (!object)
        throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("no %1 with id %2").arg(kind).arg(id));
    return *object;
}

// Only adds users to the system. A login that was renamed or deleted has to be taken out with
// RemoveUser by the caller, as EditUser and DeleteUser do.
void FakeSyncUsers(TFakeHxState& state)
{
    for (const auto& [id, user] : state.Table(FakeKind::Users)) {
        TFakeUser u;
        u.Login = user.value(QStringLiteral("Login")).toString();
        u.Password = user.value(QStringLiteral("Password")).toString();
        u.EMail = user.value(QStringLiteral("EMail")).toString();
        u.Privilege = static_cast<int>(FakeJsonInt(user, QStringLiteral("Privilege")));
        u.Expiry = user.value(QStringLiteral("Expiry")).toString();
        u.MustChange = user.value(QStringLiteral("MustChangePwd")).toBool() ? 1 : 0;
        u.Locked = user.value(QStringLiteral("Locked")).toBool();
        // One character per right, starting with none granted. The loops below only ever set a
        // '1', so groups add up: "1000..." and "0100..." give "1100...", and no group can take
        // away what another grants.
        QString rights(128, u'0');
        const QJsonObject byModel = user.value(QStringLiteral("Groups")).toObject();
        for (auto m = byModel.begin(); m != byModel.end(); ++m)
            for (const QJsonValue gid : m.value().toArray())
                if (const QJsonObject* group = state.Find(FakeKind::Groups, FakeJsonId(gid))) {
                    // Short texts are filled with zeros on the left, so "101" sets the last and
                    // the third last position. A text longer than 128 is not shortened; the size
                    // test in the loop then makes the whole group grant nothing.
                    const QString g = group->value(QStringLiteral("Rights")).toString().rightJustified(128, u'0');
                    for (int i = 0; i < 128 && g.size() == 128; ++i)
                        if (g.at(i) == u'1')
                            rights[i] = u'1';
                }
        u.Rights = rights;
        state.System().AddUser(u);
    }
}

void FakeWriteModelRef(QXmlStreamWriter& w, const QString& element, const QJsonObject& model)
{
    w.writeStartElement(element);
    w.writeAttribute(QStringLiteral("MId"), FakeString(model, QStringLiteral("Id")));
    w.writeAttribute(QStringLiteral("Type"), FakeString(model, QStringLiteral("Type")));
    w.writeAttribute(QStringLiteral("Project"), model.value(QStringLiteral("Project")).toString());
    w.writeCharacters(model.value(QStringLiteral("Name")).toString());
    w.writeEndElement();
}

// Adds the objects one by one, so when one of them throws, those before it are already in the
// table. The caller should treat a failed load as a failure of the whole state.
void FakeLoadTable(const QJsonValue& section, TFakeHxState& state, const QString& kind,
                   const std::function<void(QJsonObject&)>& check)
{
    if (!section.isArray())
        throw std::runtime_error("an array of objects expected");
    for (const QJsonValue item : section.toArray()) {
        if (!item.isObject())
            throw std::runtime_error("an array of objects expected");
        QJsonObject object = item.toObject();
        // The check runs before the object is stored and gets it by reference, so it can also fill
        // in or change fields, and those changes are what is stored.
        if (check)
            check(object);
        state.Put(kind, object);
    }
}

namespace {

// The order matters: FakeWriteMessage writes the elements in this order, and FakeReadMessage uses
// the same list as the children it expects. A text added here is thus both written and read.
const QStringList kMessageTexts = {QStringLiteral("Subject"), QStringLiteral("BodyText"), QStringLiteral("CC"),
                                   QStringLiteral("BCC"), QStringLiteral("ReplyTo"), QStringLiteral("ToOverride")};

// Reads a number that must be written in its plain decimal form and lie within low and high, both
// included.
int SmallInt(const QString& text, int low, int high, const QString& what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Comparing with the number written back refuses other spellings of a valid value, such as
    // "03" or "+3". An empty text fails the conversion, so a missing attribute passed as an empty
    // string is refused too.
    if (!ok || value < low || value > high || text != QString::number(value))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("%1 \"%2\"").arg(what, text));
    return value;
}

} // namespace

QString FakeNow()
{
    // The text carries no zone mark, so a reader has to know that it is UTC. Its parts have a
    // fixed width and run from year to second, so comparing two stamps as text also compares them
    // in time.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Applies the same rule as SmallInt, over the 64-bit range: "007" is refused. Zero and negative
// numbers pass, so the caller still has to check that the object exists.
qint64 FakeIdAttribute(const TFakeXmlNode& node, const QString& name)
{
    const QString text = node.Attribute(name).value_or(QString());
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || text != QString::number(id))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<%1 %2=\"%3\">").arg(node.Name, name, text));
    return id;
}

bool FakeFlagChild(const TFakeXmlNode& node, const QString& name)
{
    // The range 0 to 1 leaves just two accepted texts; "true" or "01" is refused instead of
    // quietly counting as false.
    return SmallInt(node.ChildText(name, QStringLiteral("0")), 0, 1, QStringLiteral("<%1>").arg(name)) == 1;
}

void FakeWriteMessage(QXmlStreamWriter& w, const QJsonObject& message)
{
    w.writeStartElement(QStringLiteral("Message"));
    w.writeAttribute(QStringLiteral("Id"), FakeString(message, QStringLiteral("Id")));
    w.writeAttribute(QStringLiteral("Type"), FakeString(message, QStringLiteral("Type")));
    w.writeAttribute(QStringLiteral("Name"), message.value(QStringLiteral("Name")).toString());
    for (const QString& name : kMessageTexts)
        w.writeTextElement(name, message.value(name).toString());
    w.writeStartElement(QStringLiteral("Auto"));
    // The recipient modes are stored flat in the message as AutoTo, AutoCC and AutoBCC, and appear
    // in the XML as the attributes To, CC and BCC of one element.
    for (const char* a : {"To", "CC", "BCC"})
        w.writeAttribute(QString::fromLatin1(a),
                         QString::number(FakeJsonInt(message, QStringLiteral("Auto") + QString::fromLatin1(a))));
    w.writeEndElement();
    w.writeEndElement();
}

QJsonObject FakeReadMessage(const TFakeXmlNode& node)
{
    if (node.Name != QLatin1String("Message"))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<%1> where <Message> belongs").arg(node.Name));
    QString why;
    QStringList order = kMessageTexts;
    order << QStringLiteral("Auto");
    // This has to come before the fields are read: the Auto element is used further down without a
    // null test, which relies on this check having refused a message that lacks it.
    if (!FakeCheckChildren(node, order, why))
        throw TFakeRefusal(FakeErrInvalidParameters, why);
    QJsonObject message;
    message[QStringLiteral("Id")] = QString::number(FakeIdAttribute(node, QStringLiteral("Id")));
    message[QStringLiteral("Type")] = SmallInt(node.Attribute(QStringLiteral("Type")).value_or(QString()), 0, 7,
                                               QStringLiteral("<Message Type>"));
    message[QStringLiteral("Name")] = node.Attribute(QStringLiteral("Name")).value_or(QString());
    // A name of blanks only counts as missing, but a valid name is stored as sent, with any blanks
    // around it.
    if (message.value(QStringLiteral("Name")).toString().trimmed().isEmpty())
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("a message without name"));
    for (const QString& name : kMessageTexts)
        message[name] = node.ChildText(name);
    const TFakeXmlNode* autoModes = node.Child(QStringLiteral("Auto"));
    for (const char* a : {"To", "CC", "BCC"}) {
        const QString name = QString::fromLatin1(a);
        message[QStringLiteral("Auto") + name] = SmallInt(autoModes->Attribute(name).value_or(QString()), 0, 3,
                                                          QStringLiteral("<Auto %1>").arg(name));
    }
    return message;
}

// Messages are not stored inside their model; they point to it by ModelId. This goes through the
// whole message table on each call, and gives an empty vector for a model without messages.
std::vector<qint64> FakeMessagesOf(TFakeHxState& state, qint64 modelId)
{
    return state.Select(FakeKind::Messages, [modelId](const QJsonObject& m) {
        return FakeJsonInt(m, QStringLiteral("ModelId")) == modelId;
    });
}

void FakeWriteModel(QXmlStreamWriter& w, TFakeHxState& state, const QJsonObject& model, bool withData,
                    const QString& element)
{
    w.writeStartElement(element);
    if (element == QLatin1String("Item")) // list items name their model by MId
        w.writeTextElement(QStringLiteral("MId"), FakeString(model, QStringLiteral("Id")));
    w.writeTextElement(QStringLiteral("Id"), FakeString(model, QStringLiteral("Id")));
    for (const char* text : {"Name", "BlobName", "Project"})
        w.writeTextElement(QString::fromLatin1(text), model.value(QString::fromLatin1(text)).toString());
    // These flags are always written, and a missing one counts as 0, unlike the stamps and logins
    // below, which are left out when the model does not have them.
    for (const char* flag : {"PollSendFirst", "PollSendNext", "PollSendRefusCampClosed", "PollSendRefusQstClosed",
                             "UseAddrValidation"})
        w.writeTextElement(QString::fromLatin1(flag), model.value(QString::fromLatin1(flag)).toBool() ? QStringLiteral("1")
                                                                                                    : QStringLiteral("0"));
    w.writeTextElement(QStringLiteral("Type"), FakeString(model, QStringLiteral("Type")));
    for (const char* text : {"CreateTimeStamp", "UpdateTimeStamp", "CreateLogin", "UpdateLogin"})
        if (model.contains(QString::fromLatin1(text)))
            w.writeTextElement(QString::fromLatin1(text), model.value(QString::fromLatin1(text)).toString());
    if (withData) {
        w.writeStartElement(QStringLiteral("Data"));
        // As CDATA the data can hold markup without being escaped; Qt splits the section where the
        // text itself contains the end mark.
        w.writeCDATA(model.value(QStringLiteral("Data")).toString());
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("Messages"));
    for (qint64 id : FakeMessagesOf(state, FakeJsonInt(model, QStringLiteral("Id"))))
        FakeWriteMessage(w, *state.Find(FakeKind::Messages, id));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Compartments"));
    for (const QJsonValue c : model.value(QStringLiteral("Compartments")).toArray()) {
        const QJsonObject compartment = c.toObject();
        w.writeStartElement(QStringLiteral("Compartment"));
        w.writeAttribute(QStringLiteral("idx"), QString::number(FakeJsonInt(compartment, QStringLiteral("idx"))));
        // Empty texts are left out here, and CannotHaveTable is written only when it is set, while
        // Axes and TableName are written for each compartment even when empty.
        for (const char* key : {"MO", "PB", "TR"})
            if (!compartment.value(QString::fromLatin1(key)).toString().isEmpty())
                w.writeTextElement(QString::fromLatin1(key), compartment.value(QString::fromLatin1(key)).toString());
        if (compartment.value(QStringLiteral("CannotHaveTable")).toBool())
            w.writeTextElement(QStringLiteral("CannotHaveTable"), QStringLiteral("1"));
        w.writeStartElement(QStringLiteral("Axes"));
        for (const QJsonValue axis : compartment.value(QStringLiteral("Axes")).toArray()) {
            // An empty element takes its attributes after it is opened and closes by itself, so
            // there is no matching writeEndElement.
            w.writeEmptyElement(QStringLiteral("Axis"));
            w.writeAttribute(QStringLiteral("Name"), axis.toString());
        }
        w.writeEndElement();
        w.writeTextElement(QStringLiteral("TableName"), compartment.value(QStringLiteral("TableName")).toString());
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
}

QJsonObject& FakeClientDatabase(TFakeHxState& state)
{
    return state.Section(QStringLiteral("clientDatabase"));
}

// The comparison is case-sensitive, and the first match in table order wins. The pointer refers to
// the stored object and holds only as long as that stays in the table.
const QJsonObject* FakeClientTable(TFakeHxState& state, const QString& name)
{
    for (const auto& [id, table] : state.Table(FakeKind::Tables))
        if (table.value(QStringLiteral("Name")).toString() == name)
            return &table;
    return nullptr;
}

// Writes three sibling elements without a common parent, so the caller must have an element open
// and close it afterwards.
void FakeWriteClientDatabase(QXmlStreamWriter& w, TFakeHxState& state)
{
    const QJsonObject& db = FakeClientDatabase(state);
    w.writeTextElement(QStringLiteral("HasPublishURL"), db.value(QStringLiteral("HasPublishURL")).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeTextElement(QStringLiteral("HasXLStoPDF"), db.value(QStringLiteral("HasXLStoPDF")).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("ClientDatabase"));
    for (const auto& [id, table] : state.Table(FakeKind::Tables)) {
        w.writeStartElement(QStringLiteral("Table"));
        // A type below 1 is written as 1, so 0 becomes 1 while 3 stays 3. The explicit qint64 is
        // needed because the literal 1 is an int and std::max wants both arguments of one type.
        w.writeAttribute(QStringLiteral("Type"), QString::number(std::max<qint64>(1, FakeJsonInt(table, QStringLiteral("Type")))));
        w.writeTextElement(QStringLiteral("Name"), table.value(QStringLiteral("Name")).toString());
        for (const QJsonValue c : table.value(QStringLiteral("Columns")).toArray()) {
            w.writeEmptyElement(QStringLiteral("Column"));
            w.writeAttribute(QStringLiteral("Name"), c.toObject().value(QStringLiteral("Name")).toString());
            w.writeAttribute(QStringLiteral("Type"), c.toObject().value(QStringLiteral("Type")).toString());
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Messages: the eight default messages (one per type) and the messages of
// the models, listed across models, viewed with their model, edited,
// inserted and deleted.
#include "fakeserver/FakeModuleShared.h"

namespace {

// This name and kDefaults each serve twice: as the section of the loaded data and as the table in
// the state which that section fills.
const QString kMessages = FakeKind::Messages;
const QString kDefaults = FakeKind::DefaultMessages;
// Needed to list and view messages. Reading the default messages takes no right at all, while each
// command here that writes takes kRightManageMessages.
constexpr int kRightListMessages = 7;
constexpr int kRightManageMessages = 100;

// A message's name is unique within its model.
void CheckName(TFakeHxState& state, const QJsonObject& message, qint64 modelId, qint64 except)
{
    // The comparison ignores case, so "Reminder" collides with "reminder" within one model, while
    // two models may both have it. An edit passes the message's own id as `except`; without that,
    // saving a message under its unchanged name would be refused.
    const QString name = message.value(QStringLiteral("Name")).toString();
    for (qint64 id : FakeMessagesOf(state, modelId))
        if (id != except && state.Find(kMessages, id)->value(QStringLiteral("Name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            throw TFakeRefusal(FakeErrNameTaken, QStringLiteral("model %1 already has a message %2").arg(modelId).arg(name));
}

// The one <Message> of a "root" document.
QJsonObject OneMessage(const TFakeXmlNode& root)
{
    // No message and two messages are both refused here, so front() below has an element to
    // return.
    if (root.Children.size() != 1)
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<root> holds %1 messages where 1 belongs").arg(root.Children.size()));
    return FakeReadMessage(root.Children.front());
}

// Joins each message with its model into one flat <Item>, so that a reader of the list needs no
// second call for the model's name, type and project.
QString ListWithModels(const TFakeHxOracle& oracle, TFakeHxState& state)
{
    TFakeXmlReply xml;
    // `w` is the writer inside `xml`. Calls through either one go into the same document, so their
    // order is the order of the output.
    QXmlStreamWriter& w = xml.W();
    w.writeStartElement(QStringLiteral("Messages"));
    for (const auto& [id, message] : state.Table(kMessages)) {
        // The model is looked up afresh for each message. A message whose ModelId finds nothing is
        // left out instead of failing the whole list.
        const QJsonObject* model = state.Find(FakeKind::Models, FakeJsonInt(message, QStringLiteral("ModelId")));
        if (!model)
            continue;
        w.writeStartElement(QStringLiteral("Item"));
        xml.Element(QStringLiteral("Id"), id);
        xml.Element(QStringLiteral("Name"), message.value(QStringLiteral("Name")).toString());
        xml.Element(QStringLiteral("Type"), FakeJsonInt(message, QStringLiteral("Type")));
        // These five fields have the same name in the stored object and in the answer, so one loop
        // copies them.
        for (const char* text : {"Subject", "BodyText", "CC", "BCC", "ReplyTo"})
            xml.Element(QString::fromLatin1(text), message.value(QString::fromLatin1(text)).toString());
        xml.Element(QStringLiteral("ModelId"), FakeJsonInt(*model, QStringLiteral("Id")));
        xml.Element(QStringLiteral("ModelName"), model->value(QStringLiteral("Name")).toString());
        xml.Element(QStringLiteral("ModelType"), FakeJsonInt(*model, QStringLiteral("Type")));
        xml.Element(QStringLiteral("Project"), model->value(QStringLiteral("Project")).toString());
        // The attributes must follow directly: the writer takes them only until the next element
        // or text is written.
        w.writeEmptyElement(QStringLiteral("Auto"));
        // The stored key is "Auto" plus the attribute's name: the attribute To comes from AutoTo,
        // CC from AutoCC, BCC from AutoBCC.
        for (const char* a : {"To", "CC", "BCC"})
            w.writeAttribute(QString::fromLatin1(a), QString::number(FakeJsonInt(message, QStringLiteral("Auto") + QString::fromLatin1(a))));
        w.writeEndElement();
    }
    return oracle.OkList(xml.Text());
}

} // namespace

// Registers the loaders of the two sections and the message commands. The handlers get the state
// as an argument at each call, so nothing is kept between calls except in that state. The three
// commands that change a model's messages also name S::PageMessages in their declaration.
void FakeInstallMessages(TFakeHxOracle& oracle)
{
    using S = TFakeHxState;
    oracle.OnSection(kMessages, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, kMessages);
    });
    // The check needs the models, which another section fills, so it cannot be made while the
    // messages themselves are being loaded.
    oracle.AfterLoad([](TFakeHxState& state) {
        for (const auto& [id, message] : state.Table(kMessages))
            if (!state.Find(FakeKind::Models, FakeJsonInt(message, QStringLiteral("ModelId"))))
                throw std::runtime_error(QStringLiteral("message %1 of no model").arg(id).toStdString());
    });
    oracle.OnSection(kDefaults, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, kDefaults);
        // Each type must occur exactly once: for a type that is missing the selection has size 0,
        // for a doubled one size 2, and both stop the load.
        for (int type = 0; type < 8; ++type)
            if (state.Select(kDefaults, [type](const QJsonObject& m) { return FakeJsonInt(m, QStringLiteral("Type")) == type; }).size() != 1)
                throw std::runtime_error("one default message per type 0 to 7 expected");
    });
    // Handlers that call OkList capture this pointer, so the oracle must stay alive and in place
    // for as long as they can be called.
    const TFakeHxOracle* self = &oracle;
    oracle.Declare({1050, QStringLiteral("ListDefaultMessage"), true, {}, 0, FakeAnyUser, {}},
                   [](const TFakeCall&, TFakeHxState& state) {
                       TFakeXmlReply xml;
                       xml.W().writeStartElement(QStringLiteral("Messages"));
                       for (const auto& [id, message] : state.Table(kDefaults))
                           FakeWriteMessage(xml.W(), message);
                       return QStringLiteral("OK\t") + xml.Text();
                   });
    // Works in two passes, first checking all messages and then storing them, so that a refusal
    // leaves the defaults as they were. If the second of two messages has an unknown id, the first
    // is not stored either.
    oracle.Declare({1047, QStringLiteral("EditDefaultMessages"), true, {FakeXml(QStringLiteral("root"), {QStringLiteral("Message*")})}, 0, kRightManageMessages, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       std::vector<QJsonObject> edited;
                       for (const TFakeXmlNode& node : call.XmlAt(0).Children) {
                           QJsonObject message = FakeReadMessage(node);
                           // The id must already exist, so this command cannot add a default
                           // message. Together with the type check below this keeps the rule of
                           // one message per type that was checked at load.
                           const QJsonObject& old = FakeRequire(state, kDefaults, FakeJsonInt(message, QStringLiteral("Id")));
                           if (FakeJsonInt(old, QStringLiteral("Type")) != FakeJsonInt(message, QStringLiteral("Type")))
                               throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("default message %1 changes its type").arg(FakeString(message, QStringLiteral("Id"))));
                           edited.push_back(message);
                       }
                       // The checks are over at this point, so the list is stored as a whole.
                       for (const QJsonObject& message : edited)
                           state.Put(kDefaults, message);
                       return QStringLiteral("OK\t");
                   });
    oracle.Declare({1092, QStringLiteral("ListMessages"), true, {FakeInt(QStringLiteral("first")), FakeInt(QStringLiteral("count"))}, 0, kRightListMessages, {}},
                   [self](const TFakeCall&, TFakeHxState& state) { return ListWithModels(*self, state); });
    oracle.Declare({1094, QStringLiteral("ViewMessage"), true, {FakeId(QStringLiteral("message id"))}, 0, kRightListMessages, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       // An unknown id is refused here, before any of the answer is written.
                       const QJsonObject& message = FakeRequire(state, kMessages, call.Id(0));
                       TFakeXmlReply xml;
                       xml.W().writeStartElement(QStringLiteral("root"));
                       FakeWriteMessage(xml.W(), message);
                       // The last argument says whether the model's data goes along;
                       // ViewModelNoRights passes its "with data" flag in the same place.
                       FakeWriteModel(xml.W(), state, FakeRequire(state, FakeKind::Models, FakeJsonInt(message, QStringLiteral("ModelId"))), false);
                       return QStringLiteral("OK\t") + xml.Text();
                   });
    oracle.Declare({1093, QStringLiteral("EditMessage"), true, {FakeId(QStringLiteral("message id")), FakeXml(QStringLiteral("root"), {QStringLiteral("Message")})}, 0, kRightManageMessages, {S::PageMessages}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       // A reference into the table, not a copy: the assignment at the end of this
                       // handler is what changes the stored message.
                       QJsonObject& stored = FakeRequire(state, kMessages, call.Id(0));
                       QJsonObject message = OneMessage(call.XmlAt(1));
                       // Taken from the stored message before it is replaced, since the name check
                       // and the new object both need it.
                       const qint64 modelId = FakeJsonInt(stored, QStringLiteral("ModelId"));
                       CheckName(state, message, modelId, call.Id(0));
                       // Id and model come from the call and the stored message, whatever the
                       // document says. An edit can therefore neither renumber a message nor move
                       // it to another model.
                       message[QStringLiteral("Id")] = QString::number(call.Id(0));
                       message[QStringLiteral("ModelId")] = QString::number(modelId);
                       // Replaces the whole object and does not merge: a field the document did
                       // not yield is gone afterwards. It comes after the name check, so a refused
                       // edit changes nothing.
                       stored = message;
                       return QStringLiteral("OK\t");
                   });
    oracle.Declare({1096, QStringLiteral("InsertMessage"), true, {FakeId(QStringLiteral("model id")), FakeXml(QStringLiteral("root"), {QStringLiteral("Message")})}, 0, kRightManageMessages, {S::PageMessages}},
                   [self](const TFakeCall& call, TFakeHxState& state) {
                       // Refusing an unknown model first keeps the rule checked after loading,
                       // that each message belongs to a model.
                       FakeRequire(state, FakeKind::Models, call.Id(0));
                       QJsonObject message = OneMessage(call.XmlAt(1));
                       // A new message must come with id 0, as its real id is the one Insert
                       // returns; any other id is refused, not ignored.
                       if (FakeJsonInt(message, QStringLiteral("Id")) != 0)
                           throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("a new message with id %1").arg(FakeString(message, QStringLiteral("Id"))));
                       // The message is not in the table yet, so there is no id of its own to
                       // leave out and 0 is passed.
                       CheckName(state, message, call.Id(0), 0);
                       message[QStringLiteral("ModelId")] = QString::number(call.Id(0));
                       return self->OkList(QString::number(state.Insert(kMessages, message)));
                   });
    oracle.Declare({1095, QStringLiteral("DeleteMessage"), true, {FakeId(QStringLiteral("message id"))}, 0, kRightManageMessages, {S::PageMessages}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       // Erasing an absent id would pass silently and still answer OK, so the id
                       // is required to exist first.
                       FakeRequire(state, kMessages, call.Id(0));
                       state.Table(kMessages).erase(call.Id(0));
                       return QStringLiteral("OK\t");
                   });
}

// Models: the list, the views with and without rights, insert, edit, delete.
#include "fakeserver/FakeModuleShared.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

namespace {

// Both the section of the loaded data and the table of the state go by this name.
const QString kModels = FakeKind::Models;

// The children that an insert and an edit may send. The three with a question mark are those
// ReadModel looks up as possibly absent; it then insists on Type and Data itself when the model is
// new.
const QStringList kModelChildren = {
    QStringLiteral("Name"),          QStringLiteral("BlobName"),       QStringLiteral("Project"),
    QStringLiteral("PollSendFirst"), QStringLiteral("PollSendNext"),   QStringLiteral("PollSendRefusCampClosed"),
    QStringLiteral("PollSendRefusQstClosed"), QStringLiteral("UseAddrValidation"), QStringLiteral("?Type"),
    QStringLiteral("?Data"),         QStringLiteral("?Messages")};

// Goes by the ending of the name alone, whatever its case, and does not look at the contents:
// "Survey.QSTX" fits type 0, "Survey.xlsx" each other type. An empty name fits none.
bool FileFitsType(const QString& blobName, int type)
{
    const QString lower = blobName.toLower();
    if (type == 0)
        return lower.endsWith(QLatin1String(".qstx")) || lower.endsWith(QLatin1String(".qst"));
    return lower.endsWith(QLatin1String(".xls")) || lower.endsWith(QLatin1String(".xlsx"))
        || lower.endsWith(QLatin1String(".xlsm"));
}

// A new questionnaire gets its root compartment, as the server's analysis of
// the file would give at least.
QJsonArray DefaultCompartments(int type)
{
    // Models of other types start with an empty list, so GetCompartmentSQL finds no compartment in
    // them.
    if (type != 0)
        return {};
    // The root compartment has no codes and no table name. GetCompartmentSQL therefore reads its
    // codes as empty strings and answers that no table is configured.
    return QJsonArray{QJsonObject{{QStringLiteral("idx"), 0}, {QStringLiteral("Axes"), QJsonArray{}}}};
}

// Reads the <Model> document of an insert or edit into `model` and replaces
// the model's messages by those of the document.
void ReadModel(const TFakeCall& call, int index, QJsonObject& model, qint64 id, TFakeHxState& state)
{
    // All refusals are thrown before the first change to the state. Until then only `model` is
    // altered, which in both callers is a local object, so a refused document leaves nothing half
    // done. A new check must stay above the deletion of messages. An `id` of 0 means a new model.
    const TFakeXmlNode& node = call.XmlAt(index);
    // Trimmed before the checks, so a name of blanks counts as empty and " A " is the same name as
    // "A".
    const QString name = node.ChildText(QStringLiteral("Name")).trimmed();
    if (name.isEmpty())
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<Model>: empty <Name>"));
    // The model's own id is left out of the search, so that an edit may keep the name; for a new
    // model it is 0.
    if (state.FindBy(kModels, QStringLiteral("Name"), name, id))
        throw TFakeRefusal(FakeErrNameTaken, QStringLiteral("model name %1 is taken").arg(name));
    // An edit may leave the type out and then keeps the stored one. A new model has none to fall
    // back on.
    const TFakeXmlNode* type = node.Child(QStringLiteral("Type"));
    if (!type && id == 0)
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("a new model without <Type>"));
    // toInt gives 0 for text that is no number, which looks like a valid type. The next check
    // compares the text itself and refuses such a value before `t` is used.
    const int t = type ? type->Text.toInt() : static_cast<int>(FakeJsonInt(model, QStringLiteral("Type")));
    if (type && type->Text != QLatin1String("0") && type->Text != QLatin1String("1"))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<Type> \"%1\"").arg(type->Text));
    const QString blob = node.ChildText(QStringLiteral("BlobName"));
    // Checked against the type that will hold after the edit. Changing only the type of a
    // questionnaire from 0 to 1 is refused as long as the file name still ends in .qstx.
    if (!FileFitsType(blob, t))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<BlobName> %1 for a model of type %2").arg(blob).arg(t));
    // Without <Data> an edit keeps the data already in `model`, which the caller copied from the
    // stored one.
    if (const TFakeXmlNode* data = node.Child(QStringLiteral("Data"))) {
        // With this option a wrong character makes the whole result empty, so the test for empty
        // bytes covers both bad and missing content.
        const QByteArray bytes = QByteArray::fromBase64(data->Text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (bytes.isEmpty() || data->Text.contains(u'\n') || data->Text.contains(u' '))
            throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<Data> is not one line of Base64"));
        // The Base64 text itself is stored, not the decoded bytes. Models loaded from a file hold
        // their data in the same form.
        model[QStringLiteral("Data")] = data->Text;
    } else if (id == 0) {
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("a new model without <Data>"));
    }
    // Collected here first, because a later message may still be refused. A document without
    // <Messages> counts as one with an empty list, so an edit then deletes all messages of the
    // model.
    std::vector<QJsonObject> messages;
    if (const TFakeXmlNode* list = node.Child(QStringLiteral("Messages")))
        for (const TFakeXmlNode& m : list->Children) {
            messages.push_back(FakeReadMessage(m));
            // Id 0 marks a message that is new. Any other id must belong to this very model:
            // sending message 5 of model 2 in an edit of model 3 is refused, which would otherwise
            // move it.
            const qint64 mid = FakeJsonInt(messages.back(), QStringLiteral("Id"));
            const QJsonObject* old = mid ? state.Find(FakeKind::Messages, mid) : nullptr;
            if (mid && (!old || FakeJsonInt(*old, QStringLiteral("ModelId")) != id))
                throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("message %1 is not one of model %2").arg(mid).arg(id));
        }
    for (const char* flag : {"PollSendFirst", "PollSendNext", "PollSendRefusCampClosed", "PollSendRefusQstClosed",
                             "UseAddrValidation"})
        model[QString::fromLatin1(flag)] = FakeFlagChild(node, QString::fromLatin1(flag));
    model[QStringLiteral("Name")] = name;
    model[QStringLiteral("BlobName")] = blob;
    model[QStringLiteral("Project")] = node.ChildText(QStringLiteral("Project"));
    model[QStringLiteral("Type")] = t;
    // Set on insert and edit alike; an insert then takes its creation data from the same call.
    model[QStringLiteral("UpdateLogin")] = call.Login;
    model[QStringLiteral("UpdateTimeStamp")] = FakeNow();
    // The messages the document no longer holds are deleted with the edit.
    if (id != 0)
        for (qint64 old : FakeMessagesOf(state, id))
            if (std::none_of(messages.begin(), messages.end(), [old](const QJsonObject& m) {
                    return FakeJsonInt(m, QStringLiteral("Id")) == old;
                }))
                state.Table(FakeKind::Messages).erase(old);
    // A new model has no id yet, so its messages cannot be stored here. They travel inside the
    // model under a temporary key until StoreMessages takes them out.
    QJsonArray pending;
    for (const QJsonObject& m : messages)
        pending.append(m);
    model[QStringLiteral("PendingMessages")] = pending;
}

// Stores the messages ReadModel left in the model once the model has its id.
void StoreMessages(QJsonObject& model, TFakeHxState& state)
{
    // The model must have its id by now, as each message gets it as ModelId.
    const qint64 modelId = FakeJsonInt(model, QStringLiteral("Id"));
    // take also removes the temporary key. If it stayed, the stored model would carry a second
    // copy of its messages that no edit of a message would update.
    for (const QJsonValue m : model.take(QStringLiteral("PendingMessages")).toArray()) {
        QJsonObject message = m.toObject();
        // Overrides whatever model the document named, so the messages always end up with the
        // model they came in.
        message[QStringLiteral("ModelId")] = QString::number(modelId);
        state.Put(FakeKind::Messages, message);
    }
}

// Tells whether an object of the given kind still points to the model through its ModelId.
// DeleteModel asks this for actions and for campaigns.
bool Referenced(TFakeHxState& state, const QString& kind, qint64 modelId)
{
    return !state.Select(kind, [modelId](const QJsonObject& o) {
                     return FakeJsonInt(o, QStringLiteral("ModelId")) == modelId;
                 }).empty();
}

} // namespace

// Registers the loader of the models and their commands. Insert and edit share ReadModel and
// StoreMessages and differ in when the model itself is stored. The commands that change models
// also name the messages page, because they write or delete messages too.
void FakeInstallModels(TFakeHxOracle& oracle)
{
    using S = TFakeHxState;
    oracle.OnSection(kModels, [](const QJsonValue& section, TFakeHxState& state) {
        // The callback completes each model as it is loaded, so the data may give little more than
        // a name and a type.
        FakeLoadTable(section, state, kModels, [&state](QJsonObject& model) {
            if (model.value(QStringLiteral("Name")).toString().isEmpty())
                throw std::runtime_error("a model without name");
            const int type = static_cast<int>(FakeJsonInt(model, QStringLiteral("Type")));
            if (!model.contains(QStringLiteral("Compartments")))
                model[QStringLiteral("Compartments")] = DefaultCompartments(type);
            // A model may name a file in place of its data. The file's content then replaces any
            // Data given, while a BlobName given is kept and only a missing one is taken from the
            // file.
            if (model.contains(QStringLiteral("File"))) {
                const QString path = state.DataFile(model.value(QStringLiteral("File")).toString());
                QFile file(path);
                // Stops the load, as the model would otherwise come up without the data its entry
                // promises.
                if (!file.open(QIODevice::ReadOnly))
                    throw std::runtime_error(("cannot read " + path).toStdString());
                model[QStringLiteral("Data")] = QString::fromLatin1(file.readAll().toBase64());
                if (!model.contains(QStringLiteral("BlobName")))
                    model[QStringLiteral("BlobName")] = QFileInfo(path).fileName();
            }
            // Only missing keys are filled, so values given in the data win; the same goes for the
            // times below.
            for (const char* key : {"CreateLogin", "UpdateLogin"})
                if (!model.contains(QString::fromLatin1(key)))
                    model[QString::fromLatin1(key)] = QStringLiteral("admin");
            // A fixed time, not the current one, so loading the same data twice gives the same
            // models.
            for (const char* key : {"CreateTimeStamp", "UpdateTimeStamp"})
                if (!model.contains(QString::fromLatin1(key)))
                    model[QString::fromLatin1(key)] = QStringLiteral("2026-11-02T09:30:00");
        });
    });
    const TFakeHxOracle* self = &oracle;
    oracle.Declare({1028, QStringLiteral("ListModel"), true, {FakeInt(QStringLiteral("first")), FakeInt(QStringLiteral("count"))}, 0, 1, {}},
                   [self](const TFakeCall&, TFakeHxState& state) {
                       TFakeXmlReply xml;
                       xml.W().writeStartElement(QStringLiteral("Models"));
                       // Each model is written as <Item> and without its data, which keeps the
                       // files out of the list.
                       for (const auto& [id, model] : state.Table(kModels))
                           FakeWriteModel(xml.W(), state, model, false, QStringLiteral("Item"));
                       return self->OkList(xml.Text());
                   });
    // The model view always carries its leading field: its decoder needs one.
    oracle.Declare({1030, QStringLiteral("ViewModel"), true, {FakeId(QStringLiteral("model id"))}, 0, 21, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       TFakeXmlReply xml;
                       // Always with the data, unlike ViewModelNoRights, where the caller chooses.
                       FakeWriteModel(xml.W(), state, FakeRequire(state, kModels, call.Id(0)), true);
                       return QStringLiteral("OK\t1\t") + xml.Text();
                   });
    // Open to any user. The answer has no leading field before the XML, unlike that of ViewModel,
    // so the two cannot share a decoder as they stand.
    oracle.Declare({1097, QStringLiteral("ViewModelNoRights"), true, {FakeId(QStringLiteral("model id")), FakeFlag(QStringLiteral("with data"))}, 0, FakeAnyUser, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       TFakeXmlReply xml;
                       FakeWriteModel(xml.W(), state, FakeRequire(state, kModels, call.Id(0)), call.Flag(1));
                       return QStringLiteral("OK\t") + xml.Text();
                   });
    oracle.Declare({1025, QStringLiteral("InsertModel"), true, {FakeXml(QStringLiteral("Model"), kModelChildren)}, 0, 21, {S::PageModels, S::PageMessages}},
                   [self](const TFakeCall& call, TFakeHxState& state) {
                       // Starts from an empty object; the id 0 passed to ReadModel makes <Type>
                       // and <Data> compulsory and allows no message that belongs to another
                       // model.
                       QJsonObject model;
                       ReadModel(call, 0, model, 0, state);
                       model[QStringLiteral("CreateLogin")] = call.Login;
                       // Copied instead of asking for the time again, so both stamps of a new
                       // model are equal.
                       model[QStringLiteral("CreateTimeStamp")] = model.value(QStringLiteral("UpdateTimeStamp"));
                       // Needs the type, which is in the object only after ReadModel.
                       model[QStringLiteral("Compartments")] = DefaultCompartments(static_cast<int>(FakeJsonInt(model, QStringLiteral("Type"))));
                       // The order matters: only the stored object has the new id, so
                       // StoreMessages works on that one and not on the local `model`. It also
                       // removes the temporary messages from the stored object.
                       const qint64 id = state.Insert(kModels, model);
                       StoreMessages(*state.Find(kModels, id), state);
                       return self->OkList(QString::number(id));
                   });
    oracle.Declare({1035, QStringLiteral("EditModel"), true, {FakeId(QStringLiteral("model id")), FakeXml(QStringLiteral("Model"), kModelChildren)}, 0, 21, {S::PageModels, S::PageMessages}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       QJsonObject& stored = FakeRequire(state, kModels, call.Id(0));
                       // Works on a copy, so a refusal in ReadModel leaves the stored model
                       // untouched. The copy also brings along what the document does not hold,
                       // such as the compartments and the creation data.
                       QJsonObject model = stored;
                       ReadModel(call, 1, model, call.Id(0), state);
                       // The copy already has its id, so the messages can be stored first. This
                       // must come before the assignment below, or the temporary key would be
                       // stored with the model.
                       StoreMessages(model, state);
                       stored = model;
                       return QStringLiteral("OK\t");
                   });
    oracle.Declare({1031, QStringLiteral("DeleteModel"), true, {FakeId(QStringLiteral("model id"))}, 0, 21, {S::PageModels, S::PageMessages}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       const qint64 id = call.Id(0);
                       FakeRequire(state, kModels, id);
                       // Both kinds are checked before anything is erased, so a model in use keeps
                       // its messages as well.
                       for (const QString& kind : {FakeKind::Actions, FakeKind::Campaigns})
                           if (Referenced(state, kind, id))
                               throw TFakeRefusal(FakeErrInUse, QStringLiteral("model %1 has %2").arg(id).arg(kind));
                       // The messages go with their model; left behind, they would break the rule
                       // that each message has one.
                       for (qint64 message : FakeMessagesOf(state, id))
                           state.Table(FakeKind::Messages).erase(message);
                       state.Table(kModels).erase(id);
                       return QStringLiteral("OK\t");
                   });
}

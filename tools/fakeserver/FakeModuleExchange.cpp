// Export and import of models (with their messages and, when asked, their
// actions) and of the default messages. The export file is the server's
// own: an "HxExport" XML document that only an import reads back.
#include "fakeserver/FakeModuleShared.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Turns models, their messages and actions, and the default messages into one XML document, and
// writes such a document back into the state. ExportFile builds the text that leaves as Base64;
// PrepareImport and Import both decode it through ReadExportFile, so all of them share the root
// name, the version and the order of nodes. In that order a model's actions come right after it as
// siblings, which is how Import knows where they belong. Objects are matched to those of the
// server by name or type, not by the ids in the file.
const QString kExportRoot = QStringLiteral("HxExport");

QString ExportFile(const TFakeXmlNode& request, TFakeHxState& state)
{
    // ModelActions and List go with Models: both must be there when it is set, and neither when it
    // is not. The declaration of the request can only mark them optional, so the dependency is
    // checked here.
    const bool defaults = FakeFlagChild(request, QStringLiteral("DefaultMessages"));
    const bool models = FakeFlagChild(request, QStringLiteral("Models"));
    if (!models && (request.Child(QStringLiteral("ModelActions")) || request.Child(QStringLiteral("List"))))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<ModelActions> or <List> without models"));
    if (models && (!request.Child(QStringLiteral("ModelActions")) || !request.Child(QStringLiteral("List"))))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("models without <ModelActions> and <List>"));
    std::vector<qint64> ids;
    if (models) {
        QString why;
        if (!FakeCheckChildren(*request.Child(QStringLiteral("List")), {QStringLiteral("MId*")}, why))
            throw TFakeRefusal(FakeErrInvalidParameters, why);
        // The ids are checked before any output is written, since the writing loop below
        // dereferences what Find returns for them. toLongLong clears ok for text such as 12x,
        // which refuses the request.
        for (const TFakeXmlNode& mid : request.Child(QStringLiteral("List"))->Children) {
            bool ok = false;
            ids.push_back(mid.Text.toLongLong(&ok));
            if (!ok)
                throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<MId> \"%1\"").arg(mid.Text));
            FakeRequire(state, FakeKind::Models, ids.back());
        }
    }
    const bool actions = models && FakeFlagChild(request, QStringLiteral("ModelActions"));
    TFakeXmlReply xml;
    QXmlStreamWriter& w = xml.W();
    w.writeStartElement(kExportRoot);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (defaults) {
        w.writeStartElement(QStringLiteral("DefaultMessages"));
        for (const auto& [id, message] : state.Table(FakeKind::DefaultMessages))
            FakeWriteMessage(w, message);
        w.writeEndElement();
    }
    // Written even when no model is asked for, because ReadExportFile requires a Models element
    // and refuses a file without it.
    w.writeStartElement(QStringLiteral("Models"));
    for (qint64 id : ids) {
        FakeWriteModel(w, state, *state.Find(FakeKind::Models, id), true);
        if (!actions)
            continue;
        // An action goes out as its whole JSON object, with the Id and ModelId of this server;
        // ImportAction fits both to the server that reads them. It must be written before the next
        // Model element, or the import would give it to the wrong model.
        for (qint64 a : state.Select(FakeKind::Actions, [id](const QJsonObject& o) { return FakeJsonInt(o, QStringLiteral("ModelId")) == id; }))
            w.writeTextElement(QStringLiteral("Action"), QString::fromUtf8(QJsonDocument(*state.Find(FakeKind::Actions, a)).toJson(QJsonDocument::Compact)));
    }
    w.writeEndElement();
    return xml.Text();
}

// The export file of an import request's <Data>; 3013 when it is none.
TFakeXmlNode ReadExportFile(const TFakeXmlNode& request)
{
    // With this option a single invalid character makes the result empty instead of being skipped,
    // so damaged data ends in the refusal below. White space counts as invalid too, hence the
    // trimming of the ends.
    const QByteArray bytes = QByteArray::fromBase64(request.ChildText(QStringLiteral("Data")).trimmed().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    QString why;
    std::optional<TFakeXmlNode> file = FakeParseXml(QString::fromUtf8(bytes), why);
    // The order matters: the file is dereferenced only once it has parsed. The root and version
    // tests give no reason of their own, so the fallback text in the refusal is meant for them.
    if (!file || file->Name != kExportRoot || file->Attribute(QStringLiteral("version")) != QStringLiteral("1")
        || !FakeCheckChildren(*file, {QStringLiteral("?DefaultMessages"), QStringLiteral("Models")}, why))
        throw TFakeRefusal(FakeErrBadImportFile, why.isEmpty() ? QStringLiteral("not an export file") : why);
    return *file;
}

// Builds the stored JSON form of a Model element. Messages are left to ImportModel, and the Id
// copied here is the one of the exporting server, which ImportModel replaces or removes before
// storing. A Type that is not a number becomes 0, and a flag is true only for the exact text 1.
QJsonObject ModelOfFile(const TFakeXmlNode& node)
{
    QJsonObject model;
    for (const char* text : {"Id", "Name", "BlobName", "Project", "Data"})
        model[QString::fromLatin1(text)] = node.ChildText(QString::fromLatin1(text));
    // A model's creation is known only when the file says it.
    for (const char* text : {"CreateLogin", "CreateTimeStamp"})
        if (node.Child(QString::fromLatin1(text)))
            model[QString::fromLatin1(text)] = node.ChildText(QString::fromLatin1(text));
    model[QStringLiteral("Data")] = model.value(QStringLiteral("Data")).toString().trimmed();
    model[QStringLiteral("Type")] = node.ChildText(QStringLiteral("Type")).toInt();
    for (const char* flag : {"PollSendFirst", "PollSendNext", "PollSendRefusCampClosed", "PollSendRefusQstClosed", "UseAddrValidation"})
        model[QString::fromLatin1(flag)] = node.ChildText(QString::fromLatin1(flag)) == QLatin1String("1");
    QJsonArray compartments;
    if (const TFakeXmlNode* list = node.Child(QStringLiteral("Compartments")))
        for (const TFakeXmlNode& c : list->Children) {
            QJsonObject compartment{{QStringLiteral("idx"), c.Attribute(QStringLiteral("idx")).value_or(QStringLiteral("0")).toInt()},
                                    {QStringLiteral("TableName"), c.ChildText(QStringLiteral("TableName"))}};
            for (const char* key : {"MO", "PB", "TR"})
                compartment[QString::fromLatin1(key)] = c.ChildText(QString::fromLatin1(key));
            // The key is set only when true, so a compartment without it and one with any other
            // text are stored alike. Axes, by contrast, is stored for each compartment, as an
            // empty array when the file has none.
            if (c.ChildText(QStringLiteral("CannotHaveTable")) == QLatin1String("1"))
                compartment[QStringLiteral("CannotHaveTable")] = true;
            QJsonArray axes;
            if (const TFakeXmlNode* a = c.Child(QStringLiteral("Axes")))
                for (const TFakeXmlNode& axis : a->Children)
                    axes.append(axis.Attribute(QStringLiteral("Name")).value_or(QString()));
            compartment[QStringLiteral("Axes")] = axes;
            compartments.append(compartment);
        }
    model[QStringLiteral("Compartments")] = compartments;
    return model;
}

// The model of the server that a model of the file updates: the one of the same name.
qint64 Target(TFakeHxState& state, const TFakeXmlNode& node)
{
    // The id in the file plays no part. A model exported as 12 under a name that the server holds
    // as 5 updates 5; a name that the server does not hold gives 0, which means a new model.
    return state.FindBy(FakeKind::Models, QStringLiteral("Name"), node.ChildText(QStringLiteral("Name")));
}

// The id of the object of `kind` that `match` finds among `ids`; 0 when none.
qint64 FirstOf(TFakeHxState& state, const QString& kind, const std::vector<qint64>& ids,
               const std::function<bool(const QJsonObject&)>& match)
{
    // The ids must come from the table of this kind and still be in it, because Find's result is
    // dereferenced unchecked. With several matches the first in the order of ids wins.
    for (qint64 id : ids)
        if (match(*state.Find(kind, id)))
            return id;
    return 0;
}

// Case is ignored, so a message or action whose name changed only in case since the export still
// finds its counterpart and keeps its id.
bool SameName(const QJsonObject& a, const QJsonObject& b)
{
    return FakeString(a, QStringLiteral("Name")).compare(FakeString(b, QStringLiteral("Name")), Qt::CaseInsensitive) == 0;
}

// Writes the model of the file over `target` (0: a new model) with its
// messages; the model's id. A message keeps the id of the model's message of
// the same name, so that what refers to it still does; the model's messages
// the file does not hold go.
qint64 ImportModel(const TFakeCall& call, TFakeHxState& state, const TFakeXmlNode& node, qint64 target)
{
    QJsonObject model = ModelOfFile(node);
    model[QStringLiteral("UpdateLogin")] = call.Login;
    model[QStringLiteral("UpdateTimeStamp")] = FakeNow();
    // An existing model is stored under the server's id. For a new one the file's Id is removed
    // first, as it could be the id of an unrelated model here, and Insert supplies the one that
    // the messages then refer to.
    if (target) {
        model[QStringLiteral("Id")] = QString::number(target);
        state.Put(FakeKind::Models, model);
    } else {
        model.remove(QStringLiteral("Id"));
        target = state.Insert(FakeKind::Models, model);
    }
    // These are the messages not yet claimed by the file. Say they are 4 and 7 and the file holds
    // one named like 7 and one unknown name: the first is stored as 7, the second gets Id 0 for
    // want of a counterpart, and 4 is left over and erased at the end.
    std::vector<qint64> old = FakeMessagesOf(state, target);
    if (const TFakeXmlNode* messages = node.Child(QStringLiteral("Messages")))
        for (const TFakeXmlNode& m : messages->Children) {
            QJsonObject message = FakeReadMessage(m);
            message[QStringLiteral("ModelId")] = QString::number(target);
            const qint64 same = FirstOf(state, FakeKind::Messages, old, [&](const QJsonObject& o) { return SameName(o, message); });
            message[QStringLiteral("Id")] = QString::number(same);
            state.Put(FakeKind::Messages, message);
            // A claimed id leaves the list so that it is neither matched by a second message of
            // the same name nor erased below. When nothing matched, same is 0 and the list stays
            // as it is.
            std::erase(old, same);
        }
    // When the model in the file has no Messages element, nothing was claimed and all the previous
    // messages of the target go.
    for (qint64 m : old)
        state.Table(FakeKind::Messages).erase(m);
    return target;
}

// Writes an action of the file onto the model `target`. It replaces the
// model's action that stands for it (the one reminder or closing of the
// model, else the one of the same name), keeping that action's id, so that
// importing a model's own export leaves its actions as they were.
void ImportAction(TFakeHxState& state, const TFakeXmlNode& node, qint64 target)
{
    // Text that is not valid JSON, or is JSON but not an object, yields an empty object, so one
    // test refuses these cases and a bare {} as well.
    QJsonObject action = QJsonDocument::fromJson(node.Text.toUtf8()).object();
    if (action.isEmpty())
        throw TFakeRefusal(FakeErrBadImportFile, QStringLiteral("<Action> is not an action"));
    // Rewritten only when it differs, so that an action imported onto its own model keeps the
    // ModelId exactly as it was stored, whether as text or as a number.
    if (FakeJsonInt(action, QStringLiteral("ModelId")) != target)
        action[QStringLiteral("ModelId")] = QString::number(target);
    const qint64 type = FakeJsonInt(action, QStringLiteral("Type"));
    const bool onePerModel = type == 3 || type == 4;
    // Selected anew for each action, so those written earlier in the same import are candidates
    // too. Two actions of type 3 for one model in a file therefore end as one, the later.
    const std::vector<qint64> ids = state.Select(FakeKind::Actions, [target](const QJsonObject& a) {
        return FakeJsonInt(a, QStringLiteral("ModelId")) == target;
    });
    // For types 3 and 4 the name is not compared: a type 3 action from the file replaces the
    // model's type 3 action even if they are named differently. Any other type is matched by name
    // alone.
    const qint64 same = FirstOf(state, FakeKind::Actions, ids, [&](const QJsonObject& a) {
        return onePerModel ? FakeJsonInt(a, QStringLiteral("Type")) == type : SameName(a, action);
    });
    action[QStringLiteral("Id")] = QString::number(same);
    state.Put(FakeKind::Actions, action);
}

// Works in three steps: the ids the user agreed to overwrite are checked, then the file is
// decoded, then default messages and models are written. A bad id or an unreadable file is thus
// refused before the first write.
void Import(const TFakeCall& call, TFakeHxState& state)
{
    const TFakeXmlNode& request = call.XmlAt(0);
    std::vector<qint64> toUpdate;
    for (const TFakeXmlNode& mid : request.Child(QStringLiteral("ToUpdate"))->Children) {
        bool ok = false;
        toUpdate.push_back(mid.Text.toLongLong(&ok));
        if (mid.Name != QLatin1String("MId") || !ok)
            throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<%1>%2</%1> in <ToUpdate>").arg(mid.Name, mid.Text));
        FakeRequire(state, FakeKind::Models, toUpdate.back());
    }
    const TFakeXmlNode file = ReadExportFile(request);
    if (const TFakeXmlNode* defaults = file.Child(QStringLiteral("DefaultMessages")))
        for (const TFakeXmlNode& m : defaults->Children) {
            const QJsonObject message = FakeReadMessage(m);
            const qint64 type = FakeJsonInt(message, QStringLiteral("Type"));
            // Default messages are matched by type. Each one of that type takes the content from
            // the file but keeps its own id, which is why the message is copied per id. A type
            // that the server does not have is passed over, not added.
            for (qint64 id : state.Select(FakeKind::DefaultMessages, [type](const QJsonObject& d) { return FakeJsonInt(d, QStringLiteral("Type")) == type; })) {
                QJsonObject replaced = message;
                replaced[QStringLiteral("Id")] = QString::number(id);
                state.Put(FakeKind::DefaultMessages, replaced);
            }
        }
    // A model's actions follow it in the file: they go where the model went,
    // and nowhere when the user kept the server's model.
    std::optional<qint64> written; // the model of the actions that follow; none: they stay out
    // Tells an action of a skipped model, which is dropped quietly, from one with no model before
    // it, which makes the file invalid. In both cases written is empty, so it cannot serve for
    // this.
    bool afterModel = false;
    for (const TFakeXmlNode& node : file.Child(QStringLiteral("Models"))->Children) {
        if (node.Name == QLatin1String("Model")) {
            afterModel = true;
            // Without this reset, the actions of a model that is skipped would be written onto the
            // last model imported before it.
            written.reset();
            const qint64 target = Target(state, node);
            // A new name is imported without being asked about; a known one only if its id is in
            // toUpdate. With toUpdate holding just 5, a file model matching 5 is overwritten, one
            // matching 8 is skipped along with its actions, and one matching none is created.
            if (!target || std::find(toUpdate.begin(), toUpdate.end(), target) != toUpdate.end())
                written = ImportModel(call, state, node, target);
        } else if (node.Name == QLatin1String("Action")) {
            if (!afterModel)
                throw TFakeRefusal(FakeErrBadImportFile, QStringLiteral("an <Action> before any <Model>"));
            if (written)
                ImportAction(state, node, *written);
        }
    }
}

} // namespace

void FakeInstallExchange(TFakeHxOracle& oracle)
{
    using S = TFakeHxState;
    // The PrepareImport handler keeps this pointer after the function has returned, so the oracle
    // must stay at the same address for as long as its handlers can be called.
    const TFakeHxOracle* self = &oracle;
    oracle.Declare({1073, QStringLiteral("Export"), true,
                    {FakeXml(QStringLiteral("root"), {QStringLiteral("DefaultMessages"), QStringLiteral("Models"), QStringLiteral("?ModelActions"), QStringLiteral("?List")})},
                    0, FakePrivileged, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       const QString file = ExportFile(call.XmlAt(0), state);
                       TFakeXmlReply xml;
                       xml.W().writeStartElement(QStringLiteral("root"));
                       xml.W().writeStartElement(QStringLiteral("Data"));
                       // The bytes encoded are UTF-8, as ReadExportFile expects. The Base64 text
                       // sits in a Data element, the same name under which the import requests
                       // bring it back.
                       xml.W().writeCDATA(QString::fromLatin1(file.toUtf8().toBase64()));
                       return QStringLiteral("OK\t") + xml.Text();
                   });
    // Changes nothing in the state: it lets the user see which models of the file would overwrite
    // one of the server. The nonzero ids it lists are those that Import takes in ToUpdate.
    oracle.Declare({1045, QStringLiteral("PrepareImport"), true, {FakeXml(QStringLiteral("root"), {QStringLiteral("Data")})}, 0, FakePrivileged, {}},
                   [self](const TFakeCall& call, TFakeHxState& state) {
                       const TFakeXmlNode file = ReadExportFile(call.XmlAt(0));
                       TFakeXmlReply xml;
                       xml.W().writeStartElement(QStringLiteral("Models"));
                       for (const TFakeXmlNode& node : file.Child(QStringLiteral("Models"))->Children) {
                           // Action nodes stand among the models in the file and are not part of
                           // this list.
                           if (node.Name != QLatin1String("Model"))
                               continue;
                           // The id of the model an import would update, 0 for a new one.
                           xml.W().writeStartElement(QStringLiteral("Model"));
                           xml.W().writeAttribute(QStringLiteral("MId"), QString::number(Target(state, node)));
                           xml.W().writeAttribute(QStringLiteral("Type"), node.ChildText(QStringLiteral("Type")));
                           xml.W().writeCharacters(node.ChildText(QStringLiteral("Name")));
                           xml.W().writeEndElement();
                       }
                       return self->OkList(xml.Text());
                   });
    oracle.Declare({1074, QStringLiteral("Import"), true, {FakeXml(QStringLiteral("root"), {QStringLiteral("ToUpdate"), QStringLiteral("Data")})}, 0, FakePrivileged,
                    {S::PageModels, S::PageActions, S::PageMessages}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       Import(call, state);
                       return QStringLiteral("OK\t");
                   });
}

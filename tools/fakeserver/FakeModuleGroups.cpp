// Groups: their rights and per-model row filters; the list carries the
// client database and the models the filters may name.
#include "fakeserver/FakeModuleShared.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Lists the groups, replaces or deletes them, and loads them from a section of the initial state.
// An edit works on a copy of the group table: deletions, field checks, filters and the uniqueness
// of names all come before the copy is put back, so a refused request changes nothing. Once the
// groups are stored, the users' memberships are trimmed to the groups that remain. Rights are kept
// as text of 128 binary digits, whichever form the loaded section used.
const QString kGroups = FakeKind::Groups;

void WriteGroup(TFakeXmlReply& xml, TFakeHxState& state, const QJsonObject& group)
{
    QXmlStreamWriter& w = xml.W();
    w.writeStartElement(QStringLiteral("Group"));
    w.writeAttribute(QStringLiteral("GId"), FakeString(group, QStringLiteral("Id")));
    w.writeAttribute(QStringLiteral("Rights"), group.value(QStringLiteral("Rights")).toString());
    xml.Element(QStringLiteral("Name"), group.value(QStringLiteral("Name")).toString());
    w.writeStartElement(QStringLiteral("Filters"));
    for (const QJsonValue f : group.value(QStringLiteral("Filters")).toArray()) {
        const QJsonObject filter = f.toObject();
        // The filter stores only the model's id; name and type are read from the model as it is
        // now. A filter whose model has gone since is left out of the reply, though the group
        // still holds it.
        const QJsonObject* model = state.Find(FakeKind::Models, FakeJsonInt(filter, QStringLiteral("MId")));
        if (!model)
            continue;
        w.writeStartElement(QStringLiteral("Model"));
        w.writeAttribute(QStringLiteral("MId"), FakeString(*model, QStringLiteral("Id")));
        w.writeAttribute(QStringLiteral("Type"), FakeString(*model, QStringLiteral("Type")));
        xml.Element(QStringLiteral("Name"), model->value(QStringLiteral("Name")).toString());
        w.writeStartElement(QStringLiteral("ItemFilter"));
        for (const char* text : {"TableName", "AxeFilterIdentifiant", "AxesFiltrants"})
            xml.Element(QString::fromLatin1(text), filter.value(QString::fromLatin1(text)).toString());
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
}

// A filter must name a model, a client table and columns of that table.
QJsonObject ReadFilter(const TFakeXmlNode& node, TFakeHxState& state)
{
    QString why;
    // The tests run from left to right, and ItemFilter may be dereferenced in the last one only
    // because the one before has found it. A wrong node name leaves why empty, hence the fallback
    // text.
    if (node.Name != QLatin1String("Model") || !FakeCheckChildren(node, {QStringLiteral("ItemFilter")}, why)
        || !FakeCheckChildren(*node.Child(QStringLiteral("ItemFilter")),
                              {QStringLiteral("TableName"), QStringLiteral("AxeFilterIdentifiant"), QStringLiteral("AxesFiltrants")}, why))
        throw TFakeRefusal(FakeErrInvalidParameters, why.isEmpty() ? QStringLiteral("<%1> in <Filters>").arg(node.Name) : why);
    const qint64 modelId = FakeIdAttribute(node, QStringLiteral("MId"));
    FakeRequire(state, FakeKind::Models, modelId);
    const TFakeXmlNode& item = *node.Child(QStringLiteral("ItemFilter"));
    const QString tableName = item.ChildText(QStringLiteral("TableName"));
    const QJsonObject* table = FakeClientTable(state, tableName);
    if (!table)
        throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("no client table %1").arg(tableName));
    QStringList columns;
    for (const QJsonValue c : table->value(QStringLiteral("Columns")).toArray())
        columns << c.toObject().value(QStringLiteral("Name")).toString();
    // The identifier column comes first, which the use of front() below depends on, and the axes
    // follow. For an identifier A and the axes "B; C;" the list is A, B, C: parts are trimmed and
    // the empty one after the last semicolon is dropped. The axes may be empty altogether.
    QStringList named{item.ChildText(QStringLiteral("AxeFilterIdentifiant"))};
    for (const QString& axis : item.ChildText(QStringLiteral("AxesFiltrants")).split(u';', Qt::SkipEmptyParts))
        named << axis.trimmed();
    // The comparison is case-sensitive, so a column has to be spelled as in the client table.
    for (const QString& column : named)
        if (!columns.contains(column))
            throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("no column %1 in client table %2").arg(column, tableName));
    return QJsonObject{{QStringLiteral("MId"), QString::number(modelId)},
                       {QStringLiteral("TableName"), tableName},
                       {QStringLiteral("AxeFilterIdentifiant"), named.front()},
                       {QStringLiteral("AxesFiltrants"), item.ChildText(QStringLiteral("AxesFiltrants"))}};
}

// An id of 0 passes, since it stands for a group to add; only negative ones are refused here.
// Whether a positive id exists is for the caller to check.
qint64 GroupId(const TFakeXmlNode& node)
{
    const qint64 id = FakeIdAttribute(node, QStringLiteral("GId"));
    if (node.Name != QLatin1String("Group") || id < 0)
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<%1 GId=\"%2\">").arg(node.Name).arg(id));
    return id;
}

void EditGroups(const TFakeXmlNode& root, TFakeHxState& state)
{
    static const QRegularExpression rights(QStringLiteral("^[01]{128}$"));
    TFakeHxState::TTable groups = state.Table(kGroups); // applied only when every change is good
    // Deletions come first, so a name freed by a deleted group can be given to another in the same
    // request. For the same reason a group that is both deleted and updated is refused below as
    // unknown.
    for (const TFakeXmlNode& node : root.Child(QStringLiteral("ToDelete"))->Children) {
        const qint64 id = GroupId(node);
        if (!groups.erase(id))
            throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("no group with id %1").arg(id));
    }
    std::vector<QJsonObject> changed;
    for (const TFakeXmlNode& node : root.Child(QStringLiteral("ToAddOrUpdate"))->Children) {
        const qint64 id = GroupId(node);
        QString why;
        if (!FakeCheckChildren(node, {QStringLiteral("Name"), QStringLiteral("?Filters")}, why))
            throw TFakeRefusal(FakeErrInvalidParameters, why);
        const QString name = node.ChildText(QStringLiteral("Name")).trimmed();
        const QString r = node.Attribute(QStringLiteral("Rights")).value_or(QString());
        // Only the first 20 characters of the rights go into the reason, to keep it short when the
        // text is long.
        if (name.isEmpty() || !rights.match(r).hasMatch())
            throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("group \"%1\" with rights \"%2\"").arg(name, r.left(20)));
        if (id != 0 && !groups.count(id))
            throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("no group with id %1").arg(id));
        // The stored object is built anew from the request, so an update without a Filters element
        // leaves the group with no filters rather than keeping those it had.
        QJsonArray filters;
        if (const TFakeXmlNode* list = node.Child(QStringLiteral("Filters")))
            for (const TFakeXmlNode& f : list->Children)
                filters.append(ReadFilter(f, state));
        changed.push_back({{QStringLiteral("Id"), QString::number(id)}, {QStringLiteral("Name"), name},
                           {QStringLiteral("Rights"), r}, {QStringLiteral("Filters"), filters}});
    }
    // Names are unique among the groups that remain, the changed ones included.
    for (const QJsonObject& group : changed) {
        const qint64 id = FakeJsonInt(group, QStringLiteral("Id"));
        const QString name = group.value(QStringLiteral("Name")).toString();
        // Counts the holders of the name, this group itself being the first. With A as 1 and B as
        // 2, renaming only 1 to B gives 2 and is refused. Swapping both names gives 1 for each and
        // passes, because the loop over the table ignores the old names of groups that this
        // request changes.
        int same = 0;
        for (const QJsonObject& other : changed)
            same += other.value(QStringLiteral("Name")).toString().compare(name, Qt::CaseInsensitive) == 0;
        for (const auto& entry : groups) {
            const qint64 otherId = entry.first;
            const QJsonObject& other = entry.second;
            if (otherId != id && other.value(QStringLiteral("Name")).toString().compare(name, Qt::CaseInsensitive) == 0
                && std::none_of(changed.begin(), changed.end(), [otherId](const QJsonObject& c) {
                       return FakeJsonInt(c, QStringLiteral("Id")) == otherId;
                   }))
                ++same;
        }
        if (same > 1)
            throw TFakeRefusal(FakeErrNameTaken, QStringLiteral("group name %1 is taken").arg(name));
    }
    // From here on nothing in this function refuses the request. The table without the deleted
    // groups goes in first and the changed groups are put over it, those with id 0 as new ones.
    state.Table(kGroups) = groups;
    for (const QJsonObject& group : changed)
        state.Put(kGroups, group);
    // Users lose their memberships of deleted groups.
    for (auto& [uid, user] : state.Table(FakeKind::Users)) {
        // A user's memberships are an object with one array of group ids per model. Only ids still
        // in the copied table are kept, and a model that loses its last group keeps an empty
        // array. keys() returns a separate list, so byModel can be changed during the loop.
        QJsonObject byModel = user.value(QStringLiteral("Groups")).toObject();
        for (const QString& model : byModel.keys()) {
            QJsonArray kept;
            for (const QJsonValue gid : byModel.value(model).toArray())
                if (groups.count(FakeJsonId(gid)))
                    kept.append(gid);
            byModel[model] = kept;
        }
        user[QStringLiteral("Groups")] = byModel;
    }
    // Comes last so that it works on the trimmed memberships.
    FakeSyncUsers(state);
}

} // namespace

void FakeInstallGroups(TFakeHxOracle& oracle)
{
    oracle.OnSection(kGroups, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, kGroups, [](QJsonObject& group) {
            if (group.value(QStringLiteral("Name")).toString().isEmpty())
                throw std::runtime_error("a group without name");
            // The rights as the list of their numbers, or as the 128-character text.
            const QJsonValue rights = group.value(QStringLiteral("Rights"));
            // Shorter text is filled with zeros on the left, so "11" means rights 0 and 1. For an
            // array toString() is empty, which gives 128 zeros that the branch below then
            // replaces.
            QString text = rights.toString().rightJustified(128, u'0');
            if (rights.isArray()) {
                text = QString(128, u'0');
                for (const QJsonValue n : rights.toArray()) {
                    // toInt(-1) gives -1 for anything that is not a whole number, so text or 1.5
                    // is refused along with numbers out of range.
                    if (n.toInt(-1) < 0 || n.toInt(-1) > 127)
                        throw std::runtime_error("a right outside 0..127");
                    // Right 0 is the last character and right 127 the first: the list 0, 3 gives a
                    // text that ends in 1001.
                    text[127 - n.toInt()] = u'1';
                }
            }
            group[QStringLiteral("Rights")] = text;
        });
    });
    oracle.Declare({1066, QStringLiteral("ListGroup"), true, {FakeInt(QStringLiteral("first")), FakeInt(QStringLiteral("count"))}, 0, FakePrivileged, {}},
                   [](const TFakeCall&, TFakeHxState& state) {
                       TFakeXmlReply xml;
                       QXmlStreamWriter& w = xml.W();
                       w.writeStartElement(QStringLiteral("root"));
                       w.writeStartElement(QStringLiteral("Groups"));
                       for (const auto& [id, group] : state.Table(kGroups))
                           WriteGroup(xml, state, group);
                       w.writeEndElement();
                       // The client database and the models are what ReadFilter checks a filter
                       // against, so a client can offer just the tables, columns and model ids
                       // that an edit will accept.
                       w.writeStartElement(QStringLiteral("MetaData"));
                       FakeWriteClientDatabase(w, state);
                       w.writeEndElement();
                       w.writeStartElement(QStringLiteral("Models"));
                       for (const auto& [id, model] : state.Table(FakeKind::Models))
                           FakeWriteModelRef(w, QStringLiteral("Model"), model);
                       w.writeEndElement();
                       return QStringLiteral("OK\t") + xml.Text();
                   });
    // Both lists are mandatory, even when empty, because EditGroups dereferences them without a
    // test. A refusal is thrown out of the handler, so OK is returned only after the whole edit
    // was applied.
    oracle.Declare({1067, QStringLiteral("EditGroups"), true,
                    {FakeXml(QStringLiteral("root"), {QStringLiteral("ToDelete"), QStringLiteral("ToAddOrUpdate")})}, 0, FakePrivileged, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       EditGroups(call.XmlAt(0), state);
                       return QStringLiteral("OK\t");
                   });
}

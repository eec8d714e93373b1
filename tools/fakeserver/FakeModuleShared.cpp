#include "fakeserver/FakeModuleShared.h"

#include <QJsonArray>

QString FakeString(const QJsonObject& object, const QString& field)
{
    const QJsonValue v = object.value(field);
    return v.isDouble() ? QString::number(static_cast<qint64>(v.toDouble())) : v.toString();
}

qint64 FakeJsonInt(const QJsonObject& object, const QString& field)
{
    return FakeJsonId(object.value(field));
}

QJsonObject& FakeRequire(TFakeHxState& state, const QString& kind, qint64 id)
{
    QJsonObject* object = state.Find(kind, id);
    if (!object)
        throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("no %1 with id %2").arg(kind).arg(id));
    return *object;
}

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
        QString rights(128, u'0');
        const QJsonObject byModel = user.value(QStringLiteral("Groups")).toObject();
        for (auto m = byModel.begin(); m != byModel.end(); ++m)
            for (const QJsonValue gid : m.value().toArray())
                if (const QJsonObject* group = state.Find(FakeKind::Groups, FakeJsonId(gid))) {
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

void FakeLoadTable(const QJsonValue& section, TFakeHxState& state, const QString& kind,
                   const std::function<void(QJsonObject&)>& check)
{
    if (!section.isArray())
        throw std::runtime_error("an array of objects expected");
    for (const QJsonValue item : section.toArray()) {
        if (!item.isObject())
            throw std::runtime_error("an array of objects expected");
        QJsonObject object = item.toObject();
        if (check)
            check(object);
        state.Put(kind, object);
    }
}

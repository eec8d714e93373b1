// Users: list, insert, edit, delete, unlock, and their groups per model.
#include "fakeserver/FakeModuleShared.h"

#include <QJsonArray>

namespace {

const QString kUsers = FakeKind::Users;

QString Field(const QJsonObject& user, const char* name)
{
    return FakeString(user, QString::fromLatin1(name));
}

// Counts memberships, not distinct groups: a user in groups 5 and 6 for one model and in group 5
// for another has 3.
int GroupCount(const QJsonObject& user)
{
    int count = 0;
    const QJsonObject byModel = user.value(QStringLiteral("Groups")).toObject();
    for (auto m = byModel.begin(); m != byModel.end(); ++m)
        count += static_cast<int>(m.value().toArray().size());
    return count;
}

// Lists the users in table order. The password is not part of an item.
QString ListUsers(const TFakeHxOracle& oracle, TFakeHxState& state)
{
    TFakeXmlReply xml;
    QXmlStreamWriter& w = xml.W();
    w.writeStartElement(QStringLiteral("Users"));
    for (const auto& [id, user] : state.Table(kUsers)) {
        w.writeStartElement(QStringLiteral("Item"));
        xml.Element(QStringLiteral("UId"), id);
        xml.Element(QStringLiteral("Login"), Field(user, "Login"));
        xml.Element(QStringLiteral("Identifier"), Field(user, "Identifier"));
        xml.Element(QStringLiteral("EMail"), Field(user, "EMail"));
        xml.Element(QStringLiteral("Privilege"), FakeJsonInt(user, QStringLiteral("Privilege")));
        const bool manager = user.value(QStringLiteral("IsGest")).toBool();
        xml.Element(QStringLiteral("IsGest"), manager ? 1 : 0);
        // A user marked IsGest gets no RightsCount element at all, which a reader must tell apart
        // from a count of 0.
        if (!manager)
            xml.Element(QStringLiteral("RightsCount"), GroupCount(user));
        xml.Element(QStringLiteral("Locked"), user.value(QStringLiteral("Locked")).toBool() ? 1 : 0);
        xml.Element(QStringLiteral("MustChangePwd"), user.value(QStringLiteral("MustChangePwd")).toBool() ? 1 : 0);
        w.writeEndElement();
    }
    return oracle.OkList(xml.Text());
}

// Copies the fields of a <User> element into `user`; the login must be
// free, the privilege one of 0, 1, 2 and a new password must decipher.
void ReadUser(const TFakeXmlNode& node, QJsonObject& user, qint64 id, TFakeHxState& state)
{
    const QString login = node.ChildText(QStringLiteral("Login")).trimmed();
    if (login.isEmpty())
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<User>: empty <Login>"));
    // The id goes along so that an edited user who keeps the login does not clash with the own
    // entry; a new user comes with 0. The login was trimmed before, so blanks around it cannot
    // make a taken one look free.
    if (state.FindBy(kUsers, QStringLiteral("Login"), login, id))
        throw TFakeRefusal(FakeErrNameTaken, QStringLiteral("login %1 is taken").arg(login));
    const QString privilege = node.ChildText(QStringLiteral("Privilege"));
    // Compares the text itself, so "01" or an empty element is refused, and the toInt below cannot
    // fail.
    if (privilege != QLatin1String("0") && privilege != QLatin1String("1") && privilege != QLatin1String("2"))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<Privilege> \"%1\"").arg(privilege));
    const QString mustChange = node.ChildText(QStringLiteral("MustChangePwd"));
    if (mustChange != QLatin1String("0") && mustChange != QLatin1String("1"))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<MustChangePwd> \"%1\"").arg(mustChange));
    const QString uid = node.ChildText(QStringLiteral("UId"));
    // The id inside the element must repeat the one the command was given, so that data meant for
    // one user cannot be stored under another. For a new user both are 0.
    if (uid != QString::number(id))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<UId> \"%1\" for user %2").arg(uid).arg(id));
    const TFakeXmlNode* cipher = node.Child(QStringLiteral("CypheredPwd"));
    const TFakeXmlNode* iv = node.Child(QStringLiteral("CypheredInit"));
    // The two negations turn the pointers into booleans, so this is true when exactly one of them
    // is null. The cipher text cannot be read without its initial value. With both absent the
    // password stays as it is.
    if (!cipher != !iv)
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("<CypheredPwd> without <CypheredInit> or the reverse"));
    if (cipher) {
        QString password;
        if (!FakeDecipherPassword(cipher->Text, iv->Text, password))
            throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("the new password does not decipher"));
        user[QStringLiteral("Password")] = password;
    }
    user[QStringLiteral("Login")] = login;
    user[QStringLiteral("Identifier")] = node.ChildText(QStringLiteral("Identifier"));
    user[QStringLiteral("EMail")] = node.ChildText(QStringLiteral("EMail"));
    user[QStringLiteral("Privilege")] = privilege.toInt();
    user[QStringLiteral("MustChangePwd")] = mustChange == QLatin1String("1");
}

// Shared by InsertUser and EditUser, so both accept the same element. The question mark sets apart
// the two password children, which ReadUser accepts as absent.
const QStringList kUserChildren = {QStringLiteral("UId"),        QStringLiteral("Login"),
                                   QStringLiteral("Identifier"), QStringLiteral("Privilege"),
                                   QStringLiteral("EMail"),      QStringLiteral("MustChangePwd"),
                                   QStringLiteral("?CypheredPwd"), QStringLiteral("?CypheredInit")};

// Sends all that is needed to show and edit the rights at once: every model, every group with its
// rights, and then this user's groups for each model. The first two lists do not depend on the
// user.
QString ViewRights(TFakeHxState& state, const QJsonObject& user)
{
    TFakeXmlReply xml;
    QXmlStreamWriter& w = xml.W();
    w.writeStartElement(QStringLiteral("UserRights"));
    w.writeStartElement(QStringLiteral("Models"));
    for (const auto& [id, model] : state.Table(FakeKind::Models))
        FakeWriteModelRef(w, QStringLiteral("Model"), model);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Groups"));
    for (const auto& [id, group] : state.Table(FakeKind::Groups)) {
        w.writeStartElement(QStringLiteral("Group"));
        w.writeAttribute(QStringLiteral("GId"), QString::number(id));
        w.writeAttribute(QStringLiteral("Rights"), group.value(QStringLiteral("Rights")).toString());
        xml.Element(QStringLiteral("Name"), group.value(QStringLiteral("Name")).toString());
        w.writeEndElement();
    }
    w.writeEndElement();
    // This inner element has the same name as the root. It holds the assignments alone, in the
    // form that ReadRights takes back from a request.
    w.writeStartElement(QStringLiteral("UserRights"));
    const QJsonObject byModel = user.value(QStringLiteral("Groups")).toObject();
    for (auto m = byModel.begin(); m != byModel.end(); ++m) {
        w.writeStartElement(QStringLiteral("Model"));
        w.writeAttribute(QStringLiteral("MId"), m.key());
        for (const QJsonValue gid : m.value().toArray()) {
            w.writeStartElement(QStringLiteral("Group"));
            // The group ids in the JSON may be numbers or text; FakeJsonId brings them to one form
            // before they are written.
            w.writeAttribute(QStringLiteral("GId"), QString::number(FakeJsonId(gid)));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    return QStringLiteral("OK\t") + xml.Text();
}

// <UserRights><Model MId><Group GId/>...</Model>...</UserRights>
QJsonObject ReadRights(const TFakeXmlNode& root, TFakeHxState& state)
{
    QJsonObject byModel;
    for (const TFakeXmlNode& model : root.Children) {
        const qint64 modelId = FakeIdAttribute(model, QStringLiteral("MId"));
        // Called only for its throw: an unknown model, like an unknown group below, refuses the
        // whole request, so no dangling id gets into a user.
        FakeRequire(state, FakeKind::Models, modelId);
        QJsonArray groups;
        QString why;
        if (!FakeCheckChildren(model, {QStringLiteral("Group*")}, why))
            throw TFakeRefusal(FakeErrInvalidParameters, why);
        for (const TFakeXmlNode& group : model.Children) {
            const qint64 groupId = FakeIdAttribute(group, QStringLiteral("GId"));
            FakeRequire(state, FakeKind::Groups, groupId);
            groups.append(QString::number(groupId));
        }
        // A model without groups is left out, so taking away the last group removes the model's
        // key instead of leaving an empty array. If a model is named twice, the later list that
        // has groups replaces the earlier one.
        if (!groups.isEmpty())
            byModel[QString::number(modelId)] = groups;
    }
    return byModel;
}

} // namespace

// Sets up loading first and then the commands. The handlers that change a user, a password, a lock
// or an assignment end by bringing the system up to date; without that the change would show in
// the lists but not when the user logs on.
void FakeInstallUsers(TFakeHxOracle& oracle)
{
    oracle.OnSection(kUsers, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, kUsers, [](QJsonObject& user) {
            if (Field(user, "Login").isEmpty())
                throw std::runtime_error("a user without login");
        });
    });
    // The groups and models a user refers to are checked here and not while the users load,
    // because the tables they live in must be filled first. The check goes before FakeSyncUsers,
    // which would pass over a missing group without a word.
    oracle.AfterLoad([](TFakeHxState& state) {
        for (const auto& [id, user] : state.Table(kUsers)) {
            const QJsonObject byModel = user.value(QStringLiteral("Groups")).toObject();
            for (auto m = byModel.begin(); m != byModel.end(); ++m) {
                if (!state.Find(FakeKind::Models, m.key().toLongLong()))
                    throw std::runtime_error(("user " + Field(user, "Login") + ": no model " + m.key()).toStdString());
                for (const QJsonValue gid : m.value().toArray())
                    if (!state.Find(FakeKind::Groups, FakeJsonId(gid)))
                        throw std::runtime_error(("user " + Field(user, "Login") + ": no group " + QString::number(FakeJsonId(gid))).toStdString());
            }
        }
        FakeSyncUsers(state);
    });
    // The handlers copy this pointer and use it after this function has returned, so the oracle
    // has to outlive them.
    const TFakeHxOracle* self = &oracle;
    oracle.Declare({1060, QStringLiteral("ListUser"), true, {FakeInt(QStringLiteral("first")), FakeInt(QStringLiteral("count"))}, 0, FakePrivileged, {}},
                   [self](const TFakeCall&, TFakeHxState& state) { return ListUsers(*self, state); });
    oracle.Declare({1062, QStringLiteral("InsertUser"), true, {FakeXml(QStringLiteral("User"), kUserChildren)}, 0, FakePrivileged, {}},
                   [self](const TFakeCall& call, TFakeHxState& state) {
                       const TFakeXmlNode& node = call.XmlAt(0);
                       // The id is given out by Insert, so the request must not propose one.
                       // ReadUser gets 0 as well and compares the element with it once more.
                       if (node.ChildText(QStringLiteral("UId")) != QLatin1String("0"))
                           throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("a new user's <UId> is not 0"));
                       QJsonObject user;
                       ReadUser(node, user, 0, state);
                       const qint64 id = state.Insert(kUsers, user);
                       QJsonObject& stored = *state.Find(kUsers, id);
                       // The request has no field for this, so each new user starts without it.
                       // EditUser keeps the stored value.
                       stored[QStringLiteral("IsGest")] = false;
                       FakeSyncUsers(state);
                       return self->OkList(QString::number(id));
                   });
    oracle.Declare({1064, QStringLiteral("EditUser"), true, {FakeId(QStringLiteral("user id")), FakeXml(QStringLiteral("User"), kUserChildren)}, 0, FakePrivileged, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       QJsonObject& user = FakeRequire(state, kUsers, call.Id(0));
                       // Works on a copy that starts with all stored fields, so those the request
                       // does not carry survive, and the stored user changes only after ReadUser
                       // has accepted everything.
                       QJsonObject edited = user;
                       ReadUser(call.XmlAt(1), edited, call.Id(0), state);
                       // Has to be read before the assignment below, since `user` refers to the
                       // stored object and holds the new login afterwards.
                       const QString oldLogin = Field(user, "Login");
                       user = edited;
                       // The system knows users by login. When "anna" becomes "anne",
                       // FakeSyncUsers adds "anne" but would leave "anna" able to log on.
                       if (oldLogin != Field(user, "Login"))
                           state.System().RemoveUser(oldLogin);
                       FakeSyncUsers(state);
                       return QStringLiteral("OK\t");
                   });
    oracle.Declare({1063, QStringLiteral("DeleteUser"), true, {FakeId(QStringLiteral("user id"))}, 0, FakePrivileged, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       const QJsonObject& user = FakeRequire(state, kUsers, call.Id(0));
                       // A copy, because the erase below destroys the object that `user` refers to
                       // while the login is still needed for the system.
                       const QString login = Field(user, "Login");
                       // Compares with the login of the caller, so a user cannot remove the
                       // account the request is made with.
                       if (login == call.Login)
                           throw TFakeRefusal(FakeErrInUse, QStringLiteral("%1 cannot delete the own account").arg(login));
                       state.Table(kUsers).erase(call.Id(0));
                       // Needed on its own: FakeSyncUsers goes through the users still in the
                       // table and would not notice the one that is gone.
                       state.System().RemoveUser(login);
                       return QStringLiteral("OK\t");
                   });
    oracle.Declare({1106, QStringLiteral("UnlockUser"), true, {FakeId(QStringLiteral("user id"))}, 0, FakePrivileged, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       // Clearing the stored flag is not enough, as the system works on its own
                       // TFakeUser; the sync that follows carries the change over.
                       FakeRequire(state, kUsers, call.Id(0))[QStringLiteral("Locked")] = false;
                       FakeSyncUsers(state);
                       return QStringLiteral("OK\t");
                   });
    oracle.Declare({1061, QStringLiteral("ViewUserRights"), true, {FakeId(QStringLiteral("user id"))}, 0, FakePrivileged, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       return ViewRights(state, FakeRequire(state, kUsers, call.Id(0)));
                   });
    oracle.Declare({1065, QStringLiteral("EditUserRights"), true, {FakeId(QStringLiteral("user id")), FakeXml(QStringLiteral("UserRights"), {QStringLiteral("Model*")})}, 0, FakePrivileged, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       QJsonObject& user = FakeRequire(state, kUsers, call.Id(0));
                       // Replaces all assignments, so a model missing from the request loses its
                       // groups for this user. ReadRights runs before the assignment, and when it
                       // throws the old groups stay.
                       user[QStringLiteral("Groups")] = ReadRights(call.XmlAt(1), state);
                       // The rights text is worked out from the groups, so it has to be computed
                       // again for the new assignments to count.
                       FakeSyncUsers(state);
                       return QStringLiteral("OK\t");
                   });
}

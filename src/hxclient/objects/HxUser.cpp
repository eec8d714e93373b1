/*
 * Moves a user account between the server's XML and memory, and derives the role text shown for
 * it. LoadFromXml works out the manager and validator flags, from which RoleText picks a single
 * label. SaveToXml writes the account fields but neither those flags, nor the lock, nor the
 * rights, and adds a new password only in encrypted form.
 */
#include "hxclient/objects/HxUser.h"

#include "common/base/HxException.h"
#include "common/crypto/PasswordEncryption.h"
#include "common/lang/LanguageManager.h"
#include "hxclient/protocol/EnumLabels.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QCryptographicHash>

namespace {

const TLanguageStrings kManager = {u"Gestionnaire", u"Manager"};
const TLanguageStrings kValidator = {u"Valideur", u"Validator"};

const QString kZero = QStringLiteral("0");

} // namespace

// Values outside one byte become no privilege instead of wrapping in the cast, where 257 would
// turn into 1.
std::uint8_t PrivilegeOf(std::int32_t value)
{
    if (value < 0 || value > 255)
        return hxpNone;
    return static_cast<std::uint8_t>(value);
}

THxUser::THxUser(std::int64_t id) : THxObject(id) {}

QString THxUser::RoleText() const
{
    // The order sets the precedence: a privilege label hides the manager label, which hides the
    // validator one.
    if (Privilege == hxpAdministrator || Privilege == hxpDeveloper)
        return GetPrivilegeText(Privilege);
    if (IsManager)
        return LangText(kManager);
    if (IsValidator)
        return LangText(kValidator);
    return QString();
}

void THxUser::Assign(const THxUser& source)
{
    if (&source == this)
        return;
    Id = source.Id;
    Login = source.Login;
    Identifier = source.Identifier;
    Privilege = source.Privilege;
    EMail = source.EMail;
    NewPassword = source.NewPassword;
    Locked = source.Locked;
    MustChangePwd = source.MustChangePwd;
    Rights.Assign(source.Rights);
}

std::unique_ptr<THxUser> THxUser::Clone() const
{
    auto user = std::make_unique<THxUser>(Id);
    user->Assign(*this);
    return user;
}

void THxUser::LoadFromXml(const THxXmlNode& node)
{
    // The rights and the new password are not read from this XML, so they are cleared to keep
    // nothing of a user loaded earlier into the same object.
    Rights.Clear();
    NewPassword.clear();
    Id = ChildInt64(node, u"UId", 0);
    Login = ChildText(node, u"Login");
    Identifier = ChildText(node, u"Identifier");
    EMail = ChildText(node, u"EMail");
    Privilege = PrivilegeOf(ChildInt(node, u"Privilege", 0));
    // A missing IsGest counts as a manager, a missing RightsCount as a
    // validator: only an explicit "0" says no.
    const QString isGest = ChildText(node, u"IsGest");
    IsManager = isGest != kZero;
    // The two flags are never both true: IsGest "0" with RightsCount "3" gives a validator, IsGest
    // "1" a manager whatever the count.
    IsValidator = !IsManager && ChildText(node, u"RightsCount") != kZero;
    // Here a missing value means no, unlike the two above; any text other than "0" means locked.
    Locked = ChildText(node, u"Locked", kZero) != kZero;
    MustChangePwd = ChildBool(node, u"MustChangePwd", false);
}

void THxUser::SaveToXml(const THxXmlNode& node) const
{
    node.AddChildText(u"UId", QString::number(Id));
    node.AddChildText(u"Login", Login);
    node.AddChildText(u"Identifier", Identifier);
    node.AddChildText(u"Privilege", QString::number(Privilege));
    node.AddChildText(u"EMail", EMail);
    node.AddChildText(u"MustChangePwd", MustChangePwd ? QStringLiteral("1") : kZero);
    // An empty new password means none was set, so neither password element is written.
    if (NewPassword.isEmpty())
        return;
    QString iv;
    QString cipher;
    // On failure the node already holds the children added above.
    if (!EncryptPasswordAES(NewPassword, iv, cipher))
        throw Exception(QStringLiteral("Crypographic error"));
    // The initialisation vector travels with the cipher text because decryption needs both.
    node.AddChildText(u"CypheredPwd", cipher);
    node.AddChildText(u"CypheredInit", iv);
}

// Hashes the UTF-8 bytes and gives 40 lower case hexadecimal digits.
QString THxUser::Sha1Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

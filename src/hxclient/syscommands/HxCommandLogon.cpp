#include "hxclient/syscommands/HxCommandLogon.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/crypto/PasswordEncryption.h"
#include "common/text/NumberText.h"
#include "common/text/TextUtils.h"
#include "common/text/XmlDateTime.h"
#include "hxclient/objects/HxUser.h"

namespace {

// The logon's second field; the server expects this fixed value.
constexpr int kLogonVersion = 10;

const TLanguageStrings kLoginField = {u"L'identifiant", u"The login"};

} // namespace

QString THxCommandLogon::BuildRequest(const THxSession& session)
{
    m_clientCode = session.Options.ClientCode;
    CheckPlainField(Login, LangText(kLoginField));
    QString iv;
    QString cipher;
    if (!EncryptPasswordAES(Password, iv, cipher))
        throw Exception(QStringLiteral("Crypographic error"));
    const QString tab = QStringLiteral("\t");
    return Format(QStringLiteral("%d%s%d%s%s%s%s%s%s%s%d"), GetCode(), tab, kLogonVersion, tab, Login, tab, cipher, tab,
        iv, tab, Force != 0 ? 1 : 0);
}

std::unique_ptr<THxSession> THxCommandLogon::Logon(TDateTime& expiry, bool& mustChange)
{
    HX_ASSERT(InstanceParams != nullptr, QStringLiteral("HXClient\\UHxSysCommands"), 1);
    expiry = 0;
    mustChange = false;
    std::unique_ptr<THxSession> session = THxSession::CreateForInstance(*InstanceParams, Login, Sources);
    Execute(session.get(), false);
    if (!Response || Response->Status != hxrOK)
        return session;

    QStringList fields;
    SplitText(QStringLiteral("\t"), Response->Text, fields, true);
    // A reply we cannot read in full opens no session: the user sees one plain
    // message rather than the text of a number conversion.
    const QString invalid = QStringLiteral("Invalid server response");
    if (fields.size() < 4)
        throw Exception(invalid);
    int privilege = 0;
    int mustChangeFlag = 0;
    if (!TryStrToInt(fields.at(1), privilege) || !TryStrToInt(fields.at(3), mustChangeFlag))
        throw EConvertError(invalid);
    // The token travels with every later request: an empty one would open a
    // session the server does not know, a huge one would be sent each time.
    const QString& token = fields.at(0);
    if (token.isEmpty())
        throw Exception(invalid + QStringLiteral(": the session token is empty"));
    if (token.size() > THxSession::MaxTokenLength)
        throw Exception(invalid
                        + Format(QStringLiteral(": the session token is longer than %d characters"),
                                 int(THxSession::MaxTokenLength)));
    session->Token = token;
    session->User->Privilege = PrivilegeOf(privilege);
    if (!fields.at(2).isEmpty())
        expiry = XMLDateTimeToDateTime(fields.at(2));
    mustChange = mustChangeFlag != 0;
    if (fields.size() > 4)
        session->User->Rights.FromString(fields.at(4));
    return session;
}

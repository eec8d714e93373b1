// The password policy and the password change of the logged user, which
// the server checks against the policy's rules and the user's previous
// passwords.
#include "fakeserver/FakeModuleShared.h"

#include <QJsonArray>

namespace {

// The one section of this module. It is kept as a plain object and not as a table.
const QString kPolicy = QStringLiteral("policy");

// Runs parallel to the numbers in the next array: index 0 and 1 are the bounds of the length, 2 to
// 5 the least counts of lower case letters, upper case letters, digits and symbols. Broken relies
// on this order, so a new entry must not be put in between.
const char* const kConstraints[] = {"PwdLenMin", "PwdLenMax", "PwdMinusCount", "PwdMajusCount", "PwdNumCount", "PwdSymbolCount"};
const int kDefaults[] = {8, 16, 1, 1, 1, 1};
const QString kDefaultSymbols = QStringLiteral("!;#@-+,'=_()[]\"&");

// Only a missing value gets the default. Without PwdLenMin the result is 8, while a stored 0 stays
// 0 and switches that minimum off.
int Constraint(const QJsonObject& set, int index)
{
    const QJsonValue v = set.value(QString::fromLatin1(kConstraints[index]));
    return v.isUndefined() ? kDefaults[index] : v.toInt();
}

// Writes the values in force, defaults included, by the same rules as Broken. The client is thus
// told the very limits its new password will be checked against.
void WriteConstraints(QXmlStreamWriter& w, const QString& element, const QJsonObject& set)
{
    w.writeStartElement(element);
    for (int i = 0; i < 6; ++i)
        w.writeTextElement(QString::fromLatin1(kConstraints[i]), QString::number(Constraint(set, i)));
    // PwdChars is sent only when the policy sets it, whereas the symbols are always sent, if need
    // be as the default.
    if (set.contains(QStringLiteral("PwdChars")))
        w.writeTextElement(QStringLiteral("PwdChars"), set.value(QStringLiteral("PwdChars")).toString());
    w.writeTextElement(QStringLiteral("PwdSymbols"), set.value(QStringLiteral("PwdSymbols")).toString(kDefaultSymbols));
    w.writeEndElement();
}

// The server's own reading of the rules: why `password` breaks them, empty when it does not.
QString Broken(const QJsonObject& set, const QString& password)
{
    const QString chars = set.value(QStringLiteral("PwdChars")).toString(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    // Both cases are derived from the one list, so the policy may give its letters in either case.
    const QString lower = chars.toLower();
    const QString upper = chars.toUpper();
    const QString symbols = set.value(QStringLiteral("PwdSymbols")).toString(kDefaultSymbols);
    // In the order of the constraints from index 2 on: lower case, upper case, digits, symbols.
    int counts[4] = {0, 0, 0, 0};
    for (const QChar c : password) {
        // Each character counts for the first class it fits. One that fits none, such as a blank
        // under the defaults, is no error and only adds to the length.
        if (lower.contains(c))
            ++counts[0];
        else if (upper.contains(c))
            ++counts[1];
        else if (c >= u'0' && c <= u'9')
            ++counts[2];
        else if (symbols.contains(c))
            ++counts[3];
    }
    // Both bounds are allowed values: by default 8 and 16 characters pass, 7 and 17 do not.
    if (password.size() < Constraint(set, 0) || password.size() > Constraint(set, 1))
        return QStringLiteral("length %1 outside %2..%3").arg(password.size()).arg(Constraint(set, 0)).arg(Constraint(set, 1));
    // The first shortage found is reported. With the defaults "Abcdefg1" has the length 8, six
    // lower case letters, one upper case letter and one digit but no symbol, so the answer is
    // "fewer than 1 of PwdSymbolCount".
    for (int i = 0; i < 4; ++i)
        if (counts[i] < Constraint(set, i + 2))
            return QStringLiteral("fewer than %1 of %2").arg(Constraint(set, i + 2)).arg(QString::fromLatin1(kConstraints[i + 2]));
    return QString();
}

// A password takes two neighbouring parameters, the ciphered text and its vector. `first` is the
// index of the text, so 0 reads the old password and 2 the new one; `what` only serves the
// message.
QString Decipher(const TFakeCall& call, int first, const char* what)
{
    QString password;
    if (!FakeDecipherPassword(call.Params.at(first), call.Params.at(first + 1), password))
        throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("the %1 password does not decipher").arg(QString::fromLatin1(what)));
    return password;
}

} // namespace

// Registers the loader of the policy and the two commands, both open to any user. The change of a
// password reads the same section that the first command reports.
void FakeInstallPasswords(TFakeHxOracle& oracle)
{
    oracle.OnSection(kPolicy, [](const QJsonValue& section, TFakeHxState& state) {
        if (!section.isObject())
            throw std::runtime_error("an object expected");
        state.Section(kPolicy) = section.toObject();
    });
    const TFakeHxOracle* self = &oracle;
    oracle.Declare({1105, QStringLiteral("GetPasswordPolicy"), true, {}, 0, FakeAnyUser, {}},
                   [self](const TFakeCall&, TFakeHxState& state) {
                       const QJsonObject& policy = state.Section(kPolicy);
                       TFakeXmlReply xml;
                       QXmlStreamWriter& w = xml.W();
                       w.writeStartElement(QStringLiteral("PasswordPolicy"));
                       // A flag that the policy does not set is reported as 0, and a missing count
                       // likewise.
                       for (const char* flag : {"PwdUsed", "EnableLifeTime", "EnablePreviousPasswordsChecks"})
                           w.writeTextElement(QString::fromLatin1(flag), policy.value(QString::fromLatin1(flag)).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
                       for (const char* count : {"LifeTimeMinDays", "LifeTimeMaxDays", "PreviousPasswordsChecksCount"})
                           w.writeTextElement(QString::fromLatin1(count), QString::number(policy.value(QString::fromLatin1(count)).toInt()));
                       // A checker missing from the policy becomes an empty object, which
                       // WriteConstraints fills with the defaults.
                       WriteConstraints(w, QStringLiteral("PwdChecker"), policy.value(QStringLiteral("PwdChecker")).toObject());
                       WriteConstraints(w, QStringLiteral("PwdCheckerAdmin"), policy.value(QStringLiteral("PwdCheckerAdmin")).toObject());
                       return self->OkList(xml.Text());
                   });
    oracle.Declare({1101, QStringLiteral("UserPasswordChange"), true,
                    {FakeBase64(QStringLiteral("old password")), FakeBase64(QStringLiteral("old vector")),
                     FakeBase64(QStringLiteral("new password")), FakeBase64(QStringLiteral("new vector"))}, 0, FakeAnyUser, {}},
                   [](const TFakeCall& call, TFakeHxState& state) {
                       // Both passwords are deciphered first, so a damaged parameter is refused
                       // before the user is even looked up.
                       const QString oldPassword = Decipher(call, 0, "old");
                       const QString newPassword = Decipher(call, 2, "new");
                       // The account is that of the logged user, not one named in the call. The
                       // login is matched with its exact case, so two logins that differ only in
                       // case are kept apart.
                       const qint64 id = state.FindBy(FakeKind::Users, QStringLiteral("Login"), call.Login, 0, Qt::CaseSensitive);
                       QJsonObject& user = FakeRequire(state, FakeKind::Users, id);
                       if (user.value(QStringLiteral("Password")).toString() != oldPassword)
                           throw TFakeRefusal(FakeErrUnknownObject, QStringLiteral("%1: wrong old password").arg(call.Login));
                       const QJsonObject& policy = state.Section(kPolicy);
                       // PwdUsed switches only the rules of composition. The comparison with
                       // previous passwords has its own flag and runs without it too.
                       if (policy.value(QStringLiteral("PwdUsed")).toBool()) {
                           // Users with privilege 1 are held to a checker of their own, all others
                           // to PwdChecker.
                           const bool admin = call.User.Privilege == 1;
                           const QString broken = Broken(policy.value(admin ? QStringLiteral("PwdCheckerAdmin") : QStringLiteral("PwdChecker")).toObject(), newPassword);
                           if (!broken.isEmpty())
                               throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("the new password breaks the policy: ") + broken);
                       }
                       QJsonArray previous = user.value(QStringLiteral("PreviousPasswords")).toArray();
                       // The password being replaced goes to the front, so the list runs from
                       // newest to oldest and the current password is itself part of the check.
                       previous.prepend(oldPassword);
                       if (policy.value(QStringLiteral("EnablePreviousPasswordsChecks")).toBool()) {
                           const int count = policy.value(QStringLiteral("PreviousPasswordsChecksCount")).toInt();
                           // Looks at no more entries than there are. A count of 3 covers the
                           // current password and the two before it; a count of 0 checks none.
                           for (int i = 0; i < count && i < previous.size(); ++i)
                               if (previous.at(i).toString() == newPassword)
                                   throw TFakeRefusal(FakeErrInvalidParameters, QStringLiteral("the new password is one of the last %1").arg(count));
                       }
                       // Written only after all checks have passed, so a refused change leaves no
                       // trace in the list. The list is kept whole, also while the check is off,
                       // so a policy that later turns it on or raises the count finds the older
                       // entries.
                       user[QStringLiteral("PreviousPasswords")] = previous;
                       user[QStringLiteral("Password")] = newPassword;
                       user[QStringLiteral("MustChangePwd")] = false;
                       // Comes after the user's fields are set, so that it works with the new
                       // values.
                       FakeSyncUsers(state);
                       return QStringLiteral("OK\t");
                   });
}

#include "hxclient/commands/HxCommandUserPasswordChange.h"

#include "common/crypto/PasswordEncryption.h"

namespace {

// The cipher text, then the vector: the order the server reads them in.
void AddEnciphered(THxParameters& parameters, const QString& password)
{
    QString iv;
    QString cipher;
    if (!EncryptPasswordAES(password, iv, cipher))
        throw Exception(QStringLiteral("Crypographic error"));
    parameters.Add(cipher);
    parameters.Add(iv);
}

} // namespace

void THxCommandUserPasswordChange::PrepareParams()
{
    THxCommand::PrepareParams();
    AddEnciphered(Parameters, OldPassword);
    AddEnciphered(Parameters, NewPassword);
}

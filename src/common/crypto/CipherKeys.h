#pragma once
// The key material built into the program: the pass phrase of enciphered
// settings, the AES-256 key of passwords sent at logon and the RC4 key of
// stored client-certificate passwords.
//
// Each has the build's value as default and can be replaced machine-wide by a
// setting of the same name (the settings module plugs its machine hive in
// through SetCipherKeyOverrideSource). The binary keys are given there as
// hexadecimal text, the pass phrase as text of the ANSI code page. None of
// these values is ever logged or put into an exception text.

#include "common/base/HxException.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// A machine-wide key setting that cannot be used (wrong length, not
// hexadecimal, not in the code page). Its message names the setting only.
class ECipherKeyError : public Exception {
public:
    using Exception::Exception;
};

class TCipherKeys {
public:
    static const QString SettingsPassPhraseName;     // "SettingsPassPhrase"
    static const QString LogonAESKeyName;            // "LogonAESKey"
    static const QString CertificatePasswordKeyName; // "CertificatePasswordKey"

    static constexpr int LogonAESKeySize = 32;
    static constexpr int CertificatePasswordKeySize = 16;

    // The bytes (ANSI code page) of the pass phrase of enciphered settings.
    static QByteArray SettingsPassPhrase();
    // The 32-byte AES key of the logon; the server holds the same one.
    static QByteArray LogonAESKey();
    // The 16-byte RC4 key of client-certificate passwords kept in profiles.
    static QByteArray CertificatePasswordKey();

    // The build's values, whatever the settings say.
    static QByteArray DefaultSettingsPassPhrase();
    static QByteArray DefaultLogonAESKey();
    static QByteArray DefaultCertificatePasswordKey();
};

// Where an override of a key is looked up by its setting name; an empty or
// absent value keeps the build's value. An empty function removes the source.
using CipherKeyOverrideSource = std::function<std::optional<QString>(const QString& name)>;
void SetCipherKeyOverrideSource(CipherKeyOverrideSource source);

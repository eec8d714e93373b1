/*
 * Supplies the program's three keys, each from an override if there is one and otherwise from a
 * built-in constant. OverrideOf asks the function stored in gSource for the setting's text;
 * BinaryKey and SettingsPassPhrase check that text and turn it into bytes, raising ECipherKeyError
 * when it does not fit. The source is asked at each call and nothing is cached here. The Default
 * functions bypass the source.
 */
#include "common/crypto/CipherKeys.h"

#include "common/base/HxFormat.h"
#include "common/base/ServiceSlot.h"
#include "common/text/CodePage.h"

#include <cstdint>

const QString TCipherKeys::SettingsPassPhraseName = QStringLiteral("SettingsPassPhrase");
const QString TCipherKeys::LogonAESKeyName = QStringLiteral("LogonAESKey");
const QString TCipherKeys::CertificatePasswordKeyName = QStringLiteral("CertificatePasswordKey");

namespace {

// The build's key material. The fake server of the tests reads the logon key
// through TCipherKeys as well, so this is the only place it is written down.
constexpr char kSettingsPassPhrase[] = "Zephyr";

constexpr uint8_t kLogonAESKey[TCipherKeys::LogonAESKeySize] = {
    0x0F, 0x6B, 0x42, 0x2A, 0x12, 0x95, 0x2A, 0x66, 0x9F, 0xCE, 0x7A, 0x13, 0x2B, 0x09, 0x43, 0xD2,
    0x42, 0x38, 0x03, 0xF0, 0x1B, 0x36, 0x33, 0xFB, 0x82, 0xDA, 0x07, 0xF0, 0x31, 0x1E, 0x0E, 0xE6,
};

constexpr uint8_t kCertificatePasswordKey[TCipherKeys::CertificatePasswordKeySize] = {
    0x49, 0xA4, 0xAB, 0x85, 0xE3, 0x79, 0x0F, 0x2A, 0xCE, 0xA1, 0xEC, 0x15, 0x99, 0xC4, 0x79, 0x3A,
};

constinit TFunctionSlot<CipherKeyOverrideSource> gSource;

// The override text of `name`, empty when there is none. The source is
// called outside the slot's lock: it may read files.
QString OverrideOf(const QString& name)
{
    const CipherKeyOverrideSource source = gSource.Get();
    if (!source)
        return {};
    std::optional<QString> value = source(name);
    // Trimming makes a setting of blanks only count as no override.
    return value ? value->trimmed() : QString();
}

[[noreturn]] void RaiseInvalid(const QString& name)
{
    throw ECipherKeyError(Format("Invalid cipher key setting \"%s\"", name));
}

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QByteArray BinaryKey(const QString& name, const uint8_t* builtIn, int size)
{
    QString text = OverrideOf(name);
    if (text.isEmpty())
        return QByteArray(reinterpret_cast<const char*>(builtIn), size);
    // Two digits per byte: a 32-byte key needs exactly 64 characters, a 16-byte key 32.
    if (text.size() != size * 2)
        RaiseInvalid(name);
    // QByteArray::fromHex skips characters that are not hexadecimal, which would give a shorter
    // key, so each one is checked first.
    for (QChar c : text) {
        if (!IsHexDigit(c))
            RaiseInvalid(name);
    }
    return QByteArray::fromHex(text.toLatin1());
}

} // namespace

QByteArray TCipherKeys::SettingsPassPhrase()
{
    QString text = OverrideOf(SettingsPassPhraseName);
    if (text.isEmpty())
        return DefaultSettingsPassPhrase();
    QByteArray bytes = StringToAnsiCP(text, CP_ANSI);
    // Characters the code page cannot hold do not survive the way there and back, so a difference
    // means the pass phrase would be altered; it is refused instead.
    if (AnsiToStringCP(bytes, CP_ANSI) != text)
        RaiseInvalid(SettingsPassPhraseName);
    return bytes;
}

QByteArray TCipherKeys::LogonAESKey()
{
    return BinaryKey(LogonAESKeyName, kLogonAESKey, LogonAESKeySize);
}

QByteArray TCipherKeys::CertificatePasswordKey()
{
    return BinaryKey(CertificatePasswordKeyName, kCertificatePasswordKey, CertificatePasswordKeySize);
}

QByteArray TCipherKeys::DefaultSettingsPassPhrase()
{
    // This constructor stops at the terminating zero, which is not part of the pass phrase.
    return QByteArray(kSettingsPassPhrase);
}

QByteArray TCipherKeys::DefaultLogonAESKey()
{
    return QByteArray(reinterpret_cast<const char*>(kLogonAESKey), LogonAESKeySize);
}

QByteArray TCipherKeys::DefaultCertificatePasswordKey()
{
    return QByteArray(reinterpret_cast<const char*>(kCertificatePasswordKey),
                      CertificatePasswordKeySize);
}

void SetCipherKeyOverrideSource(CipherKeyOverrideSource source)
{
    gSource.Set(std::move(source));
}

/*
 * Enciphers and deciphers setting texts, with a cipher newly keyed for each call. MakeCipher runs
 * inside the try blocks, so an exception from the pass-phrase lookup also ends as the empty text.
 */
#include "common/crypto/SettingScrambler.h"

#include "common/crypto/Blowfish.h"
#include "common/crypto/CipherKeys.h"
#include "common/text/CodePage.h"

#include <exception>

namespace {

TBlowfish MakeCipher()
{
    TBlowfish cipher;
    cipher.SetKey(TCipherKeys::SettingsPassPhrase());
    return cipher;
}

} // namespace

QString ScrambleSettingValue(const QString& text)
{
    try {
        return MakeCipher().EncryptString(StringToAnsiCP(text, CP_ANSI));
    } catch (const std::exception&) {
        return {};
    }
}

QString UnscrambleSettingValue(const QString& text)
{
    try {
        return AnsiToStringCP(MakeCipher().DecryptString(text), CP_ANSI);
    } catch (const std::exception&) {
        return {};
    }
}

/*
 * Hands the text of enciphered settings to the scrambler, so callers need not know which cipher is
 * used.
 */
#include "common/settings/SettingValueCipher.h"

#include "common/crypto/SettingScrambler.h"

QString EncipherSettingText(const QString& plainText)
{
    return ScrambleSettingValue(plainText);
}

QString DecipherSettingText(const QString& storedText)
{
    return UnscrambleSettingValue(storedText);
}

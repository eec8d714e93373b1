#pragma once
// The cipher through which enciphered string settings are stored: the
// Blowfish scrambling of the settings pass phrase (ScrambleSettingValue /
// UnscrambleSettingValue). A text the cipher cannot handle reads and writes as
// the empty text.

#include <QString>

QString EncipherSettingText(const QString& plainText);
QString DecipherSettingText(const QString& storedText);

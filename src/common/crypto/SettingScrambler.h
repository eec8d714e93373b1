#pragma once
// The cipher pair of enciphered settings and of the PDF passwords kept in
// questionnaire files: Blowfish with the settings pass phrase over the text's
// ANSI (Windows-1252) bytes, printed in Base64.

#include <QString>

// Any failure (unusable pass-phrase setting included) gives the empty text.
QString ScrambleSettingValue(const QString& text);

// Any failure (not Base64, wrong length or padding) gives the empty text.
QString UnscrambleSettingValue(const QString& text);

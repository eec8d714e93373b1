#pragma once
// Passwords sent to the server (logon, password change, user editing) travel
// enciphered: AES-256-CBC with PKCS #7 padding over the password's UTF-16LE
// bytes, with the program's logon key and a fresh random initialisation
// vector; the server is given the same key.

#include <QString>

// Both outputs are cleared first. On success `ivText` is the Base64 of the
// 16-byte vector and `cipherText` the Base64 of the cipher text. False, with
// both empty, when any step fails (unusable key setting included).
bool EncryptPasswordAES(const QString& password, QString& ivText, QString& cipherText);

#pragma once
// The cipher family of the settings: a cipher turns bytes into printable
// cipher text and back; a symmetric cipher also takes a key.

#include "common/base/HxException.h"

#include <QByteArray>
#include <QString>

// Cipher text that cannot be deciphered (too short, wrong padding).
class ECipherException : public Exception {
public:
    using Exception::Exception;
};

class TCipher {
public:
    virtual ~TCipher() = default;

    // Raises ECipherException, or Exception "Invalid Base64 Character" when
    // the text is not Base64.
    virtual QByteArray DecryptString(const QString& cipherText) = 0;
    virtual QString EncryptString(const QByteArray& plain) = 0;
    virtual int PaddedSize(int length) const = 0;
};

class TSymetricCipher : public TCipher {
public:
    virtual void SetKey(const QByteArray& passPhrase) = 0;
    virtual void RandomKey() = 0;
};

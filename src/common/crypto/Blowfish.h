#pragma once
// Blowfish in ECB mode over a 16-byte key made from a pass phrase, with the
// settings' own padding and Base64 as printable form. Each block half is read
// as a little-endian word.
//
// Padding: the last block holds the 0 to 7 bytes left over, zeros, and that
// count in its last byte; so the cipher text is always one block longer than
// the whole blocks of the plain text.

#include "common/crypto/Cipher.h"

#include <array>
#include <cstdint>

class TBlowfish : public TSymetricCipher {
public:
    static constexpr int KeySize = 16;
    static constexpr int BlockSize = 8;

    TBlowfish() = default;
    ~TBlowfish() override;

    QByteArray DecryptString(const QString& cipherText) override;
    QString EncryptString(const QByteArray& plain) override;
    int PaddedSize(int length) const override;

    // The key becomes the first 16 bytes of PassPhraseToKey of the phrase.
    void SetKey(const QByteArray& passPhrase) override;
    void RandomKey() override;

    const std::array<uint8_t, KeySize>& Key() const { return m_key; }

    // The raw ECB transform of whole blocks, without padding or Base64 (the
    // length must be a multiple of 8).
    QByteArray EncryptBlocks(const QByteArray& blocks) const;
    QByteArray DecryptBlocks(const QByteArray& blocks) const;

private:
    std::array<uint8_t, KeySize> m_key{};
};

/*
 * Enciphers or deciphers bytes with RC4: the key shuffles a 256-entry permutation, which then
 * yields one key-stream byte for each data byte.
 */
#include "common/crypto/Rc4.h"

#include "common/base/HxException.h"

#include <array>
#include <cstdint>
#include <utility>

QByteArray Rc4Transform(QByteArrayView key, QByteArrayView data)
{
    // An empty key would make the modulo below divide by zero.
    if (key.isEmpty() || key.size() > 256)
        throw EArgumentOutOfRangeException(QStringLiteral("Rc4Transform: key length"));
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    std::array<uint8_t, 256> s;
    for (int n = 0; n < 256; ++n)
        s[n] = uint8_t(n);
    uint8_t j = 0;
    for (int n = 0; n < 256; ++n) {
        j = uint8_t(j + s[n] + k[n % key.size()]);
        std::swap(s[n], s[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    uint8_t i = 0;
    j = 0;
    for (qsizetype n = 0; n < data.size(); ++n) {
        i = uint8_t(i + 1);
        // Indices wrap at 256 through the uint8_t casts, so they stay within the table.
        j = uint8_t(j + s[i]);
        std::swap(s[i], s[j]);
        out[n] = char(uint8_t(data[n]) ^ s[uint8_t(s[i] + s[j])]);
    }
    s.fill(0);
    return out;
}

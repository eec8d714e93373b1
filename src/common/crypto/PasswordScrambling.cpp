/*
 * Converts a stored password to and from its scrambled text. Scrambling goes from UTF-16LE bytes
 * through RC4 to Base64, and unscrambling takes the same steps backwards with the same key, since
 * RC4 is its own inverse.
 */
#include "common/crypto/PasswordScrambling.h"

#include "common/crypto/Base64.h"
#include "common/crypto/CipherKeys.h"
#include "common/crypto/Rc4.h"

namespace {

QByteArray PasswordUtf16LeBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// An odd last byte is the low half of a last character whose high half is 0.
QString TextUpToNul(const QByteArray& bytes)
{
    QString text;
    // Takes two bytes at a time, low byte first: 41 00 42 00 00 00 gives "AB", as the zero pair
    // ends the text.
    for (qsizetype n = 0; n < bytes.size(); n += 2) {
        char16_t low = uint8_t(bytes[n]);
        char16_t high = n + 1 < bytes.size() ? uint8_t(bytes[n + 1]) : 0;
        char16_t c = char16_t(low | (high << 8));
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

} // namespace

QByteArray ScrambleStoredPassword(const QString& password)
{
    if (password.isEmpty())
        return {};
    return Base64Encode(Rc4Transform(TCipherKeys::CertificatePasswordKey(), PasswordUtf16LeBytes(password)));
}

QString UnscrambleStoredPassword(const QByteArray& text)
{
    if (text.isEmpty())
        return {};
    QByteArray scrambled;
    // Only the Base64 form is checked: text scrambled under another key gives other characters,
    // not an error.
    if (!Base64Decode(text, scrambled))
        return {};
    return TextUpToNul(Rc4Transform(TCipherKeys::CertificatePasswordKey(), scrambled));
}

/*
 * Converts between raw bytes and Base64 text, for whole byte arrays and for Qt streams. Encoding
 * gathers three bytes into a 24-bit word and cuts it into four 6-bit digits; decoding reverses
 * this with a lookup table built at compile time from the same alphabet. Both decoding functions
 * run IsValid over the entire text before DecodeInto, which does no checks itself. The stream
 * functions push their data through the same helpers one chunk at a time.
 */
#include "common/crypto/Base64.h"

#include "common/base/HxException.h"

#include <QIODevice>

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kInvalid = -1;
constexpr int8_t kPad = -2;

// Inverts kAlphabet: 'A' maps to 0 and '/' to 63. Digits are never negative, so the two negative
// markers cannot be mistaken for one.
constexpr std::array<int8_t, 256> MakeDecodeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& v : table)
        v = kInvalid;
    for (int n = 0; n < 64; ++n)
        table[static_cast<unsigned char>(kAlphabet[n])] = static_cast<int8_t>(n);
    table['='] = kPad;
    return table;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

// Multiples of 3 and 4, so that working chunk by chunk gives the same text as
// one pass while the buffers stay small.
constexpr qint64 kEncodeChunk = 52488;
constexpr qsizetype kDecodeChunk = 69984;

int8_t DigitOf(char c)
{
    // The cast keeps the index within 0 to 255 where char is signed.
    return kDecode[static_cast<unsigned char>(c)];
}

void EncodeInto(QByteArrayView bytes, QByteArray& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        out.append(kAlphabet[v >> 18]);
        out.append(kAlphabet[(v >> 12) & 63]);
        out.append(kAlphabet[(v >> 6) & 63]);
        out.append(kAlphabet[v & 63]);
    }
    // One byte left gives two digits and two pads: "M" (0x4D) becomes 010011 and 010000, thus
    // "TQ==".
    if (n - i == 1) {
        uint32_t v = uint32_t(p[i]) << 16;
        out.append(kAlphabet[v >> 18]);
        out.append(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (n - i == 2) {
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
        out.append(kAlphabet[v >> 18]);
        out.append(kAlphabet[(v >> 12) & 63]);
        out.append(kAlphabet[(v >> 6) & 63]);
        out.append('=');
    }
}

// Padding is accepted only as "xx==" or "xxx=" in the text's last group.
bool IsValid(QByteArrayView text)
{
    qsizetype n = text.size();
    if (n % 4 != 0)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        int8_t d = DigitOf(text[i]);
        if (d == kInvalid)
            return false;
        if (d != kPad)
            continue;
        qsizetype place = i % 4;
        bool lastGroup = i >= n - 4;
        if (!lastGroup || place < 2)
            return false;
        // A pad in third place needs another after it, which rejects "xx=x". Reading i + 1 stays
        // in range because the length is a multiple of 4.
        if (place == 2 && DigitOf(text[i + 1]) != kPad)
            return false;
    }
    return true;
}

// `text` has been checked by IsValid.
void DecodeInto(QByteArrayView text, QByteArray& out)
{
    for (qsizetype i = 0; i < text.size(); i += 4) {
        int8_t d[4];
        for (int k = 0; k < 4; ++k)
            d[k] = DigitOf(text[i + k]);
        // "TQ==" has a pad in third place, so it yields one byte; a pad only in fourth place
        // yields two.
        int count = d[2] == kPad ? 1 : d[3] == kPad ? 2 : 3;
        uint32_t v = (uint32_t(d[0]) << 18) | (uint32_t(d[1]) << 12);
        if (count > 1)
            v |= uint32_t(d[2]) << 6;
        if (count > 2)
            v |= uint32_t(d[3]);
        out.append(char(v >> 16));
        if (count > 1)
            out.append(char((v >> 8) & 255));
        if (count > 2)
            out.append(char(v & 255));
    }
}

} // namespace

QByteArray Base64Encode(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    EncodeInto(bytes, out);
    return out;
}

bool Base64Decode(QByteArrayView text, QByteArray& bytes)
{
    if (!IsValid(text))
        return false;
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    DecodeInto(text, out);
    bytes = out;
    return true;
}

QByteArray Base64EncodeStream(QIODevice& stream)
{
    QByteArray out;
    QByteArray chunk;
    for (;;) {
        chunk.resize(kEncodeChunk);
        qint64 got = stream.read(chunk.data(), kEncodeChunk);
        if (got < 0)
            throw Exception(QStringLiteral("Base64EncodeStream: read error"));
        if (got == 0)
            break;
        EncodeInto(QByteArrayView(chunk.constData(), got), out);
    }
    return out;
}

bool Base64DecodeToStream(QByteArrayView text, QIODevice& stream)
{
    if (!IsValid(text))
        return false;
    QByteArray out;
    // Chunks start at multiples of 4, so no group is split; qMin shortens the last one.
    for (qsizetype start = 0; start < text.size(); start += kDecodeChunk) {
        out.clear();
        DecodeInto(text.sliced(start, qMin(kDecodeChunk, text.size() - start)), out);
        // A short or failed write ends the loop with false, and chunks written earlier stay in the
        // stream.
        if (stream.write(out) != out.size())
            return false;
    }
    return true;
}

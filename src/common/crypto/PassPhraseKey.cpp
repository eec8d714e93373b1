/*
 * Derives key bytes from a pass phrase with a home-made hash. Each phrase byte goes both into a
 * 256-byte table and into four state words, which are mixed after every eighth byte. Finish pads
 * the last block, then Output expands the words into round keys and enciphers the table in place
 * with them. The order is therefore Absorb for each byte, Finish once, Output once; a second
 * Output would encipher the table again and give other bytes.
 */
#include "common/crypto/PassPhraseKey.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr uint8_t kStartTable[256] = {
    0x1F, 0x87, 0x95, 0x7E, 0xE5, 0x9F, 0x09, 0x96, 0xF3, 0xFA, 0xE5, 0x87, 0xBA, 0x13, 0x5E, 0x78,
    0xEE, 0xE1, 0x37, 0xEE, 0x56, 0xF6, 0xAC, 0xE1, 0x47, 0x07, 0x84, 0x69, 0xC8, 0x1F, 0x1D, 0x58,
    0xFD, 0x75, 0x27, 0x00, 0x02, 0x9B, 0xCF, 0x7D, 0x4F, 0x9A, 0x80, 0x58, 0xE7, 0x21, 0xC8, 0x13,
    0x50, 0x63, 0x5F, 0x2D, 0xE4, 0x3B, 0xEB, 0x1E, 0x8D, 0x75, 0x79, 0x87, 0xE4, 0x37, 0xF1, 0x1A,
    0x16, 0x23, 0x39, 0x49, 0xF2, 0x34, 0x4B, 0xE4, 0x31, 0x26, 0x94, 0x32, 0x1A, 0x10, 0x37, 0x9E,
    0x2A, 0x2B, 0xE9, 0x2D, 0xDB, 0xF5, 0x48, 0xE4, 0x77, 0x2C, 0xB5, 0xCE, 0xCA, 0x48, 0x6D, 0x1C,
    0x24, 0x7F, 0xA2, 0x89, 0x03, 0xA3, 0x7E, 0x89, 0xB6, 0xF3, 0x36, 0x7A, 0x59, 0x16, 0x4E, 0x47,
    0x45, 0xBC, 0x0D, 0x1F, 0x5D, 0x52, 0x6F, 0xA9, 0x3F, 0xEC, 0x1F, 0x4D, 0xE9, 0xC6, 0xC6, 0xA7,
    0x85, 0x23, 0xA5, 0x5F, 0xBC, 0x48, 0xD1, 0x0A, 0xE4, 0x8E, 0xF0, 0x4B, 0xA2, 0x47, 0x23, 0xDE,
    0xC3, 0x36, 0x7B, 0xD9, 0xD8, 0x9E, 0x6F, 0x80, 0x5B, 0xA0, 0x6F, 0x8C, 0x7E, 0xCA, 0xF2, 0xB1,
    0x4A, 0x4E, 0x7B, 0x09, 0x80, 0x69, 0x55, 0x6E, 0x29, 0xE3, 0x17, 0xCF, 0x55, 0xA9, 0x97, 0xFC,
    0x6A, 0x6F, 0xC3, 0x5B, 0xE5, 0x10, 0x61, 0x36, 0x3B, 0x58, 0x70, 0xB4, 0x0F, 0x2B, 0x56, 0x6D,
    0x8E, 0x2C, 0x6E, 0x22, 0x7F, 0x7A, 0xAB, 0x32, 0x08, 0x83, 0x06, 0xCD, 0xA6, 0xAD, 0x2F, 0x70,
    0x90, 0x3F, 0xB5, 0x2D, 0x50, 0xF6, 0x6D, 0x9D, 0x73, 0xF8, 0xA7, 0x5D, 0x41, 0x0E, 0x07, 0xF6,
    0x33, 0xA6, 0xEB, 0xFA, 0xAC, 0x92, 0x35, 0xE4, 0x6D, 0xA9, 0xDD, 0xE4, 0x0B, 0xC5, 0x61, 0xDA,
    0xDB, 0x46, 0xAA, 0x9C, 0x55, 0x8F, 0x1E, 0x6C, 0xFE, 0xFB, 0x88, 0xA8, 0x8D, 0xD4, 0x30, 0xB2,
};

constexpr uint32_t kStartWords[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
// One constant for each of the four passes in Output: the state words are the same in each pass,
// and only the constant makes the round keys differ.
constexpr uint32_t kExpandConstants[4] = {0x9E3779B9, 0x7F4A7C15, 0xF39CC060, 0x5CEDC834};

// The working state of Mix. Callers fill it by position, so the order of the fields is part of the
// result.
struct Quad {
    uint32_t a, b, c, d;
};

// Step 7 shifts a, not b: keys made so far depend on it.
void Mix(Quad& q)
{
    // The additions wrap modulo 2^32, which unsigned arithmetic guarantees. Each line uses the
    // words the line before has just changed, so the lines cannot be reordered.
    q.d += q.a; q.a += q.d; q.d ^= q.d >> 7;
    q.c += q.d; q.d += q.c; q.c ^= q.c << 13;
    q.b += q.c; q.c += q.b; q.b ^= q.b >> 17;
    q.a += q.b; q.b += q.a; q.a ^= q.a << 9;
    q.d += q.a; q.a += q.d; q.d ^= q.d >> 3;
    q.c += q.d; q.d += q.c; q.c ^= q.c << 7;
    q.b += q.c; q.c += q.b; q.b ^= q.a >> 15;
    q.a += q.b; q.b += q.a; q.a ^= q.a << 11;
}

// The mix of ISAAC's initialisation.
void IsaacMix(uint32_t (&v)[8])
{
    // The names are references into the array, so the mixing updates the caller's words in place.
    uint32_t& a = v[0]; uint32_t& b = v[1]; uint32_t& c = v[2]; uint32_t& d = v[3];
    uint32_t& e = v[4]; uint32_t& f = v[5]; uint32_t& g = v[6]; uint32_t& h = v[7];
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
}

// Built byte by byte, so the result does not depend on the machine's byte order: 01 02 03 04 gives
// 0x04030201. StoreLE is the exact reverse.
uint32_t LoadLE(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void StoreLE(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

class PassPhraseHash {
public:
    PassPhraseHash()
    {
        std::memcpy(m_table.data(), kStartTable, sizeof kStartTable);
        std::copy(std::begin(kStartWords), std::end(kStartWords), m_w);
    }

    // The two positions run apart: m_i walks the whole table and wraps after 256 bytes, so byte
    // 257 of a long phrase is XORed onto the first entry again, while m_j counts within the 8-byte
    // block.
    void Absorb(uint8_t x)
    {
        m_table[m_i] ^= x;
        m_i = (m_i + 1) % 256;
        uint32_t& word = m_w[m_j / 4];
        // Bytes 0 to 3 of a block go into m_w[0] and bytes 4 to 7 into m_w[1], low byte first:
        // byte 5 lands in m_w[1], shifted by 8. The other two words change only through Mix.
        word ^= uint32_t(x) << (8 * (m_j % 4));
        if (++m_j < 8)
            return;
        Quad q{m_w[0], m_w[1], m_w[2], m_w[3]};
        for (int n = 0; n < 4; ++n)
            Mix(q);
        // The words go back in reverse order, so the next block is XORed into what were d and c.
        m_w[0] = q.d;
        m_w[1] = q.c;
        m_w[2] = q.b;
        m_w[3] = q.a;
        m_j = 0;
    }

    // Always completes a block, so the last one is mixed in too.
    void Finish()
    {
        // A 3-byte phrase leaves 5 places: 0x01, then four zeros. After 8 bytes m_j is 0 again, so
        // a whole block of padding follows; an empty phrase gets the same.
        int missing = 8 - m_j;
        Absorb(0x01);
        for (int n = 1; n < missing; ++n)
            Absorb(0x00);
    }

    const std::array<uint8_t, 256>& Output()
    {
        uint32_t words[32];
        for (int t = 0; t < 4; ++t) {
            uint32_t k = kExpandConstants[t];
            uint32_t v[8] = {m_w[0], k, m_w[1], k, m_w[2], k, m_w[3], k};
            for (int n = 0; n < 8; ++n)
                IsaacMix(v);
            std::copy(std::begin(v), std::end(v), words + 8 * t);
        }
        for (int block = 0; block < 16; ++block)
            TransformBlock(m_table.data() + 16 * block, words);
        return m_table;
    }

private:
    // Eight rounds over (L0, L1, R0, R1) with the round-key pairs of `keys`;
    // the halves are written back exchanged.
    static void TransformBlock(uint8_t* block, const uint32_t* keys)
    {
        uint32_t l0 = LoadLE(block), l1 = LoadLE(block + 4);
        uint32_t r0 = LoadLE(block + 8), r1 = LoadLE(block + 12);
        for (int round = 0; round < 8; ++round) {
            uint32_t k0 = keys[2 * round];
            uint32_t k1 = keys[2 * round + 1];
            // A Feistel round: the left half and two key words are mixed, and the result is XORed
            // into the right half, which becomes the new left one. Round 3 takes key words 6 and
            // 7.
            Quad q{k1, l1, k0, l0};
            Mix(q);
            std::swap(q.a, q.c);
            std::swap(q.b, q.d);
            Mix(q);
            uint32_t n0 = q.c ^ q.d ^ r0;
            uint32_t n1 = q.a ^ q.b ^ r1;
            r0 = l0;
            r1 = l1;
            l0 = n0;
            l1 = n1;
        }
        StoreLE(block, r0);
        StoreLE(block + 4, r1);
        StoreLE(block + 8, l0);
        StoreLE(block + 12, l1);
    }

    std::array<uint8_t, 256> m_table;
    uint32_t m_w[4];
    int m_i = 0;
    int m_j = 0;
};

} // namespace

void PassPhraseToKey(uint8_t* key, int size, QByteArrayView passPhrase)
{
    PassPhraseHash hash;
    for (char c : passPhrase)
        hash.Absorb(uint8_t(c));
    hash.Finish();
    const std::array<uint8_t, 256>& out = hash.Output();
    // A negative size copies nothing; above 256, the rest of the caller's buffer stays as it was.
    std::memcpy(key, out.data(), size_t(std::clamp(size, 0, 256)));
}

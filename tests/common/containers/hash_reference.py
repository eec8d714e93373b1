#!/usr/bin/env python3
"""Independent reference for the vectors in HashingTest.cpp.

MurmurHash3 x86_32 written from Austin Appleby's public description, checked
first against published vectors for other seeds, then used to print the
vectors of the program's seed 0x0F1240AE over UTF-16LE texts. HashInt32 and
HashInt64 are Thomas Wang's integer mixers, as the program uses them.
Run: /usr/bin/python3 hash_reference.py
"""

M32 = 0xFFFFFFFF
M64 = 0xFFFFFFFFFFFFFFFF


def rotl32(x, r):
    return ((x << r) | (x >> (32 - r))) & M32


def fmix32(h):
    h ^= h >> 16
    h = (h * 0x85EBCA6B) & M32
    h ^= h >> 13
    h = (h * 0xC2B2AE35) & M32
    h ^= h >> 16
    return h


def murmur3_x86_32(data: bytes, seed: int) -> int:
    c1, c2 = 0xCC9E2D51, 0x1B873593
    h = seed & M32
    n = len(data) // 4
    for i in range(n):
        k = int.from_bytes(data[4 * i:4 * i + 4], "little")
        k = (k * c1) & M32
        k = rotl32(k, 15)
        k = (k * c2) & M32
        h ^= k
        h = rotl32(h, 13)
        h = (h * 5 + 0xE6546B64) & M32
    tail = data[4 * n:]
    k = 0
    for i, b in enumerate(tail):
        k |= b << (8 * i)
    if tail:
        k = (k * c1) & M32
        k = rotl32(k, 15)
        k = (k * c2) & M32
        h ^= k
    h ^= len(data)
    return fmix32(h)


def hash_int32(x):
    x &= M32
    x = (x ^ 61) ^ (x >> 16)
    x = (x + (x << 3)) & M32
    x ^= x >> 4
    x = (x * 0x27D4EB2D) & M32
    x ^= x >> 15
    return x


def hash_int64(k):
    k &= M64
    k = (k + (~(k << 32) & M64)) & M64
    k ^= k >> 22
    k = (k + (~(k << 13) & M64)) & M64
    k ^= k >> 8
    k = (k + (k << 3)) & M64
    k ^= k >> 15
    k = (k + (~(k << 27) & M64)) & M64
    k ^= k >> 31
    return k & M32


# Published MurmurHash3 x86_32 vectors (SMHasher verification strings).
PUBLISHED = [
    (b"", 0, 0x00000000),
    (b"", 1, 0x514E28B7),
    (b"", 0xFFFFFFFF, 0x81F16F39),
    (b"\xff\xff\xff\xff", 0, 0x76293B50),
    (b"\x21\x43\x65\x87", 0, 0xF55B516B),
    (b"\x21\x43\x65\x87", 0x5082EDEE, 0x2362F9DE),
    (b"\x21\x43\x65", 0, 0x7E4A8634),
    (b"\x21\x43", 0, 0xA0F7B07A),
    (b"\x21", 0, 0x72661CF4),
    (b"\x00\x00\x00\x00", 0, 0x2362F9DE),
    (b"aaaa", 0x9747B28C, 0x5A97808A),
    (b"Hello, world!", 0x9747B28C, 0x24884CBA),
    (b"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD),
]

SEED = 0x0F1240AE

if __name__ == "__main__":
    for data, seed, expected in PUBLISHED:
        got = murmur3_x86_32(data, seed)
        assert got == expected, (data, hex(seed), hex(got), hex(expected))
    print("published vectors: ok")
    for text in ["", "a", "ab", "abc", "abcd", "Sheet1", "SHEET1", "\u00e9", "\u00c9",
                 "The quick brown fox jumps over the lazy dog", "\U0001F600"]:
        print(repr(text), hex(murmur3_x86_32(text.encode("utf-16-le"), SEED)))
    for raw in [b"\x01", b"\x01\x02", b"\x01\x02\x03", b"\x01\x02\x03\x04\x05"]:
        print(raw, hex(murmur3_x86_32(raw, SEED)))
    for x in [0, 1, 2, 0x80000000, 0xFFFFFFFF, 123456789]:
        print("HashInt32", hex(x), hex(hash_int32(x)))
    for k in [0, 1, 0xFFFFFFFFFFFFFFFF, 0x8000000000000000, 1234567890123456789]:
        print("HashInt64", hex(k), hex(hash_int64(k)))

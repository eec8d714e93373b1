#!/usr/bin/python3
"""Independent reading of a ".qst" block file, with Debian's python3 only
(zlib, struct): prints one line per block, "id crc-ok size-after-inflation
lines|resources", so that the tests compare the C++ builder and reader with
another reading of the same bytes. The stored CRC is zlib's CRC-32 of the
stored bytes."""

import struct
import sys
import zlib

SIGNATURE = bytes.fromhex("00000000FFFFFF0F")


def main(path):
    data = open(path, "rb").read()
    if data[:8] != SIGNATURE:
        print("signature bad")
        return 1
    count, flags = struct.unpack_from("<II", data, 8)
    print("blocks %d flags %#x" % (count, flags))
    for i in range(count):
        ident, size, offset, crc = struct.unpack_from("<iIII", data, 16 + 16 * i)
        stored = data[offset:offset + size]
        ok = zlib.crc32(stored) == crc
        content = zlib.decompress(stored)
        if ident == 2:
            at, ids = 0, []
            while at < len(content):
                low, high, length, _ = struct.unpack_from("<IIII", content, at)
                ids.append("%x:%d" % ((high << 32) | low, length))
                at += 16 + length
            detail = "resources " + ",".join(ids)
        elif ident in (4, 6):
            detail = "unused"
        else:
            text = content.decode("utf-8" if flags & 1 else "cp1252")
            if text.startswith("\ufeff"):
                text = text[1:]
            detail = "lines %d" % len(text.splitlines())
        print("block %d crc %s inflated %d %s" % (ident, "ok" if ok else "bad", len(content), detail))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

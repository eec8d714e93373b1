#!/usr/bin/env python3
# Writes the demo's metafile pictures, record by record: EMFs and a WMF of
# 240 x 120 pixels at 96 pixels per inch (2.5 x 1.25 inches), each a pale
# background of its own (so that a test finds each where it is drawn), a blue
# rectangle, a red ellipse, a green triangle and a line of black text. Called
# by make-complete.py; run alone as
#   python3 metafiles.py <folder>
# to write them there.
import os
import struct
import sys

WIDTH, HEIGHT = 240, 120


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


# The backgrounds: the EMF picture's, the WMF picture's, the attached EMF's.
EMF_BACKGROUND = rgb(0xFF, 0xF4, 0xD6)
WMF_BACKGROUND = rgb(0xF5, 0xDC, 0xEB)
ATTACHED_BACKGROUND = rgb(0xDC, 0xF5, 0xDC)
BLUE = rgb(0x20, 0x50, 0xC0)
RED = rgb(0xD0, 0x20, 0x20)
GREEN = rgb(0x20, 0xA0, 0x40)
BLACK = rgb(0, 0, 0)
TRIANGLE = [(170, 100), (230, 100), (200, 45)]


# ---------------------------------------------------------------- EMF

def emr(kind, body=b""):
    body += b"\0" * (-len(body) % 4)
    return struct.pack("<II", kind, 8 + len(body)) + body


def emf(text="Schéma EMF", background=EMF_BACKGROUND):
    records = []
    handles = 1

    def new_object():
        nonlocal handles
        handles += 1
        return handles - 1

    def brush(color):
        h = new_object()
        records.append(emr(39, struct.pack("<IIII", h, 0, color, 0)))  # EMR_CREATEBRUSHINDIRECT
        return h

    def pen(color, width=1):
        h = new_object()
        records.append(emr(38, struct.pack("<IIiiI", h, 0, width, 0, color)))  # EMR_CREATEPEN
        return h

    def select(h):
        records.append(emr(37, struct.pack("<I", h)))  # EMR_SELECTOBJECT

    records.append(emr(17, struct.pack("<I", 1)))  # EMR_SETMAPMODE MM_TEXT
    records.append(emr(18, struct.pack("<I", 1)))  # EMR_SETBKMODE TRANSPARENT
    null_pen = new_object()
    records.append(emr(38, struct.pack("<IIiiI", null_pen, 5, 0, 0, 0)))  # PS_NULL
    select(null_pen)
    select(brush(background))
    records.append(emr(43, struct.pack("<iiii", 0, 0, WIDTH + 1, HEIGHT + 1)))  # EMR_RECTANGLE
    select(pen(BLACK, 1))
    select(brush(BLUE))
    records.append(emr(43, struct.pack("<iiii", 12, 12, 92, 72)))
    select(brush(RED))
    records.append(emr(42, struct.pack("<iiii", 100, 12, 160, 72)))  # EMR_ELLIPSE
    select(brush(GREEN))
    points = b"".join(struct.pack("<hh", x, y) for x, y in TRIANGLE)
    records.append(emr(86, struct.pack("<iiiiI", 170, 45, 230, 100, len(TRIANGLE)) + points))  # EMR_POLYGON16
    # Arial, 18 pixels high (cell height), normal weight.
    font = new_object()
    face = "Arial".encode("utf-16-le").ljust(64, b"\0")
    logfont = struct.pack("<iiiii8B", -18, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0) + face
    records.append(emr(82, struct.pack("<I", font) + logfont))  # EMR_EXTCREATEFONTINDIRECTW
    select(font)
    records.append(emr(24, struct.pack("<I", BLACK)))  # EMR_SETTEXTCOLOR
    records.append(emr(22, struct.pack("<I", 0)))  # EMR_SETTEXTALIGN TA_TOP|TA_LEFT
    chars = text.encode("utf-16-le")
    chars += b"\0" * (-len(chars) % 4)
    # EMR_EXTTEXTOUTW: bounds, graphics mode, scales, then the text record
    # (reference point, length, string offset, options, rectangle, no advances).
    body = struct.pack("<iiiiIff", 0, 0, -1, -1, 1, 0.0, 0.0)
    body += struct.pack("<iiIIIiiiiI", 14, 84, len(text), 76, 0, 0, 0, -1, -1, 0) + chars
    records.append(emr(84, body))
    records.append(emr(14, struct.pack("<III", 0, 16, 20)))  # EMR_EOF
    total = 88 + sum(len(r) for r in records)
    # The frame in hundredths of a millimetre: 96 pixels an inch.
    frame = (0, 0, round(WIDTH * 2540 / 96), round(HEIGHT * 2540 / 96))
    header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, 88, 0, 0, WIDTH - 1, HEIGHT - 1, *frame,
                         0x464D4520, 0x10000, total, len(records) + 1, handles, 0, 0, 0, 0,
                         960, 960, 254, 254)
    return header + b"".join(records)


# ---------------------------------------------------------------- WMF

def meta(function, body=b""):
    body += b"\0" * (len(body) % 2)
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def wmf(text="Schéma WMF", background=WMF_BACKGROUND):
    records = []
    free = []
    count = 0

    def new_object():
        nonlocal count
        if free:
            return free.pop(0)
        count += 1
        return count - 1

    def brush(color):
        records.append(meta(0x02FC, struct.pack("<HIH", 0, color, 0)))  # META_CREATEBRUSHINDIRECT
        return new_object()

    def pen(color, width=1, style=0):
        records.append(meta(0x02FA, struct.pack("<HhhI", style, width, 0, color)))  # META_CREATEPENINDIRECT
        return new_object()

    def select(h):
        records.append(meta(0x012D, struct.pack("<H", h)))  # META_SELECTOBJECT

    def rect(function, left, top, right, bottom):
        records.append(meta(function, struct.pack("<hhhh", bottom, right, top, left)))

    records.append(meta(0x0103, struct.pack("<H", 8)))  # META_SETMAPMODE MM_ANISOTROPIC
    records.append(meta(0x020B, struct.pack("<hh", 0, 0)))  # META_SETWINDOWORG
    records.append(meta(0x020C, struct.pack("<hh", HEIGHT, WIDTH)))  # META_SETWINDOWEXT
    records.append(meta(0x0102, struct.pack("<H", 1)))  # META_SETBKMODE TRANSPARENT
    select(pen(BLACK, style=5))
    select(brush(background))
    rect(0x041B, 0, 0, WIDTH + 1, HEIGHT + 1)  # META_RECTANGLE
    select(pen(BLACK, 1))
    select(brush(BLUE))
    rect(0x041B, 12, 12, 92, 72)
    select(brush(RED))
    rect(0x0418, 100, 12, 160, 72)  # META_ELLIPSE
    select(brush(GREEN))
    points = b"".join(struct.pack("<hh", x, y) for x, y in TRIANGLE)
    records.append(meta(0x0324, struct.pack("<h", len(TRIANGLE)) + points))  # META_POLYGON
    face = b"Arial".ljust(32, b"\0")
    records.append(meta(0x02FB, struct.pack("<hhhhh8B", -18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + face))
    select(new_object())
    records.append(meta(0x0209, struct.pack("<I", BLACK)))  # META_SETTEXTCOLOR
    records.append(meta(0x012E, struct.pack("<H", 0)))  # META_SETTEXTALIGN TA_TOP|TA_LEFT
    chars = text.encode("cp1252")
    padded = chars + b"\0" * (len(chars) % 2)
    records.append(meta(0x0521, struct.pack("<H", len(chars)) + padded + struct.pack("<hh", 84, 14)))  # META_TEXTOUT
    records.append(meta(0x0000))  # META_EOF
    words = 9 + sum(len(r) for r in records) // 2
    largest = max(len(r) for r in records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, count, largest, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, WIDTH, HEIGHT, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + b"".join(records)


FILES = {
    "schema.emf": lambda: emf(),
    "schema.wmf": lambda: wmf(),
    "plan.emf": lambda: emf("Plan joint", ATTACHED_BACKGROUND),
}


def write(folder, names=FILES):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(FILES[name]())


if __name__ == "__main__":
    write(sys.argv[1])

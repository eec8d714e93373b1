#!/usr/bin/env python3
"""LibreOffice's drawing of an exported package's charts, by colour.

    chart_render_check.py BOOK.xlsx RRGGBB [RRGGBB...] [--keep FOLDER]

Converts the package to PDF with LibreOffice (a throw-away profile), renders
its pages with pdftoppm and prints JSON: for each colour asked, how many pixels
of the pages are that colour (each channel within 12). A chart whose series
LibreOffice drew without fills has none of its series colours. --keep copies
the rendered pages (PPM) to FOLDER to look at. Exits 2 when soffice is not
installed, non-zero with the reason on stderr on a failure."""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

TOLERANCE = 12


def read_ppm(path):
    """Width, height and RGB bytes of a binary PPM (P6, 8 bits) as pdftoppm writes it."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("%s: not an 8-bit binary PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError("%s: truncated" % path)
    return width, height, pixels


def count_colours(pixels, colours):
    wanted = {c: (int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16)) for c in colours}
    counts = dict.fromkeys(colours, 0)
    # Count each distinct pixel value once, then compare the few values with the colours.
    histogram = {}
    for i in range(0, len(pixels), 3):
        key = pixels[i:i + 3]
        histogram[key] = histogram.get(key, 0) + 1
    for value, n in histogram.items():
        for name, (r, g, b) in wanted.items():
            if abs(value[0] - r) <= TOLERANCE and abs(value[1] - g) <= TOLERANCE and abs(value[2] - b) <= TOLERANCE:
                counts[name] += n
    return counts


def main():
    args = sys.argv[1:]
    keep = None
    if "--keep" in args:
        i = args.index("--keep")
        keep = args[i + 1]
        del args[i:i + 2]
    if len(args) < 2:
        sys.stderr.write(__doc__)
        return 1
    book, colours = args[0], [c.upper() for c in args[1:]]
    if not shutil.which("soffice"):
        return 2
    if not shutil.which("pdftoppm"):
        sys.stderr.write("pdftoppm (poppler-utils) is needed to render the pages\n")
        return 1
    work = tempfile.mkdtemp(prefix="chart-render-")
    try:
        profile = os.path.join(work, "profile")
        p = subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "pdf",
                            "--outdir", work, book], capture_output=True, text=True, timeout=300)
        pdf = os.path.join(work, os.path.splitext(os.path.basename(book))[0] + ".pdf")
        if p.returncode != 0 or not os.path.exists(pdf):
            sys.stderr.write("soffice could not convert %s to PDF: %s\n" % (book, p.stderr))
            return 1
        p = subprocess.run(["pdftoppm", "-r", "60", pdf, os.path.join(work, "page")], capture_output=True, text=True,
                           timeout=300)
        pages = sorted(glob.glob(os.path.join(work, "page*.ppm")))
        if p.returncode != 0 or not pages:
            sys.stderr.write("pdftoppm could not render %s: %s\n" % (pdf, p.stderr))
            return 1
        totals = dict.fromkeys(colours, 0)
        for page in pages:
            for name, n in count_colours(read_ppm(page)[2], colours).items():
                totals[name] += n
            if keep:
                os.makedirs(keep, exist_ok=True)
                shutil.copy(page, keep)
        print(json.dumps({"pages": len(pages), "pixels": totals}))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

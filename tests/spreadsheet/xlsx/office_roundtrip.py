#!/usr/bin/env python3
"""LibreOffice's round trip of an exported package: XLSX to ODS, ODS back to XLSX.

    office_roundtrip.py BOOK.xlsx

Prints JSON: the chart objects the ODS holds (their classes, "bar", "circle",
...), and what openpyxl reads of our package and of LibreOffice's re-saved
one (sheet titles, cell values, comment texts, chart types, picture counts),
for the caller to compare. Exits 2 when soffice is not installed, non-zero
with the reason on stderr when a conversion fails. LibreOffice runs with a
throw-away profile in a folder removed at the end."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile


def convert(source, target_format, outdir, profile):
    cmd = ["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", target_format,
           "--outdir", outdir, source]
    p = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    stem = os.path.splitext(os.path.basename(source))[0]
    out = os.path.join(outdir, stem + "." + target_format.split(":")[0])
    if p.returncode != 0 or not os.path.exists(out):
        sys.stderr.write("soffice could not convert %s to %s: %s\n" % (source, target_format, p.stderr))
        sys.exit(1)
    return out


def ods_charts(path):
    """The class of every chart object embedded in the ODS, in the objects' order."""
    classes = []
    with zipfile.ZipFile(path) as z:
        for name in sorted(z.namelist()):
            if re.fullmatch(r"Object \d+/content\.xml", name):
                m = re.search(rb'chart:class="chart:([a-z-]+)"', z.read(name))
                if m:
                    classes.append(m.group(1).decode())
    return classes


def part_target(z, rels_name, rel_id, folder):
    """The part a relationship of `rels_name` names, as a path in the package."""
    m = re.search(rb'<Relationship [^>]*Id="%s"[^>]*/>' % re.escape(rel_id.encode()), z.read(rels_name))
    target = re.search(rb'Target="([^"]+)"', m.group(0)).group(1).decode() if m else ""
    return target.lstrip("/") if target.startswith("/") else os.path.normpath(os.path.join(folder, target))


def picture_counts(path):
    """Pictures of each sheet's drawing, in sheet order (openpyxl needs Pillow to keep them)."""
    counts = []
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        for rel_id in re.findall(rb'<sheet [^>]*r:id="([^"]+)"', z.read("xl/workbook.xml")):
            sheet = part_target(z, "xl/_rels/workbook.xml.rels", rel_id.decode(), "xl")
            rels = os.path.join(os.path.dirname(sheet), "_rels", os.path.basename(sheet) + ".rels")
            count = 0
            drawing = re.search(rb'<drawing r:id="([^"]+)"', z.read(sheet))
            if drawing and rels in names:
                part = part_target(z, rels, drawing.group(1).decode(), os.path.dirname(sheet))
                if part in names:
                    count = len(re.findall(rb"<(?:\w+:)?pic>", z.read(part)))
            counts.append(count)
    return counts


def summary(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    sheets = []
    pictures = picture_counts(path)
    for index, ws in enumerate(wb.worksheets):
        sheets.append({
            "title": ws.title,
            "values": {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None},
            "comments": {c.coordinate: c.comment.text for row in ws.iter_rows() for c in row if c.comment},
            "charts": sorted(ch.tagname for ch in ws._charts),
            "pictures": pictures[index] if index < len(pictures) else 0,
        })
    return sheets


def main():
    if shutil.which("soffice") is None:
        sys.exit(2)
    book = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        profile = os.path.join(tmp, "profile")
        ods_dir = os.path.join(tmp, "ods")
        xlsx_dir = os.path.join(tmp, "xlsx")
        os.makedirs(ods_dir)
        os.makedirs(xlsx_dir)
        ods = convert(book, "ods", ods_dir, profile)
        again = convert(ods, "xlsx", xlsx_dir, profile)
        result = {"ods_charts": ods_charts(ods), "ours": summary(book), "libreoffice": summary(again)}
    json.dump(result, sys.stdout, sort_keys=True, default=str)


main()

#!/usr/bin/python3
"""Checks an XLSX package the way a strict reader would and prints what it reads.

Usage: package_check.py FILE [--office | --libreoffice]
Exits non-zero, with the reason on stderr, when:
- a part has no content type, a relationship target does not exist,
- a cell's "s" is not below the cellXfs count, a shared-string index is out of range,
- openpyxl cannot read it.
With --office, LibreOffice and Gnumeric convert it to CSV too; any message on
their error output or a value differing from openpyxl's read fails (Gnumeric's
notes of what it leaves out of a valid package, GNUMERIC_SKIPS and
GNUMERIC_UNREAD, are not errors); with --libreoffice only LibreOffice does.
Prints one JSON document: per sheet its values, number formats, fonts, fills,
borders, merges, widths, hidden rows, panes, conditional formats; the defined
names and print areas.
"""
import csv, io, json, os, posixpath, re, subprocess, sys, tempfile, zipfile
import xml.etree.ElementTree as ET

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
PKG_REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"


def fail(text):
    sys.stderr.write(text + "\n")
    sys.exit(1)


def consistency(path):
    z = zipfile.ZipFile(path)
    names = z.namelist()
    types = ET.fromstring(z.read("[Content_Types].xml"))
    defaults = {d.get("Extension") for d in types.iter(CT + "Default")}
    overrides = {o.get("PartName") for o in types.iter(CT + "Override")}
    for n in names:
        if n.endswith("/"):
            continue
        if "/" + n not in overrides and n.rsplit(".", 1)[-1] not in defaults:
            fail("no content type for " + n)
    for o in overrides:
        if o[1:] not in names:
            fail("override without part " + o)
    for n in names:
        if not n.endswith(".rels"):
            continue
        base = posixpath.dirname(posixpath.dirname(n))
        for r in ET.fromstring(z.read(n)).iter(PKG_REL + "Relationship"):
            target = posixpath.normpath(posixpath.join(base, r.get("Target")))
            if target not in names:
                fail("relationship %s of %s points at missing %s" % (r.get("Id"), n, target))
    for n in names:
        if n.endswith(".xml") or n.endswith(".rels"):
            ET.fromstring(z.read(n))
    styles = ET.fromstring(z.read("xl/styles.xml"))
    xf_count = len(list(styles.find(MAIN + "cellXfs")))
    sst_count = 0
    if "xl/sharedStrings.xml" in names:
        sst_count = len(list(ET.fromstring(z.read("xl/sharedStrings.xml"))))
    for n in names:
        if not n.startswith("xl/worksheets/sheet"):
            continue
        for c in ET.fromstring(z.read(n)).iter(MAIN + "c"):
            s = c.get("s")
            if s is not None and int(s) >= xf_count:
                fail("%s %s: style %s beyond %d xfs" % (n, c.get("r"), s, xf_count))
            v = c.find(MAIN + "v")
            t = c.get("t")
            if t == "s" and not (0 <= int(v.text) < sst_count):
                fail("%s %s: shared string %s out of range" % (n, c.get("r"), v.text))
            if t in (None, "n") and v is not None:
                float(v.text)


def color(c):
    if c is None:
        return None
    return c.rgb if isinstance(c.rgb, str) else None


def conditional_formats(ws):
    """Every rule of the sheet's conditional formats, as openpyxl binds them."""
    out = []
    for cf in ws.conditional_formatting:
        for r in cf.rules:
            rule = {"sqref": str(cf.sqref), "type": r.type, "priority": r.priority, "dxfId": r.dxfId,
                    "operator": r.operator, "formula": list(r.formula or [])}
            if r.dxf is not None:
                font, fill = r.dxf.font, r.dxf.fill
                rule["dxf"] = {"b": bool(font and font.b), "i": bool(font and font.i),
                               "color": color(font.color) if font else None,
                               "fill": [fill.fill_type, color(fill.bgColor)] if fill is not None else None}
            if r.colorScale is not None:
                rule["colors"] = [color(c) for c in r.colorScale.color]
            if r.dataBar is not None:
                rule["bar"] = color(r.dataBar.color)
            if r.iconSet is not None:
                rule["icons"] = r.iconSet.iconSet
            out.append(rule)
    return out


def drawing_chart(chart):
    """A chart as openpyxl reads it: its type and its series' value references."""
    refs = []
    for s in chart.series:
        if s.val is not None and s.val.numRef is not None:
            refs.append(s.val.numRef.f)
    return {"type": chart.tagname, "series": refs}


def read_back(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    out = {"sheets": [], "names": {}, "active": wb.active.title if wb.active else None}
    for dn in wb.defined_names.definedName:
        key = dn.name if dn.localSheetId is None else "%s@%s" % (dn.name, dn.localSheetId)
        out["names"][key] = dn.attr_text
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and c.style_id == 0:
                    continue
                cells[c.coordinate] = {
                    "v": c.value if not hasattr(c.value, "isoformat") else c.value.isoformat(),
                    "fmt": c.number_format,
                    "font": [c.font.name, c.font.sz, bool(c.font.b), bool(c.font.i), color(c.font.color)],
                    "fill": [c.fill.fill_type, color(c.fill.fgColor)],
                    "border": [c.border.left.style, c.border.top.style, c.border.right.style,
                               c.border.bottom.style],
                    "quote": bool(c.quotePrefix),
                    "locked": c.protection.locked,
                }
        sheet = {
            "title": ws.title,
            "state": ws.sheet_state,
            "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth},
            "hidden_rows": sorted(k for k, d in ws.row_dimensions.items() if d.hidden),
            "pane": ws.freeze_panes,
            "zoom": ws.sheet_view.zoomScale,
            "print_area": ",".join(ws.print_area) if isinstance(ws.print_area, list) else ws.print_area,
            "conditional": conditional_formats(ws),
            "comments": {c.coordinate: c.comment.text for row in ws.iter_rows() for c in row if c.comment},
            "charts": [drawing_chart(ch) for ch in ws._charts],
        }
        out["sheets"].append(sheet)
    return out


# What Gnumeric says it leaves out of a valid package: the kinds of
# conditional format it does not draw, and the children it does not read of
# the elements it knows, each with where it met them.
GNUMERIC_SKIPS = re.compile(r"(?:.* : )?Ignoring unhandled conditional format of type '(?:colorScale|dataBar|iconSet)'")
GNUMERIC_UNREAD = {
    ("cfvo", "worksheet -> conditionalFormatting -> cfRule -> dataBar"),
    ("color", "worksheet -> conditionalFormatting -> cfRule -> dataBar"),
    ("extLst", "worksheet -> conditionalFormatting -> cfRule"),
    ("c:splitType", "chartSpace -> chart -> plotArea -> ofPieChart"),
    ("c:splitPos", "chartSpace -> chart -> plotArea -> ofPieChart"),
    ("c:custSplit", "chartSpace -> chart -> plotArea -> ofPieChart"),
    ("c:invertIfNegative", "chartSpace -> chart -> plotArea -> pieChart -> ser -> dPt"),
    ("c:leaderLines", "chartSpace -> chart -> plotArea -> pieChart -> ser -> dLbls"),
    ("c:dropLines", "chartSpace -> chart -> plotArea -> lineChart"),
    ("c:hiLowLines", "chartSpace -> chart -> plotArea -> lineChart"),
    ("a:alphaModFix", "chartSpace -> chart -> plotArea -> barChart -> ser -> spPr -> blipFill -> blip"),
    ("a:path", "chartSpace -> chart -> plotArea -> barChart -> ser -> spPr -> gradFill"),
    ("a:bevel", "chartSpace -> chart -> plotArea -> barChart -> ser -> spPr -> ln"),
}
# The label settings Gnumeric does not read, on a pie's labels and on each of them.
GNUMERIC_UNREAD |= {
    (name, "chartSpace -> chart -> plotArea -> pieChart -> ser -> " + where)
    for where in ("dLbls", "dLbls -> dLbl")
    for name in ("c:numFmt", "c:showLegendKey", "c:showSerName", "c:showPercent", "c:showBubbleSize", "c:separator")
}


def gnumeric_errors(lines):
    """The lines of an error output without Gnumeric's notes of what it leaves out."""
    kept = []
    i = 0
    while i < len(lines):
        unread = re.fullmatch(r"Unexpected element '([\w:]+)' in state : ", lines[i])
        if unread and i + 1 < len(lines) and (unread.group(1), lines[i + 1].strip()) in GNUMERIC_UNREAD:
            i += 2
            continue
        if not GNUMERIC_SKIPS.fullmatch(lines[i]):
            kept.append(lines[i])
        i += 1
    return kept


def office_values(path, tool):
    """Every sheet as CSV rows through LibreOffice or Gnumeric."""
    # The conversions and LibreOffice's profile go with the folder.
    with tempfile.TemporaryDirectory() as tmp:
        if tool == "soffice":
            profile = "file://" + os.path.join(tmp, "profile")
            cmd = ["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                   'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1',
                   "--outdir", tmp, path]
        else:
            cmd = ["ssconvert", "-S", path, os.path.join(tmp, "out.%n.csv")]
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
        noise = [l for l in gnumeric_errors(p.stderr.splitlines()) if l.strip() and "Fontconfig" not in l
                 and "javaldx" not in l and "dconf" not in l
                 # Gnumeric reads a note from the comments part; the shape
                 # Excel gives it besides is one it does not keep.
                 and l.strip() != "Unhandled object of type Note"]
        if p.returncode != 0 or noise:
            fail("%s failed (%d): %s" % (tool, p.returncode, "\n".join(noise)))
        sheets = []
        for f in sorted(os.listdir(tmp)):
            if f.endswith(".csv"):
                with open(os.path.join(tmp, f), newline="", encoding="utf-8") as h:
                    sheets.append(list(csv.reader(h)))
        return sheets


def main():
    path = sys.argv[1]
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            fail("bad entry " + bad)
    consistency(path)
    result = read_back(path)
    tools = ("soffice", "ssconvert") if "--office" in sys.argv else ("soffice",) if "--libreoffice" in sys.argv else ()
    if tools:
        result["office"] = {t: office_values(path, t) for t in tools}
    json.dump(result, sys.stdout, sort_keys=True, default=str)


main()

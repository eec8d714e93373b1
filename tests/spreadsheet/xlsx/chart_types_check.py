#!/usr/bin/python3
"""What readers make of the charts of an XLSX package.

Usage: chart_types_check.py FILE
Prints one JSON document: "openpyxl", per chart in sheet order its element
name and each series' references (values, x values, y values, bubble sizes);
"libreoffice", the chart classes of the ODS LibreOffice converts the package
to (a throw-away profile). Exits non-zero, with the reason on stderr, when
openpyxl cannot read the package, LibreOffice fails or writes to its error
output anything but font and desktop noise.
"""
import json, os, subprocess, sys, tempfile, zipfile

import openpyxl


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def formula(ref):
    return ref.numRef.f if ref is not None and ref.numRef is not None else None


def openpyxl_charts(path):
    charts = []
    for ws in openpyxl.load_workbook(path).worksheets:
        for chart in ws._charts:
            series = []
            for s in chart.series:
                refs = {"val": formula(s.val), "xVal": formula(getattr(s, "xVal", None)),
                        "yVal": formula(getattr(s, "yVal", None)), "bubbleSize": formula(getattr(s, "bubbleSize", None))}
                series.append({k: v for k, v in refs.items() if v})
            charts.append({"sheet": ws.title, "type": chart.tagname, "series": series})
    return charts


def libreoffice_classes(path):
    with tempfile.TemporaryDirectory() as tmp:
        profile = "file://" + os.path.join(tmp, "profile")
        p = subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "ods",
                            "--outdir", tmp, path], capture_output=True, text=True, timeout=180)
        noise = [l for l in p.stderr.splitlines() if l.strip() and "Fontconfig" not in l
                 and "javaldx" not in l and "dconf" not in l]
        ods = os.path.join(tmp, os.path.splitext(os.path.basename(path))[0] + ".ods")
        if p.returncode != 0 or noise or not os.path.exists(ods):
            fail("soffice failed (%d): %s" % (p.returncode, "\n".join(noise)))
        classes = []
        with zipfile.ZipFile(ods) as z:
            for name in sorted(z.namelist()):
                if name.startswith("Object ") and name.endswith("/content.xml"):
                    text = z.read(name).decode("utf-8")
                    at = text.find('chart:class="')
                    if at >= 0:
                        classes.append(text[at + 13:text.index('"', at + 13)])
        return sorted(classes)


def main():
    path = sys.argv[1]
    try:
        charts = openpyxl_charts(path)
    except Exception as e:  # noqa: BLE001 - any refusal is the finding
        fail("openpyxl: %s" % e)
    json.dump({"openpyxl": charts, "libreoffice": libreoffice_classes(path)}, sys.stdout, sort_keys=True)


main()

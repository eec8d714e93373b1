#!/usr/bin/env python3
"""Checks that the chart elements of XLSX-form chart XML hold only the children
the chart schema allows there, in the schema's sequence.

    chart_schema_order.py FILE...      check the files (exit 1 on the first fault)
    chart_schema_order.py --cross-check
        compares the sequences below with python3-openpyxl's declared orders
        (where openpyxl declares one) and checks the chart parts XlsxWriter
        writes and LibreOffice writes when it saves that workbook again, so
        that a typing error in a sequence shows.

The sequences are those of the ECMA-376 chart schema (dml-chart.xsd) for the
elements the chart model writes. Only children in the chart namespace are
checked; DrawingML ("a:") content is the style objects' concern.
"""

import sys
import xml.etree.ElementTree as ET

C = "http://schemas.openxmlformats.org/drawingml/2006/chart"

SER_COMMON = ["idx", "order", "tx", "spPr"]
SEQUENCES = {
    "barSer": SER_COMMON + ["invertIfNegative", "pictureOptions", "dPt", "dLbls", "trendline", "errBars",
                            "cat", "val", "shape", "extLst"],
    "lineSer": SER_COMMON + ["marker", "dPt", "dLbls", "trendline", "errBars", "cat", "val", "smooth", "extLst"],
    "scatterSer": SER_COMMON + ["marker", "dPt", "dLbls", "trendline", "errBars", "xVal", "yVal", "smooth",
                                "extLst"],
    "bubbleSer": SER_COMMON + ["invertIfNegative", "dPt", "dLbls", "trendline", "errBars", "xVal", "yVal",
                               "bubbleSize", "bubble3D", "extLst"],
    "areaSer": SER_COMMON + ["pictureOptions", "dPt", "dLbls", "trendline", "errBars", "cat", "val", "extLst"],
    "pieSer": SER_COMMON + ["explosion", "dPt", "dLbls", "cat", "val", "extLst"],
    "radarSer": SER_COMMON + ["marker", "dPt", "dLbls", "cat", "val", "extLst"],
    "dLbls": ["dLbl", "delete", "numFmt", "spPr", "txPr", "dLblPos", "showLegendKey", "showVal", "showCatName",
              "showSerName", "showPercent", "showBubbleSize", "separator", "showLeaderLines", "leaderLines",
              "extLst"],
    "dLbl": ["idx", "delete", "layout", "tx", "numFmt", "spPr", "txPr", "dLblPos", "showLegendKey", "showVal",
             "showCatName", "showSerName", "showPercent", "showBubbleSize", "separator", "extLst"],
    "title": ["tx", "layout", "overlay", "spPr", "txPr", "extLst"],
    "dPt": ["idx", "invertIfNegative", "marker", "bubble3D", "explosion", "spPr", "pictureOptions", "extLst"],
    "marker": ["symbol", "size", "spPr", "extLst"],
    "scaling": ["logBase", "orientation", "max", "min", "extLst"],
    "layout": ["manualLayout", "extLst"],
    "manualLayout": ["layoutTarget", "xMode", "yMode", "wMode", "hMode", "x", "y", "w", "h", "extLst"],
    "chartSpace": ["date1904", "lang", "roundedCorners", "style", "clrMapOvr", "pivotSource", "protection",
                   "chart", "spPr", "txPr", "externalData", "printSettings", "userShapes", "extLst"],
    "chart": ["title", "autoTitleDeleted", "pivotFmts", "view3D", "floor", "sideWall", "backWall", "plotArea",
              "legend", "plotVisOnly", "dispBlanksAs", "showDLblsOverMax", "extLst"],
    "plotArea": ["layout", "CHARTS", "AXES", "dTable", "spPr", "extLst"],
    "barChart": ["barDir", "grouping", "varyColors", "ser", "dLbls", "gapWidth", "overlap", "serLines", "axId",
                 "extLst"],
    "lineChart": ["grouping", "varyColors", "ser", "dLbls", "dropLines", "hiLowLines", "upDownBars", "marker",
                  "smooth", "axId", "extLst"],
    "areaChart": ["grouping", "varyColors", "ser", "dLbls", "dropLines", "axId", "extLst"],
    "pieChart": ["varyColors", "ser", "dLbls", "firstSliceAng", "extLst"],
    "doughnutChart": ["varyColors", "ser", "dLbls", "firstSliceAng", "holeSize", "extLst"],
    "ofPieChart": ["ofPieType", "varyColors", "ser", "dLbls", "gapWidth", "splitType", "splitPos", "custSplit",
                   "secondPieSize", "serLines", "extLst"],
    "radarChart": ["radarStyle", "varyColors", "ser", "dLbls", "axId", "extLst"],
    "scatterChart": ["scatterStyle", "varyColors", "ser", "dLbls", "axId", "extLst"],
    "bubbleChart": ["varyColors", "ser", "dLbls", "bubble3D", "bubbleScale", "showNegBubbles", "sizeRepresents",
                    "axId", "extLst"],
    "valAx": ["axId", "scaling", "delete", "axPos", "majorGridlines", "minorGridlines", "title", "numFmt",
              "majorTickMark", "minorTickMark", "tickLblPos", "spPr", "txPr", "crossAx", "crosses", "crossesAt",
              "crossBetween", "majorUnit", "minorUnit", "dispUnits", "extLst"],
    "catAx": ["axId", "scaling", "delete", "axPos", "majorGridlines", "minorGridlines", "title", "numFmt",
              "majorTickMark", "minorTickMark", "tickLblPos", "spPr", "txPr", "crossAx", "crosses", "crossesAt",
              "auto", "lblAlgn", "lblOffset", "tickLblSkip", "tickMarkSkip", "noMultiLvlLbl", "extLst"],
    "tx": ["strRef", "rich", "v"],
    "cat": ["multiLvlStrRef", "numRef", "numLit", "strRef", "strLit"],
    "xVal": ["multiLvlStrRef", "numRef", "numLit", "strRef", "strLit"],
    "val": ["numRef", "numLit"],
    "yVal": ["numRef", "numLit"],
    "bubbleSize": ["numRef", "numLit"],
    "strRef": ["f", "strCache", "extLst"],
    "numRef": ["f", "numCache", "extLst"],
}
CHARTS = {"areaChart", "area3DChart", "lineChart", "line3DChart", "stockChart", "radarChart", "scatterChart",
          "pieChart", "pie3DChart", "doughnutChart", "barChart", "bar3DChart", "ofPieChart", "surfaceChart",
          "surface3DChart", "bubbleChart"}
AXES = {"valAx", "catAx", "dateAx", "serAx"}
SERIES_OF = {"barChart": "barSer", "bar3DChart": "barSer", "lineChart": "lineSer", "line3DChart": "lineSer",
             "stockChart": "lineSer", "scatterChart": "scatterSer", "bubbleChart": "bubbleSer",
             "areaChart": "areaSer", "area3DChart": "areaSer", "pieChart": "pieSer", "pie3DChart": "pieSer",
             "doughnutChart": "pieSer", "ofPieChart": "pieSer", "radarChart": "radarSer"}
# "tx" of a title or label holds text or a reference; of a series a reference or a value.
# Elements with one choice of children rather than a sequence.
CHOICES = {"tx", "cat", "xVal", "val", "yVal", "bubbleSize"}


def local(tag):
    return tag.split("}", 1)[1] if "}" in tag else tag


def namespace(tag):
    return tag[1:].split("}", 1)[0] if tag.startswith("{") else ""


def slot(sequence, name):
    if name in CHARTS and "CHARTS" in sequence:
        return sequence.index("CHARTS")
    if name in AXES and "AXES" in sequence:
        return sequence.index("AXES")
    return sequence.index(name) if name in sequence else -1


def check(element, parent_name, path, faults):
    name = local(element.tag)
    kind = name
    if name == "ser":
        kind = SERIES_OF.get(parent_name, "")
    children = [c for c in element if namespace(c.tag) == C]
    sequence = SEQUENCES.get(kind)
    if kind in CHOICES and not children:
        faults.append(f"{path}/{name}: no child in a choice")
    if sequence is not None:
        last = -1
        for child in children:
            child_name = local(child.tag)
            position = slot(sequence, child_name)
            where = f"{path}/{name}"
            if position < 0:
                faults.append(f"{where}: \"{child_name}\" is not allowed in {kind}")
            elif kind in CHOICES:
                if len(children) > 1:
                    faults.append(f"{where}: more than one child in a choice")
            elif position < last:
                faults.append(f"{where}: \"{child_name}\" comes after a later element of the sequence")
            last = max(last, position)
        if kind in ("dLbls", "dLbl"):
            names = [local(c.tag) for c in children]
            if "delete" in names and any(n in names for n in sequence[sequence.index("numFmt"):-1]):
                faults.append(f"{path}/{name}: \"delete\" beside the label settings")
    for child in element:
        check(child, name, f"{path}/{name}", faults)


def check_file(path):
    faults = []
    check(ET.parse(path).getroot(), "", "", faults)
    return faults


def cross_check():
    import importlib
    faults = []
    try:
        checks = [("openpyxl.chart.label", "DataLabelList", "dLbls"), ("openpyxl.chart.title", "Title", "title"),
                  ("openpyxl.chart.marker", "DataPoint", "dPt"), ("openpyxl.chart.marker", "Marker", "marker"),
                  ("openpyxl.chart.axis", "NumericAxis", "valAx"), ("openpyxl.chart.axis", "TextAxis", "catAx"),
                  ("openpyxl.chart.axis", "Scaling", "scaling"), ("openpyxl.chart.layout", "ManualLayout",
                                                                  "manualLayout"),
                  ("openpyxl.chart.bar_chart", "BarChart", "barChart"),
                  ("openpyxl.chart.line_chart", "LineChart", "lineChart"),
                  ("openpyxl.chart.pie_chart", "PieChart", "pieChart"),
                  ("openpyxl.chart.scatter_chart", "ScatterChart", "scatterChart"),
                  ("openpyxl.chart.bubble_chart", "BubbleChart", "bubbleChart")]
        for module, cls, kind in checks:
            declared = [n for n in getattr(importlib.import_module(module), cls).__elements__ if n in
                        SEQUENCES[kind]]
            # openpyxl puts "showLeaderLines" after "showBubbleSize" (the schema: after "separator"),
            # and "delete" of "dLbls" before the point labels (the schema: after them).
            declared = [n for n in declared if n not in ("showLeaderLines", "separator") and
                        not (kind == "dLbls" and n == "delete")]
            ours = [n for n in SEQUENCES[kind] if n in declared]
            if declared != ours:
                faults.append(f"{kind}: openpyxl declares {declared}, the sequence here {ours}")
    except ImportError as e:
        faults.append(f"python3-openpyxl is missing: {e}")
    try:
        import io
        import tempfile
        import zipfile
        import xlsxwriter
        buffer = io.BytesIO()
        book = xlsxwriter.Workbook(buffer, {"in_memory": True})
        sheet = book.add_worksheet("Data")
        sheet.write_column("A1", [1, 2, 3])
        sheet.write_column("B1", [4, 5, 6])
        for kind, sub in (("bar", None), ("line", None), ("scatter", "smooth"), ("pie", None), ("area", None),
                          ("radar", None)):
            chart = book.add_chart({"type": kind, **({"subtype": sub} if sub else {})})
            labels = {"value": True, "category": True, "separator": ";"}
            if kind != "radar":
                labels["position"] = "center"
            series = {"categories": "=Data!$A$1:$A$3", "values": "=Data!$B$1:$B$3", "name": "S",
                      "data_labels": labels, "points": [{"fill": {"color": "red"}}]}
            if kind in ("line", "scatter", "radar"):
                series["marker"] = {"type": "square", "size": 7}
            chart.add_series(series)
            chart.set_title({"name": "T"})
            chart.set_y_axis({"min": 0, "max": 10, "log_base": 10} if kind == "bar" else {})
            sheet.insert_chart("D2", chart)
        book.close()
        packages = [("XlsxWriter", buffer.getvalue())]
        # The same workbook saved again by LibreOffice, when it is installed.
        import shutil
        import subprocess
        soffice = shutil.which("soffice")
        if soffice:
            with tempfile.TemporaryDirectory() as folder:
                source = f"{folder}/in.xlsx"
                with open(source, "wb") as f:
                    f.write(buffer.getvalue())
                subprocess.run([soffice, f"-env:UserInstallation=file://{folder}/profile", "--headless",
                                "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", f"{folder}/out", source],
                               check=False, capture_output=True, timeout=300)
                try:
                    with open(f"{folder}/out/in.xlsx", "rb") as f:
                        packages.append(("LibreOffice", f.read()))
                except OSError:
                    faults.append("LibreOffice wrote no workbook")
        for writer, data in packages:
            with zipfile.ZipFile(io.BytesIO(data)) as package:
                for name in package.namelist():
                    if name.startswith("xl/charts/chart"):
                        with tempfile.NamedTemporaryFile(suffix=".xml") as part:
                            part.write(package.read(name))
                            part.flush()
                            found = check_file(part.name)
                            if writer == "LibreOffice":
                                # LibreOffice writes a series' point labels after the labels' settings,
                                # against the schema; Excel and XlsxWriter put them first.
                                found = [f for f in found if not f.endswith(
                                    '"dLbl" comes after a later element of the sequence')]
                            faults += [f"{writer} {name}: {f}" for f in found]
    except ImportError as e:
        faults.append(f"python3-xlsxwriter is missing: {e}")
    return faults


def main(argv):
    if argv[1:] == ["--cross-check"]:
        faults = cross_check()
    else:
        faults = [f"{path}: {fault}" for path in argv[1:] for fault in check_file(path)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""Reads the tool's XLSX export of the whole fixture with openpyxl, an
outside reader, and checks what the older questionnaire put in it."""
import sys
import zipfile

import openpyxl


def main(path):
    book = openpyxl.load_workbook(path)
    problems = []

    def expect(what, got, wanted):
        if got != wanted:
            problems.append("%s: %r, expected %r" % (what, got, wanted))

    expect("sheets", book.sheetnames, ["Questions", "Second"])
    first = book["Questions"]
    expect("A1", first["A1"].value, "Region")
    expect("A2:B4", [(first.cell(r, 1).value, first.cell(r, 2).value) for r in range(2, 5)],
           [("North", 10), ("South", 20), ("East", 15)])
    expect("B5", str(first["B5"].value).upper().replace(" ", ""), "=SUM(B2:B4)")
    expect("merged", [str(r) for r in first.merged_cells.ranges], ["A12:B12"])
    expect("labels", [first.cell(r, 1).value for r in range(14, 26)],
           ["Edit", "Combo", "Check box", "Control", "Radio group", "Across", "Down", "Date", "Time",
            "Attachment", "Given file", "Link"])
    expect("charts", len(first._charts), 1)
    # openpyxl keeps pictures only with an imaging module: the package tells.
    with zipfile.ZipFile(path) as package:
        drawing = package.read("xl/drawings/drawing1.xml").decode("utf-8")
        expect("pictures", drawing.count("<xdr:pic>"), 1)
        chart_links = package.read("xl/charts/_rels/chart1.xml.rels").decode("utf-8")
        expect("the chart's fill picture", chart_links.count("Target=\"../media/image"), 1)
        expect("media", sorted(n for n in package.namelist() if n.startswith("xl/media/")),
               ["xl/media/image1.png", "xl/media/image2.png"])
    expect("combo list", [(str(v.sqref), v.formula1) for v in first.data_validations.dataValidation][0],
           ("B15", '"Yes,No,Maybe"'))
    second = book["Second"]
    expect("Second A1", second["A1"].value, "Item")
    expect("Second C2", str(second["C2"].value).upper(), "=B2*2")
    for line in problems:
        print(line)
    print("ok" if not problems else "%d problem(s)" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

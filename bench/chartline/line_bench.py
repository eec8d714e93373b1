#!/usr/bin/env python3
"""The line chart benchmark's files, written by XlsxWriter.

    line_bench.py OUTDIR   line.xlsx: 10 series x 10,000 points on a 960 x 480
                           chart, the only thing on the first sheet, its data
                           on a hidden second sheet (so a PDF holds the chart
                           alone); one_cell.xlsx: a single number, for
                           LibreOffice's start-up.

The workbook is written in constant-memory mode: the chart part then refers
to the cells without a cached copy of the 100,000 values, and every reader
takes the values from the sheet."""
import os
import sys

import xlsxwriter

SERIES = 10
POINTS = 10000


def write_line(path):
    book = xlsxwriter.Workbook(path, {"constant_memory": True})
    front = book.add_worksheet("Chart")
    data = book.add_worksheet("Data")
    # Constant-memory sheets are written row by row.
    data.write_row(0, 0, [""] + [f"S{k + 1}" for k in range(SERIES)])
    for i in range(POINTS):
        data.write_row(1 + i, 0, [f"P{i + 1}"] + [((i * 37 + k * 11) % 97) - 20 + k * 5 for k in range(SERIES)])
    data.hide()
    chart = book.add_chart({"type": "line"})
    for k in range(SERIES):
        column = xlsxwriter.utility.xl_col_to_name(1 + k)
        chart.add_series({"name": f"=Data!${column}$1", "categories": f"=Data!$A$2:$A${POINTS + 1}",
                          "values": f"=Data!${column}$2:${column}${POINTS + 1}"})
    chart.set_legend({"none": True})
    chart.set_size({"width": 960, "height": 480})
    front.insert_chart("A1", chart)
    front.set_landscape()
    front.fit_to_pages(1, 1)
    front.activate()
    book.close()


def main(argv):
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    write_line(os.path.join(folder, "line.xlsx"))
    one = xlsxwriter.Workbook(os.path.join(folder, "one_cell.xlsx"))
    one.add_worksheet("Data").write("A1", 1)
    one.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

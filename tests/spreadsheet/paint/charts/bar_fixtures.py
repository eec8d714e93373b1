#!/usr/bin/env python3
"""Bar and column chart fixtures written by XlsxWriter, made at test time.

    bar_fixtures.py OUTDIR            the comparison set (one chart per file)
    bar_fixtures.py OUTDIR --bench    bench.xlsx: 10 series x 1,000 categories,
                                      and one_cell.xlsx (LibreOffice's start-up)

Legends are off (drawn by a later part of the chart code)."""
import os
import sys

import xlsxwriter

DATA = [[12, 18, -6, 25, 9, 14], [8, 14, 9, 4, 11, 6], [5, 7, 11, 16, 3, 12]]
CASES = [
    ("col_clustered", {"type": "column"}, {}, {}, 3),
    ("col_stacked", {"type": "column", "subtype": "stacked"}, {}, {"major_gridlines": {"visible": True}}, 3),
    ("col_percent", {"type": "column", "subtype": "percent_stacked"}, {}, {}, 3),
    ("bar_clustered", {"type": "bar"}, {}, {}, 2),
    ("bar_stacked_labels", {"type": "bar", "subtype": "stacked"}, {}, {}, 2),
    ("col_rotated", {"type": "column"}, {"num_font": {"rotation": -45}}, {"label_position": "high"}, 1),
    ("col_reversed", {"type": "column"}, {"reverse": True, "label_position": "low"},
     {"reverse": True, "major_unit": 5, "minor_tick_mark": "inside", "major_tick_mark": "cross"}, 1),
    ("col_gap_overlap", {"type": "column"}, {"interval_unit": 2}, {"min": -10, "max": 30, "num_format": "0.0"}, 2),
    # Category names that break into lines, straight and turned.
    ("col_long_labels", {"type": "column"}, {}, {}, 2),
    ("col_long_rotated", {"type": "column"}, {"num_font": {"rotation": -45}}, {}, 1),
]
QUARTERS = ["Q1", "Q2", "Q3", "Q4", "Q5", "Q6"]
REGIONS = ["Overseas territories", "North region", "Mainland and islands", "South-east coastal area",
           "Central plateau", "West"]


def write_case(path, name, kind, x_axis, y_axis, series_count):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Data")
    sheet.write_row("A1", ["", "North", "South", "East"])
    sheet.write_column("A2", REGIONS if "_long_" in name else QUARTERS)
    for k in range(3):
        sheet.write_column(1, 1 + k, DATA[k])
    chart = book.add_chart(kind)
    for k in range(series_count):
        column = "BCD"[k]
        series = {"name": f"=Data!${column}$1", "categories": "=Data!$A$2:$A$7",
                  "values": f"=Data!${column}$2:${column}$7"}
        if name == "bar_stacked_labels":
            series["data_labels"] = {"value": True}
        if name == "col_gap_overlap":
            series["gap"] = 50
            series["overlap"] = -20
        chart.add_series(series)
    chart.set_legend({"none": True})
    chart.set_x_axis(x_axis)
    chart.set_y_axis(y_axis)
    sheet.insert_chart("F2", chart)
    # One landscape page holds the data and the whole chart when LibreOffice prints it.
    sheet.set_landscape()
    sheet.fit_to_pages(1, 1)
    book.close()


def write_bench(folder):
    book = xlsxwriter.Workbook(os.path.join(folder, "bench.xlsx"))
    sheet = book.add_worksheet("Data")
    sheet.write_column("A2", [f"C{i}" for i in range(1, 1001)])
    for k in range(10):
        sheet.write(0, 1 + k, f"S{k + 1}")
        sheet.write_column(1, 1 + k, [((i * 37 + k * 11) % 97) - 20 for i in range(1000)])
    chart = book.add_chart({"type": "column"})
    for k in range(10):
        column = xlsxwriter.utility.xl_col_to_name(1 + k)
        chart.add_series({"name": f"=Data!${column}$1", "categories": "=Data!$A$2:$A$1001",
                          "values": f"=Data!${column}$2:${column}$1001"})
    chart.set_legend({"none": True})
    chart.set_size({"width": 960, "height": 480})
    sheet.insert_chart("M2", chart)
    book.close()
    one = xlsxwriter.Workbook(os.path.join(folder, "one_cell.xlsx"))
    one.add_worksheet("Data").write("A1", 1)
    one.close()


def main(argv):
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    if argv[2:] == ["--bench"]:
        write_bench(folder)
        return 0
    for name, kind, x_axis, y_axis, count in CASES:
        write_case(os.path.join(folder, name + ".xlsx"), name, kind, x_axis, y_axis, count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Legend and pie chart fixtures written by XlsxWriter, made at run time.

    legend_pie_fixtures.py OUTDIR           the gallery set (one chart per file)
    legend_pie_fixtures.py OUTDIR --bench   pie1000.xlsx: one pie of 1,000 slices, and
                                            one_cell.xlsx (LibreOffice's start-up)"""
import os
import sys

import xlsxwriter

NAMES = ["North", "South", "East"]
DATA = [[12, 18, 6, 25], [8, 14, 9, 4], [5, 7, 11, 16]]
CASES = [
    # name, chart options, series count, legend options, series extras
    ("legend_right", {"type": "column"}, 3, {"position": "right"}, {}),
    ("legend_stacked", {"type": "column", "subtype": "stacked"}, 3, {"position": "right"}, {}),
    ("legend_bottom_grid", {"type": "column"}, 3, {"position": "bottom", "font": {"size": 14}}, {}),
    ("legend_deleted_entry", {"type": "bar"}, 3, {"position": "left", "delete_series": [1]}, {}),
    ("pie_categories", {"type": "pie"}, 1, {"position": "right"},
     {"data_labels": {"value": True, "position": "best_fit"}}),
    ("pie_labels_outside", {"type": "pie"}, 1, {"position": "bottom"},
     {"data_labels": {"percentage": True, "position": "outside_end"}}),
    ("pie_labels_inside", {"type": "pie"}, 1, {"position": "top"},
     {"data_labels": {"category": True, "position": "inside_end"}}),
    ("doughnut", {"type": "doughnut"}, 2, {"position": "right"}, {}),
]


def write_case(path, kind, series_count, legend, extras):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Data")
    sheet.write_row("A1", [""] + NAMES)
    sheet.write_column("A2", ["Spring", "Summer", "Autumn", "Winter"])
    for k in range(3):
        sheet.write_column(1, 1 + k, DATA[k])
    chart = book.add_chart(kind)
    for k in range(series_count):
        column = "BCD"[k]
        series = {"name": f"=Data!${column}$1", "categories": "=Data!$A$2:$A$5",
                  "values": f"=Data!${column}$2:${column}$5"}
        series.update(extras)
        chart.add_series(series)
    chart.set_legend(legend)
    chart.set_title({"none": True})
    sheet.insert_chart("F2", chart, {"x_scale": 1.0, "y_scale": 1.0})
    book.close()


def write_bench(path):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Data")
    for i in range(1000):
        sheet.write(i, 0, f"Slice {i + 1}")
        sheet.write(i, 1, 1 + (i * 37) % 101)
    chart = book.add_chart({"type": "pie"})
    chart.add_series({"categories": "=Data!$A$1:$A$1000", "values": "=Data!$B$1:$B$1000"})
    chart.set_legend({"none": True})
    chart.set_title({"none": True})
    sheet.insert_chart("D2", chart, {"x_scale": 1.5, "y_scale": 1.5})
    book.close()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    if "--bench" in sys.argv[2:]:
        write_bench(os.path.join(out, "pie1000.xlsx"))
        one = xlsxwriter.Workbook(os.path.join(out, "one_cell.xlsx"))
        one.add_worksheet("Data").write(0, 0, 1)
        one.close()
        return
    for name, kind, count, legend, extras in CASES:
        write_case(os.path.join(out, name + ".xlsx"), kind, count, legend, extras)


if __name__ == "__main__":
    main()

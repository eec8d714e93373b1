#!/usr/bin/python3
"""Writes the benchmark's million cells with our writer and with libxlsxwriter
(default mode, and its constant-memory mode as a reference), each in its own
process under /usr/bin/time, then reads every output back with openpyxl.

Usage: run_xlsx_bench.py BUILD_DIR [WORK_DIR]
Prints, per writer: write seconds, peak resident memory (MiB), file size (KiB)
and the read-back check; the figures are comparable within one run only.
"""
import os, re, subprocess, sys, tempfile

build = sys.argv[1]
work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp()
runs = [
    ("ours", [os.path.join(build, "bench/xlsx/bench_xlsx_ours")]),
    ("libxlsxwriter", [os.path.join(build, "bench/xlsx/bench_xlsx_libxlsxwriter")]),
    ("libxlsxwriter constant-memory", [os.path.join(build, "bench/xlsx/bench_xlsx_libxlsxwriter")], "constant"),
]
CHECK = r"""
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb["Data"]
count = 0
for row in ws.iter_rows(values_only=True):
    count += sum(v is not None for v in row)
print(count, ws["B2"].value, ws["E7"].value)
"""
for name, cmd, *extra in runs:
    out = os.path.join(work, name.replace(" ", "-") + ".xlsx")
    proc = subprocess.run(["/usr/bin/time", "-v"] + cmd + [out] + extra, capture_output=True, text=True)
    if proc.returncode != 0:
        print("%-32s failed: %s" % (name, proc.stderr.strip()[-300:]))
        continue
    write = float(re.search(r"write ([\d.]+)", proc.stdout).group(1))
    fill = re.search(r"fill ([\d.]+)", proc.stdout)
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", proc.stderr).group(1)) / 1024
    check = subprocess.run(["/usr/bin/python3", "-c", CHECK, out], capture_output=True, text=True)
    print("%-32s write %6.2f s%s  peak %6.0f MiB  size %7.0f KiB  read back: %s" % (
        name, write, " (model fill %.2f s)" % float(fill.group(1)) if fill else "", rss,
        os.path.getsize(out) / 1024, check.stdout.strip() or check.stderr.strip()[-200:]))

#!/usr/bin/python3
"""Compile and recalculation speed of our engine against LibreOffice and Gnumeric.

Usage: compare.py [--bench PATH] [--runs N] [--work DIR] [--timeout S]

Seven workloads (a 100,000-formula chain, 100,000 SUMs over a sliding window
of 10 rows, 10,000 SUMIFs over a block of 5,000 rows, 10,000 COUNTIFS and
AVERAGEIFS over a table of 100,000 rows, 1,000 MEDIANs and RANKs over 10,000
cells, 10,000 SEARCHes and SUBSTITUTEs, 10,000 exact VLOOKUP and MATCH on
text and number keys plus 10,000 approximate VLOOKUPs into a sorted 10,000-row
table) are written as XLSX
files (openpyxl) and handed to LibreOffice (headless, recalculation on load
forced) and Gnumeric (ssconvert --recalc), which recalculate and save them
again; our side is the Google Benchmark bench_spreadsheet_compare, which
builds the same books in memory. Each side is run N times; the best wall time
is kept.

What the times include:
  ours         storing the constants, compiling every formula text, one full
               recalculation (formula texts ready in memory; no file reading).
  LibreOffice  one whole soffice process: start-up, XLSX load, recalculation,
  Gnumeric     XLSX save (same for ssconvert). The "start-up" row is the same
               process on a book of one formula; the "net" ratios subtract it.

Every result cell the spreadsheets write back is compared with the value
computed here; every formula is written with a stale cached value (-98765)
that no workload gives, so a spreadsheet that did not recalculate is caught.
Our side reports the sum of all its formula results and a few probe cells,
compared with the same values. Exit status: 0 when every side that ran
agrees, 1 on a wrong result or a missing tool, 2 on a failure of this script.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "differential"))
sys.dont_write_bytecode = True   # leave no cache in the harness's folder

import differential  # noqa: E402  (the harness that drives both spreadsheets)

HarnessError = differential.HarnessError

DEFAULT_BENCH = os.path.join(ROOT, "build", "bench", "bench", "spreadsheet_compare", "bench_spreadsheet_compare")
STALE = float(differential.STALE_NUMBER)
SHEET = "Sheet1"
MAIN_NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
TOOLS = (("libreoffice", "LibreOffice", differential.recalc_libreoffice),
         ("gnumeric", "Gnumeric", differential.recalc_gnumeric))


def column_letter(col):
    letters = ""
    while col:
        col, rest = divmod(col - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


# ----------------------------------------------------------------- workloads
# Keep these in step with compare_bench.cpp.

class Workload:
    """A sheet of constants and one column of formulas, with their true values."""

    def __init__(self, key, title, bench, formula_col, first_row, rows, expected, probes):
        self.key = key
        self.title = title
        self.bench = bench            # benchmark name in bench_spreadsheet_compare
        self.formula_col = formula_col
        self.first_row = first_row
        self.rows = rows              # list of row lists for openpyxl, from row 1
        self.expected = expected      # row -> true value of the formula cell
        self.probes = probes          # counter names reported by our benchmark

    def formula_count(self):
        return len(self.expected)

    def checksum(self):
        return float(sum(self.expected.values()))

    def probe_value(self, name):
        return float(self.expected[int(name[len(column_letter(self.formula_col)):])])


def chain_workload():
    n = 100000
    rows = [[1]] + [["=A%d+1" % (r - 1)] for r in range(2, n + 1)]
    expected = {r: r for r in range(2, n + 1)}
    return Workload("chain", "chain A<r>=A<r-1>+1", "BM_Chain100k", 1, 2, rows, expected,
                    ["A50000", "A100000"])


def sliding_sum_workload():
    n = 100000
    window = 10
    data = [r % 1000 for r in range(1, n + 1)] + [0] * window
    rows = [[data[r - 1], "=SUM(A%d:A%d)" % (r, r + window - 1)] for r in range(1, n + 1)]
    expected = {}
    total = sum(data[0:window])
    for r in range(1, n + 1):
        expected[r] = total
        total += data[r - 1 + window] - data[r - 1]
    return Workload("sum", "SUM(A<r>:A<r+9>)", "BM_SlidingSum100k", 2, 1, rows, expected,
                    ["B1", "B995", "B50000", "B99995"])


def sum_if_workload():
    data_rows = 5000
    formula_rows = 10000
    category = {r: r % 20 for r in range(1, data_rows + 1)}
    number = {r: (37 * r) % 1000 for r in range(1, data_rows + 1)}
    amount = {r: r % 100 + 1 for r in range(1, data_rows + 1)}
    # Totals by category and by threshold, so the true values need no 50-million-step loop.
    by_category = [0] * 20
    above = [0] * 1001          # above[t] = sum of amounts whose number is > t
    for r in range(1, data_rows + 1):
        by_category[category[r]] += amount[r]
        above[number[r]] += amount[r]
    running = 0
    for t in range(1000, -1, -1):
        running, above[t] = running + above[t], running
    rows = []
    expected = {}
    for i in range(1, formula_rows + 1):
        row = [None, None, None] if i > data_rows else ["cat%d" % category[i], number[i], amount[i]]
        threshold = (13 * i) % 1000
        row += [None, threshold, "CAT%d" % (i % 20)]
        if i % 2:
            row.append('=SUMIF($B$1:$B$5000,">"&E%d,$C$1:$C$5000)' % i)
            expected[i] = above[threshold]
        else:
            row.append("=SUMIF($A$1:$A$5000,F%d,$C$1:$C$5000)" % i)
            expected[i] = by_category[i % 20]
        rows.append(row)
    return Workload("sumif", 'SUMIF(">"&E<i>) / SUMIF(F<i>)', "BM_SumIf10k", 7, 1, rows, expected,
                    ["G1", "G2", "G9999", "G10000"])


def count_ifs_workload():
    data_rows = 100000
    formula_rows = 10000
    # Per category, the count and the sum of C of the rows whose B is above each threshold.
    count = [[0] * 1001 for _ in range(20)]
    total = [[0] * 1001 for _ in range(20)]
    for r in range(1, data_rows + 1):
        count[r % 20][(37 * r) % 1000] += 1
        total[r % 20][(37 * r) % 1000] += r % 100 + 1
    for c in range(20):
        running_count = running_total = 0
        for b in range(1000, -1, -1):
            running_count, count[c][b] = running_count + count[c][b], running_count
            running_total, total[c][b] = running_total + total[c][b], running_total
    rows = []
    expected = {}
    for r in range(1, data_rows + 1):
        row = ["cat%d" % (r % 20), (37 * r) % 1000, r % 100 + 1]
        if r <= formula_rows:
            i = r
            threshold = (13 * i) % 50 * 19
            row += [None, threshold, "CAT%d" % (i % 20)]
            n = count[i % 20][threshold]
            if i % 2:
                row.append('=COUNTIFS($A$1:$A$100000,F%d,$B$1:$B$100000,">"&E%d)' % (i, i))
                expected[i] = n
            else:
                row.append('=INT(AVERAGEIFS($C$1:$C$100000,$A$1:$A$100000,F%d,$B$1:$B$100000,">"&E%d))' % (i, i))
                expected[i] = total[i % 20][threshold] // n
        rows.append(row)
    return Workload("countifs", "COUNTIFS / AVERAGEIFS", "BM_CountIfs10k", 7, 1, rows, expected,
                    ["G1", "G2", "G9999", "G10000"])


def median_rank_workload():
    data = [(7919 * r) % 10007 for r in range(1, 11001)]
    ranked = sorted(data[:10000], reverse=True)
    first_place = {}
    for place, x in enumerate(ranked, 1):
        first_place.setdefault(x, place)
    rows = []
    expected = {}
    for r in range(1, 11001):
        row = [data[r - 1]]
        if r <= 1000:
            if r % 2:
                window = sorted(data[r - 1:r + 9999])
                expected[r] = (window[4999] + window[5000]) / 2
                row.append("=MEDIAN(A%d:A%d)" % (r, r + 9999))
            else:
                expected[r] = first_place[data[r - 1]]
                row.append("=RANK(A%d,$A$1:$A$10000)" % r)
        rows.append(row)
    return Workload("median", "MEDIAN / RANK", "BM_MedianRank1k", 2, 1, rows, expected,
                    ["B1", "B2", "B999", "B1000"])


def search_workload():
    rows = []
    expected = {}
    for i in range(1, 10001):
        text = "item-%d-abc-%dx" % (i, i % 7)
        if i % 2:
            rows.append([text, '=SEARCH("c-?x",A%d)' % i])
            expected[i] = text.index("c-") + 1
        else:
            rows.append([text, '=LEN(SUBSTITUTE(A%d,"-","--"))' % i])
            expected[i] = len(text) + text.count("-")
    return Workload("search", "SEARCH / LEN(SUBSTITUTE)", "BM_SearchSubstitute10k", 2, 1, rows, expected,
                    ["B1", "B2", "B9999", "B10000"])


def lookup_workload():
    data_rows = 10000
    position_of_key = {(7919 * r) % data_rows: r for r in range(1, data_rows + 1)}
    rows = []
    expected = {}
    for i in range(1, 2 * data_rows + 1):
        row = [2 * i, "key%d" % ((7919 * i) % data_rows), i % 97 + 1] if i <= data_rows else [None, None, None]
        if i > data_rows:
            m = (17 * (i - data_rows)) % data_rows + 1
            row += [None, 2 * m + 1, None, None, "=VLOOKUP(E%d,$A$1:$C$10000,3)" % i]
            expected[i] = m % 97 + 1
        elif i % 2:
            key = (31 * i) % data_rows
            row += [None, None, "key%d" % key, None, "=VLOOKUP(F%d,$B$1:$C$10000,2,FALSE)" % i]
            expected[i] = position_of_key[key] % 97 + 1
        else:
            m = (13 * i) % data_rows + 1
            row += [None, 2 * m, None, None, "=MATCH(E%d,$A$1:$A$10000,0)" % i]
            expected[i] = m
        rows.append(row)
    return Workload("lookup", "VLOOKUP/MATCH exact, VLOOKUP approx", "BM_Lookup20k", 8, 1, rows, expected,
                    ["H1", "H2", "H10001", "H20000"])


def start_up_workload():
    return Workload("start", "start-up (1 formula)", None, 2, 1, [[1, "=A1+1"]], {1: 2}, [])


# ---------------------------------------------------------------- XLSX files

def write_book(workload, path):
    openpyxl = differential.need_openpyxl()
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet(SHEET)
    for row in workload.rows:
        ws.append(row)
    wb.save(path)
    differential.add_stale_values(path)


def first_sheet_part(z):
    names = z.namelist()
    if "xl/worksheets/sheet1.xml" in names:
        return "xl/worksheets/sheet1.xml"
    sheets = sorted(n for n in names if n.startswith("xl/worksheets/sheet") and n.endswith(".xml"))
    if not sheets:
        raise HarnessError("no worksheet in the file")
    return sheets[0]


def read_formula_column(path, workload):
    """The cached values of the formula column, row -> number, text or error."""
    wanted = column_letter(workload.formula_col)
    values = {}
    try:
        with zipfile.ZipFile(path) as z, z.open(first_sheet_part(z)) as part:
            for _, element in ET.iterparse(part):
                if element.tag != MAIN_NS + "c":
                    if element.tag == MAIN_NS + "row":
                        element.clear()
                    continue
                ref = element.get("r", "")
                letters = ref.rstrip("0123456789")
                if letters != wanted:
                    continue
                v = element.find(MAIN_NS + "v")
                text = v.text if v is not None else None
                kind = element.get("t", "n")
                if text is None:
                    values[int(ref[len(letters):])] = None
                elif kind == "n":
                    values[int(ref[len(letters):])] = float(text)
                else:
                    values[int(ref[len(letters):])] = "%s:%s" % (kind, text)
    except (OSError, zipfile.BadZipFile, ET.ParseError, ValueError) as e:
        raise HarnessError("cannot read %s: %s" % (path, e))
    return values


def check_written(path, workload):
    """None when every formula cell holds its true value, else what is wrong."""
    values = read_formula_column(path, workload)
    wrong = []
    stale = 0
    for row, true in workload.expected.items():
        got = values.get(row)
        if got == STALE:
            stale += 1
        elif got != float(true):
            wrong.append("%s%d = %r instead of %r" % (column_letter(workload.formula_col), row, got, true))
    if stale == len(workload.expected):
        return "not recalculated (every cell kept its stale value)"
    problems = []
    if stale:
        problems.append("%d cells kept their stale value" % stale)
    if wrong:
        problems.append("%d wrong cells, e.g. %s" % (len(wrong), "; ".join(wrong[:3])))
    return ", ".join(problems) or None


# ------------------------------------------------------------------ our side

def run_ours(bench, runs, timeout):
    if not os.access(bench, os.X_OK):
        raise HarnessError("the benchmark %s is missing: build the target bench_spreadsheet_compare "
                           "(Release, -DHX_BUILD_BENCH=ON; ./setup.sh bench)" % bench)
    args = [bench, "--benchmark_format=json", "--benchmark_repetitions=%d" % runs,
            "--benchmark_report_aggregates_only=false"]
    try:
        proc = subprocess.run(args, capture_output=True, timeout=timeout * runs * 3, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise HarnessError("bench_spreadsheet_compare did not finish in time")
    if proc.returncode != 0:
        raise HarnessError("bench_spreadsheet_compare failed (%d): %s"
                           % (proc.returncode, proc.stderr.decode(errors="replace").strip()))
    try:
        report = json.loads(proc.stdout.decode("utf-8"))
    except ValueError as e:
        raise HarnessError("bench_spreadsheet_compare wrote no JSON: %s" % e)
    results = {}
    for entry in report.get("benchmarks", []):
        if entry.get("run_type") != "iteration":
            continue
        if "error_message" in entry:
            raise HarnessError("%s: %s" % (entry["name"], entry["error_message"]))
        name = entry["name"].split("/")[0]
        ms = to_ms(entry["real_time"], entry.get("time_unit", "ns"))
        best = results.get(name)
        if best is None or ms < best[0]:
            results[name] = (ms, entry)
    return results


def to_ms(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]


def check_ours(entry, workload):
    problems = []
    if entry.get("non_numbers", 0):
        problems.append("%d formula cells are not numbers" % int(entry["non_numbers"]))
    if entry.get("formulas") != workload.formula_count():
        problems.append("%r formulas instead of %d (the workloads differ)" % (entry.get("formulas"),
                                                                             workload.formula_count()))
    if entry.get("checksum") != workload.checksum():
        problems.append("sum of results %r instead of %r" % (entry.get("checksum"), workload.checksum()))
    for probe in workload.probes:
        if entry.get(probe) != workload.probe_value(probe):
            problems.append("%s = %r instead of %r" % (probe, entry.get(probe), workload.probe_value(probe)))
    return ", ".join(problems) or None


# ---------------------------------------------------------------- their side

def time_tool(recalc, source, work, runs, workload):
    """Best wall time in ms of `runs` whole runs, and what is wrong with the result."""
    best = None
    problem = None
    for _ in range(runs):
        start = time.perf_counter()
        out = recalc(source, work)
        elapsed = (time.perf_counter() - start) * 1000.0
        best = elapsed if best is None else min(best, elapsed)
        problem = problem or check_written(out, workload)
    return best, problem


# ------------------------------------------------------------------ printing

class AtLeast(float):
    """The time-out of a run that was stopped: its true time is longer."""


def fmt_ms(ms):
    if ms is None:
        return "-"
    return (">%.0f" if isinstance(ms, AtLeast) else "%.0f") % ms


def fmt_ratio(theirs, ours):
    if theirs is None or not ours:
        return "-"
    return (">%.1fx" if isinstance(theirs, AtLeast) else "%.1fx") % (theirs / ours)


def print_table(workloads, times, start_up):
    head = ("%-30s %9s %9s %9s %9s %8s %8s %8s %8s"
            % ("workload", "formulas", "ours ms", "LO ms", "GN ms", "LO/ours", "GN/ours", "LOnet/o", "GNnet/o"))
    print(head)
    print("-" * len(head))
    print("%-30s %9s %9s %9s %9s" % (start_up.title, "1", "-", fmt_ms(times["start"].get("libreoffice")),
                                     fmt_ms(times["start"].get("gnumeric"))))
    for w in workloads:
        t = times[w.key]
        ours = t.get("ours")
        nets = []
        for tool in ("libreoffice", "gnumeric"):
            base = times["start"].get(tool)
            net = None if t.get(tool) is None or base is None else max(t[tool] - base, 0.0)
            nets.append(AtLeast(net) if isinstance(t.get(tool), AtLeast) else net)
        print("%-30s %9d %9s %9s %9s %8s %8s %8s %8s"
              % (w.title, w.formula_count(), fmt_ms(ours), fmt_ms(t.get("libreoffice")), fmt_ms(t.get("gnumeric")),
                 fmt_ratio(t.get("libreoffice"), ours), fmt_ratio(t.get("gnumeric"), ours),
                 fmt_ratio(nets[0], ours), fmt_ratio(nets[1], ours)))
    print()
    print("Best wall time of each side. ours: constants stored, every formula compiled, one full recalculation")
    print("(formula texts ready in memory). LO = LibreOffice headless, GN = Gnumeric ssconvert --recalc: one whole")
    print("process each, start-up + XLSX load + recalculation + XLSX save. x/ours > 1 means ours is faster;")
    print("'net' ratios subtract the start-up row (one-formula book) from their time.")


# ---------------------------------------------------------------------- main

def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", default=DEFAULT_BENCH, help="path of bench_spreadsheet_compare")
    parser.add_argument("--runs", type=int, default=3, help="runs of each side; the best is kept (default 3)")
    parser.add_argument("--work", help="folder for the workbooks (default: a temporary folder, removed)")
    parser.add_argument("--timeout", type=int, default=600, help="seconds allowed to one spreadsheet run")
    args = parser.parse_args(argv)
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    differential.SOFFICE_TIMEOUT = args.timeout
    differential.SSCONVERT_TIMEOUT = args.timeout

    work = args.work or tempfile.mkdtemp(prefix="hx-spreadsheet-compare-")
    try:
        os.makedirs(work, exist_ok=True)
        return compare(args, work)
    except HarnessError as e:
        print("compare: %s" % e, file=sys.stderr)
        return 2
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


def compare(args, work):
    start_up = start_up_workload()
    workloads = [chain_workload(), sliding_sum_workload(), sum_if_workload(), count_ifs_workload(),
                 median_rank_workload(), search_workload(), lookup_workload()]
    times = {w.key: {} for w in [start_up] + workloads}
    problems = []
    timeouts = []

    print("our benchmark: %d runs of each workload..." % args.runs, flush=True)
    try:
        ours = run_ours(args.bench, args.runs, args.timeout)
    except HarnessError as e:
        problems.append("ours: %s" % e)
        ours = {}
    for w in workloads:
        if w.bench not in ours:
            if ours:
                problems.append("ours: %s gave no result" % w.bench)
            continue
        times[w.key]["ours"], entry = ours[w.bench]
        wrong = check_ours(entry, w)
        if wrong:
            problems.append("ours, %s: %s" % (w.title, wrong))

    paths = {}
    for w in [start_up] + workloads:
        paths[w.key] = os.path.join(work, "%s.xlsx" % w.key)
        write_book(w, paths[w.key])

    for tool, label, recalc in TOOLS:
        try:
            # The first run of a fresh profile does one-off work; it is not counted.
            recalc(paths["start"], work)
            for w in [start_up] + workloads:
                print("%s: %s, %d runs..." % (label, w.title, args.runs), flush=True)
                try:
                    times[w.key][tool], wrong = time_tool(recalc, paths[w.key], work, args.runs, w)
                except differential.ToolTimeout:
                    # A workload that outlasts the time-out gives a lower bound; the others still run.
                    times[w.key][tool] = AtLeast(args.timeout * 1000.0)
                    timeouts.append("%s, %s: stopped after %d s" % (label, w.title, args.timeout))
                    continue
                if wrong:
                    problems.append("%s, %s: %s" % (label, w.title, wrong))
        except HarnessError as e:
            problems.append("%s: %s" % (label, e))

    print()
    print_table(workloads, times, start_up)
    print()
    for t in timeouts:
        print("time-out (its time is a lower bound, \">\"): " + t)
    if problems:
        print("PROBLEMS (a wrong result or a side that could not run):")
        for p in problems:
            print("  " + p)
        return 1
    print("Results checked: every side gave the true value in every formula cell it reports "
          "(ours: sum of all results and probe cells; LibreOffice and Gnumeric: every cell).")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

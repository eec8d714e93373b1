#!/usr/bin/python3
"""Compile and recalculation speed of our engine against LibreOffice and Gnumeric.

Usage: compare.py [--bench PATH] [--runs N] [--work DIR] [--timeout S]
       compare.py --recalc-only [--workloads chain,sum,...] [--runs N] [--bench PATH] [--cpus LIST]

Recalculation alone, one command (after a Release bench build in build/bench,
-DHX_BUILD_TESTS=OFF -DHX_BUILD_BENCH=ON, target bench_spreadsheet_compare):

    /usr/bin/python3 bench/spreadsheet_compare/compare.py --recalc-only

It takes about 10 minutes on a quiet machine (3 runs; over 20 with the load
at 3 times the cores). Workloads: a million chained =A<r-1>+1, a million SUMs
over a 10-row window, and the MEDIAN/RANK, SEARCH and lookup books below;
SUMIF and COUNTIFS/AVERAGEIFS on request (--workloads chain,sum,sumif,...:
Gnumeric needs minutes a run for them). LibreOffice's recalculation is timed twice: calculateAll() inside
soffice (UNO over a pipe) after a load with recalculation off, and a load
with recalculation forced minus a load with it off; Gnumeric's as
workbook_recalc_all() timed inside ssconvert --recalc and as ssconvert
--recalc minus ssconvert, same file. Ours: the first full recalculation of
the book just built (what the others do after a load) and a warm one (caches
kept), both reported. The three sides take turns run by run, in a rotating
order. Min and median of the runs; the section "recalculation only" below
tells the details. Everything runs locally. Where the cores of a machine differ
in speed (a virtual machine's often do), --cpus pins every side to the same
ones; LibreOffice may calculate with several threads, so one CPU can slow it.

The rest of this text is about the default comparison (load + recalculation):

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
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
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


def chain_workload(formulas=99999, bench="BM_Chain100k"):
    last = formulas + 1
    rows = [[1]] + [["=A%d+1" % (r - 1)] for r in range(2, last + 1)]
    expected = {r: r for r in range(2, last + 1)}
    return Workload("chain", "chain A<r>=A<r-1>+1", bench, 1, 2, rows, expected,
                    ["A%d" % (last // 2), "A%d" % last])


def sliding_sum_workload(n=100000, bench="BM_SlidingSum100k"):
    window = 10
    data = [r % 1000 for r in range(1, n + 1)] + [0] * window
    rows = [[data[r - 1], "=SUM(A%d:A%d)" % (r, r + window - 1)] for r in range(1, n + 1)]
    expected = {}
    total = sum(data[0:window])
    for r in range(1, n + 1):
        expected[r] = total
        total += data[r - 1 + window] - data[r - 1]
    return Workload("sum", "SUM(A<r>:A<r+9>)", bench, 2, 1, rows, expected,
                    ["B1", "B995", "B%d" % (n // 2), "B%d" % (n - 5)])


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

def bench_runs(bench, runs, timeout, workloads):
    """(benchmark name, ms, report entry) of every repetition of the workloads' benchmarks."""
    if not os.access(bench, os.X_OK):
        raise HarnessError("the benchmark %s is missing: build the target bench_spreadsheet_compare "
                           "(Release, -DHX_BUILD_BENCH=ON; ./setup.sh bench)" % bench)
    args = [bench, "--benchmark_format=json", "--benchmark_repetitions=%d" % runs,
            "--benchmark_report_aggregates_only=false",
            "--benchmark_filter=^(%s)/" % "|".join(w.bench for w in workloads)]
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
    out = []
    for entry in report.get("benchmarks", []):
        if entry.get("run_type") != "iteration":
            continue
        if "error_message" in entry:
            raise HarnessError("%s: %s" % (entry["name"], entry["error_message"]))
        out.append((entry["name"].split("/")[0], to_ms(entry["real_time"], entry.get("time_unit", "ns")), entry))
    return out


def run_ours(bench, runs, timeout, workloads):
    results = {}
    for name, ms, entry in bench_runs(bench, runs, timeout, workloads):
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


# ------------------------------------------------------- recalculation only
#
# --recalc-only: each side's recalculation alone, on books big enough that
# the other spreadsheets' recalculation stands out of their load noise.
#
# The books are written here directly as XLSX (both spreadsheets read it; the
# parts are the fewest either needs), every formula with the stale cached
# value, so that a load with recalculation off provably computes nothing and
# a recalculated cell provably was.
#
# LibreOffice: headless soffice with a throw-away profile, driven through UNO
# over a named pipe, a fresh process for each load (as ours and ssconvert are
# fresh processes), a one-formula book loaded first to take the profile's
# one-off work out. Each run loads the book twice, alternately first:
# with recalculation on load off (then calculateAll(), timed, is the
# in-process figure) and with recalculation on load forced; forced minus off
# is the figure measured from outside.
# Gnumeric: ssconvert with and without --recalc on the same book, runs
# alternated, the output a CSV of values (cheap to write, checked in full).
# forced minus off is the figure from outside; a small preloaded library
# times workbook_recalc_all() inside the process (the in-process figure,
# when a C compiler is at hand).
# Ours: bench_spreadsheet_compare's BM_RecalcOnly_ benchmarks: per repetition
# the book built, its first full recalculation timed (first_ms), then every
# result made stale and one warm full recalculation timed.

RECALC_WORKLOADS = {
    "chain": lambda: chain_workload(1000000, "BM_RecalcOnly_Chain1M"),
    "sum": lambda: sliding_sum_workload(1000000, "BM_RecalcOnly_SlidingSum1M"),
    "sumif": lambda: renamed(sum_if_workload(), "BM_RecalcOnly_SumIf10k"),
    "countifs": lambda: renamed(count_ifs_workload(), "BM_RecalcOnly_CountIfs10k"),
    "median": lambda: renamed(median_rank_workload(), "BM_RecalcOnly_MedianRank1k"),
    "search": lambda: renamed(search_workload(), "BM_RecalcOnly_SearchSubstitute10k"),
    "lookup": lambda: renamed(lookup_workload(), "BM_RecalcOnly_Lookup20k"),
}
# Gnumeric's recalculation of the SUMIF book takes about a minute a run, of the COUNTIFS book many:
# asked for by name only, so that the default comparison stays within a quarter of an hour.
DEFAULT_RECALC_WORKLOADS = "chain,sum,median,search,lookup"


# Ranges to the sheet's last row over two filled cells (keep them in step with
# compare_bench.cpp): --workloads tailsum,tailcount,tailmax,tailsumproduct,
# tailmatch,tailcountif,wholesum,tailchain. "wholesum" is the same sum over
# the whole column G, the time a range to the last row should come near.
def tail_range_workload(key, title, bench, formula):
    rows = []
    expected = {}
    data = {2: [5, 2], 3: [7, 3]}            # row -> G, H
    for i in range(1, 4001):
        text, value = formula(i)
        rows.append([text, None, None, None, None, None] + data.get(i, []))
        expected[i] = value
    return Workload(key, title, bench, 1, 1, rows, expected, ["A1", "A2", "A4000"])


def tail_chain_workload():
    rows = [["=MAX(A%d:A$1048575)+1" % (r + 1)] for r in range(1, 101)]
    expected = {r: 101 - r for r in range(1, 101)}
    return Workload("tailchain", "A<r> = MAX(A<r+1>:A$1048575)+1, 100", "BM_RecalcOnly_TailChain100", 1, 1,
                    rows, expected, ["A1", "A50", "A100"])


TAIL = "G$2:G$1048575"
RECALC_WORKLOADS.update({
    "tailsum": lambda: tail_range_workload("tailsum", "SUM(%s) x 4000" % TAIL, "BM_RecalcOnly_TailSum4k",
                                           lambda i: ("=SUM(%s)" % TAIL, 12)),
    "tailcount": lambda: tail_range_workload("tailcount", "COUNT(%s) x 4000" % TAIL, "BM_RecalcOnly_TailCount4k",
                                             lambda i: ("=COUNT(%s)" % TAIL, 2)),
    "tailmax": lambda: tail_range_workload("tailmax", "MAX(%s) x 4000" % TAIL, "BM_RecalcOnly_TailMax4k",
                                           lambda i: ("=MAX(%s)" % TAIL, 7)),
    "tailsumproduct": lambda: tail_range_workload(
        "tailsumproduct", "SUMPRODUCT(%s,H..) x 4000" % TAIL, "BM_RecalcOnly_TailSumProduct4k",
        lambda i: ("=SUMPRODUCT(%s,H$2:H$1048575)" % TAIL, 31)),
    "tailmatch": lambda: tail_range_workload("tailmatch", "MATCH(7,%s,0) x 4000" % TAIL,
                                             "BM_RecalcOnly_TailMatch4k", lambda i: ("=MATCH(7,%s,0)" % TAIL, 2)),
    "tailcountif": lambda: tail_range_workload(
        "tailcountif", "COUNTIF / SUMIF(%s) x 4000" % TAIL, "BM_RecalcOnly_TailCountIf4k",
        lambda i: ('=COUNTIF(%s,">5")' % TAIL, 1) if i % 2 else ('=SUMIF(%s,">4",H$2:H$1048575)' % TAIL, 5)),
    "wholesum": lambda: tail_range_workload("wholesum", "SUM(G:G) x 4000", "BM_RecalcOnly_WholeSum4k",
                                            lambda i: ("=SUM(G:G)", 12)),
    "tailchain": tail_chain_workload,
})


def renamed(workload, bench):
    workload.bench = bench
    return workload


def formula_rows(workload):
    """First and last row of the formula column (the formulas fill it without a gap)."""
    return workload.first_row, workload.first_row + workload.formula_count() - 1


XLSX_PARTS = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '</Types>',
    "_rels/.rels":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="%s" sheetId="1" r:id="rId1"/></sheets></workbook>' % SHEET,
    "xl/_rels/workbook.xml.rels":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'sharedStrings" Target="sharedStrings.xml"/></Relationships>',
}


def write_stale_xlsx(workload, path):
    """The workload as an XLSX file, every formula cached with the stale value."""
    strings = {}
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<worksheet xmlns="%s"><sheetData>' % MAIN_NS[1:-1]]
    for r, row in enumerate(workload.rows, 1):
        cells = []
        for c, value in enumerate(row, 1):
            if value is None:
                continue
            ref = "%s%d" % (column_letter(c), r)
            if isinstance(value, str) and value.startswith("="):
                cells.append('<c r="%s"><f>%s</f><v>%s</v></c>'
                             % (ref, xml_escape(value[1:]), differential.STALE_NUMBER))
            elif isinstance(value, str):
                index = strings.setdefault(value, len(strings))
                cells.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, index))
            else:
                cells.append('<c r="%s"><v>%r</v></c>' % (ref, value))
        if cells:
            out.append('<row r="%d">%s</row>' % (r, "".join(cells)))
    out.append("</sheetData></worksheet>")
    shared = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<sst xmlns="%s" count="%d" uniqueCount="%d">' % (MAIN_NS[1:-1], len(strings), len(strings))]
    shared += ["<si><t>%s</t></si>" % xml_escape(text) for text in strings]
    shared.append("</sst>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        for name, text in XLSX_PARTS.items():
            z.writestr(name, text)
        z.writestr("xl/sharedStrings.xml", "".join(shared))
        z.writestr("xl/worksheets/sheet1.xml", "".join(out))


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def check_values(values, workload, recalculated):
    """None when `values` (row -> value of the formula column) are all true
    (recalculated) or all stale (not), else what is wrong."""
    wrong = []
    for row, true in workload.expected.items():
        want = float(true) if recalculated else STALE
        got = values.get(row)
        if got != want:
            wrong.append("%s%d = %r instead of %r" % (column_letter(workload.formula_col), row, got, want))
    if not wrong:
        return None
    return "%d cells %s, e.g. %s" % (len(wrong), "wrong" if recalculated else "recalculated with recalculation off",
                                     "; ".join(wrong[:3]))


def median(xs):
    xs = sorted(xs)
    mid = len(xs) // 2
    return xs[mid] if len(xs) % 2 else (xs[mid - 1] + xs[mid]) / 2.0


def spread(xs):
    return max(xs) - min(xs)


class Series:
    """Seconds of repeated runs of one measure."""

    def __init__(self):
        self.times = []
        self.first_ms = []   # ours: the first full recalculation of each repetition

    def add(self, seconds):
        self.times.append(seconds)

    def median(self):
        return median(self.times) if self.times else None

    def spread(self):
        return spread(self.times) if self.times else None


class LibreOfficeSession:
    """One headless soffice driven through UNO over a named pipe."""

    started = 0   # sessions started by this process: each has a pipe of its own

    def __init__(self, work, timeout, profile=None):
        self.work = work
        self.timeout = timeout
        self.profile = profile   # a profile to reuse (its first start's one-off work done), else a new one
        self.proc = None
        self.desktop = None
        self.config = None
        self.watchdog = None

    def start(self):
        try:
            import uno  # noqa: F401  (python3-uno; run by /usr/bin/python3)
        except ImportError:
            raise HarnessError("python3-uno is missing (run by /usr/bin/python3): apt-get install python3-uno")
        soffice = shutil.which("soffice") or shutil.which("libreoffice")
        if not soffice:
            raise HarnessError("LibreOffice (soffice) is missing: apt-get install libreoffice-calc-nogui")
        profile = self.profile
        if profile is None:
            profile = self.profile = tempfile.mkdtemp(prefix="lo-profile-", dir=self.work)
            user = os.path.join(profile, "user")
            os.makedirs(user)
            with open(os.path.join(user, "registrymodifications.xcu"), "w", encoding="utf-8") as f:
                f.write(differential.RECALC_PROFILE)
        LibreOfficeSession.started += 1
        pipe = "hx-recalc-compare-%d-%d" % (os.getpid(), LibreOfficeSession.started)
        env = differential.tool_env()
        env["HOME"] = profile
        self.proc = subprocess.Popen([soffice, "-env:UserInstallation=file://" + profile, "--headless", "--invisible",
                                      "--norestore", "--nolockcheck", "--nodefault",
                                      "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     env=env)
        import uno
        from com.sun.star.connection import NoConnectException
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        # A start per load now: on a loaded machine one may take more than a minute.
        deadline = time.monotonic() + max(60, min(self.timeout, 300))
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    raise HarnessError("LibreOffice did not accept a connection")
                time.sleep(0.1)
        smgr = ctx.ServiceManager
        self.desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        provider = smgr.createInstanceWithContext("com.sun.star.configuration.ConfigurationProvider", ctx)
        self.config = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationUpdateAccess",
            (self.property("nodepath", "/org.openoffice.Office.Calc/Formula/Load"),))

    @staticmethod
    def property(name, value):
        from com.sun.star.beans import PropertyValue
        p = PropertyValue()
        p.Name = name
        p.Value = value
        return p

    def guarded(self, what, call):
        """call(), or ToolTimeout when it outlasts the time-out (soffice is then killed)."""
        timer = threading.Timer(self.timeout, self.kill)
        timer.start()
        try:
            return call()
        except Exception as e:  # the bridge raises UNO exceptions of many kinds
            if not timer.is_alive():
                raise differential.ToolTimeout("LibreOffice: %s did not finish within %d s" % (what, self.timeout))
            raise HarnessError("LibreOffice: %s failed: %s" % (what, e))
        finally:
            timer.cancel()

    def load(self, path, forced):
        """The loaded document and the seconds its load took."""
        # 0: always recalculate on load, 1: never (the cached values stay).
        self.config.setPropertyValue("OOXMLRecalcMode", 0 if forced else 1)
        self.config.commitChanges()
        import uno
        url = uno.systemPathToFileUrl(path)
        start = time.perf_counter()
        doc = self.guarded("loading %s" % os.path.basename(path), lambda: self.desktop.loadComponentFromURL(
            url, "_blank", 0, (self.property("Hidden", True),)))
        seconds = time.perf_counter() - start
        if doc is None:
            raise HarnessError("LibreOffice could not load %s" % path)
        return doc, seconds

    def calculate_all(self, doc):
        start = time.perf_counter()
        self.guarded("calculateAll", doc.calculateAll)
        return time.perf_counter() - start

    def values(self, doc, workload):
        """Every value of the formula column (row -> value), read through the bridge: slow on big books."""
        first, last = formula_rows(workload)
        data = self.formula_range(doc, workload).getDataArray()
        return {first + i: (row[0] if isinstance(row[0], float) else "text:%s" % row[0])
                for i, row in enumerate(data)}

    def summary(self, doc, workload):
        """Count and sum of the numbers of the formula column, computed inside soffice (a cell the
        load left dirty is computed here), and the values of the probe cells."""
        import uno
        cells = self.formula_range(doc, workload)
        count = cells.computeFunction(uno.Enum("com.sun.star.sheet.GeneralFunction", "COUNTNUMS"))
        total = cells.computeFunction(uno.Enum("com.sun.star.sheet.GeneralFunction", "SUM"))
        sheet = doc.Sheets.getByIndex(0)
        probes = {name: sheet.getCellRangeByName(name).getCellByPosition(0, 0).getValue()
                  for name in workload.probes}
        return count, total, probes

    @staticmethod
    def formula_range(doc, workload):
        first, last = formula_rows(workload)
        col = workload.formula_col - 1
        return doc.Sheets.getByIndex(0).getCellRangeByPosition(col, first - 1, col, last - 1)

    @staticmethod
    def close(doc):
        try:
            doc.close(True)
        except Exception:
            doc.dispose()

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()

    def stop(self):
        if self.desktop is not None and self.proc.poll() is None:
            try:
                self.desktop.terminate()
            except Exception:
                pass   # the bridge goes away with the process
        if self.proc:
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.kill()
                self.proc.wait()


def check_summary(summary, workload, recalculated):
    """check_values for a count, a sum and probe cells."""
    count, total, probes = summary
    n = workload.formula_count()
    want_total = workload.checksum() if recalculated else STALE * n
    wrong = []
    if count != n:
        wrong.append("%r numbers instead of %d" % (count, n))
    if total != want_total:
        wrong.append("sum %r instead of %r" % (total, want_total))
    for name, got in probes.items():
        want = workload.probe_value(name) if recalculated else STALE
        if got != want:
            wrong.append("%s = %r instead of %r" % (name, got, want))
    if not wrong:
        return None
    return "%s: %s" % ("wrong results" if recalculated else "recalculated with recalculation off", ", ".join(wrong))


def time_libreoffice(session, path, workload, runs, result, first_run=0, only=None):
    """Fills result["lo_off"], ["lo_forced"], ["lo_calc"] (Series); runs are numbered from first_run.
    With `only` (True or False) one load only, forced or not."""
    for run in range(first_run, first_run + runs):
        # Alternate which load goes first, so that neither gets the warmer caches every time.
        for forced in ((False, True) if run % 2 == 0 else (True, False)):
            if only is not None and forced != only:
                continue
            doc, seconds = session.load(path, forced)
            try:
                # The count and sum of the results are part of both measures: a cell left dirty by
                # the load is computed then, and that is recalculation too.
                start = time.perf_counter()
                summary = session.summary(doc, workload)
                result["lo_forced" if forced else "lo_off"].add(seconds + time.perf_counter() - start)
                wrong = check_summary(summary, workload, recalculated=forced)
                if not wrong and run == 0:
                    wrong = check_values(session.values(doc, workload), workload, recalculated=forced)
                if wrong:
                    raise HarnessError("load with recalculation %s: %s" % ("forced" if forced else "off", wrong))
                if not forced:
                    result["lo_calc"].add(session.calculate_all(doc))
                    wrong = check_summary(session.summary(doc, workload), workload, recalculated=True)
                    if not wrong and run == 0:
                        wrong = check_values(session.values(doc, workload), workload, recalculated=True)
                    if wrong:
                        raise HarnessError("calculateAll: %s" % wrong)
            finally:
                session.close(doc)


def time_libreoffice_fresh(work, timeout, profile, warm_up, path, workload, result, run):
    """time_libreoffice's run, each load in a soffice of its own: its first recalculation of the book is
    timed, as ours and ssconvert's are (fresh processes), not one after earlier rounds in the same process.
    The one-formula book, loaded and recalculated first, takes the one-off work of the profile and of the
    interpreter's start out."""
    for forced in ((False, True) if run % 2 == 0 else (True, False)):
        session = LibreOfficeSession(work, timeout, profile)
        try:
            session.start()
            # Its recalculation too: the interpreter's own start is not the book's recalculation.
            doc = session.load(warm_up, False)[0]
            session.calculate_all(doc)
            session.close(doc)
            time_libreoffice(session, path, workload, 1, result, first_run=run, only=forced)
        finally:
            session.stop()


RECALC_TIMER = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>
/* Times the whole recalculation ssconvert --recalc asks for. */
void workbook_recalc_all(void *wb)
{
    static void (*real)(void *);
    struct timespec a, b;
    if (!real)
        real = (void (*)(void *))dlsym(RTLD_NEXT, "workbook_recalc_all");
    clock_gettime(CLOCK_MONOTONIC, &a);
    real(wb);
    clock_gettime(CLOCK_MONOTONIC, &b);
    fprintf(stderr, "\nHX-RECALC-SECONDS %.6f\n", (double)(b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) * 1e-9);
}
"""


def build_recalc_timer(work):
    """The preloadable timer of Gnumeric's recalculation, or None without a C compiler."""
    cc = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if not cc:
        return None
    source = os.path.join(work, "recalc_timer.c")
    library = os.path.join(work, "recalc_timer.so")
    with open(source, "w", encoding="utf-8") as f:
        f.write(RECALC_TIMER)
    proc = subprocess.run([cc, "-O2", "-shared", "-fPIC", "-o", library, source, "-ldl"], capture_output=True)
    return library if proc.returncode == 0 else None


def run_ssconvert(path, work, forced, timer, timeout):
    """Seconds of the whole run, seconds of the recalculation inside (or None), output file."""
    ssconvert = shutil.which("ssconvert")
    if not ssconvert:
        raise HarnessError("Gnumeric (ssconvert) is missing: apt-get install gnumeric")
    out = os.path.join(work, "gnumeric-%s.csv" % ("forced" if forced else "off"))
    if os.path.exists(out):
        os.remove(out)
    env = differential.tool_env()
    env["HOME"] = work
    if timer:
        env["LD_PRELOAD"] = timer   # in both modes, so that both pay the same
    args = [ssconvert] + (["--recalc"] if forced else []) + ["-T", "Gnumeric_stf:stf_csv", path, out]
    start = time.perf_counter()
    proc = differential.run_tool(args, timeout, "Gnumeric", env)
    seconds = time.perf_counter() - start
    inside = None
    for line in proc.stderr.decode(errors="replace").splitlines():
        if line.startswith("HX-RECALC-SECONDS "):
            inside = float(line.split()[1])
    if not os.path.exists(out):
        raise HarnessError("Gnumeric wrote no file for %s" % path)
    return seconds, inside, out


def read_csv_column(path, workload):
    values = {}
    col = workload.formula_col - 1
    with open(path, newline="", encoding="utf-8") as f:
        for row, fields in enumerate(csv.reader(f), 1):
            if col < len(fields) and fields[col] != "":
                try:
                    values[row] = float(fields[col])
                except ValueError:
                    values[row] = "text:%s" % fields[col]
    return values


def time_gnumeric(path, work, workload, runs, timeout, timer, result, first_run=0):
    """Fills result["gn_off"], ["gn_forced"] and, with the timer, ["gn_calc"] (Series)."""
    for run in range(first_run, first_run + runs):
        for forced in ((False, True) if run % 2 == 0 else (True, False)):
            seconds, inside, out = run_ssconvert(path, work, forced, timer, timeout)
            result["gn_forced" if forced else "gn_off"].add(seconds)
            if forced and inside is not None:
                result["gn_calc"].add(inside)
            wrong = check_values(read_csv_column(out, workload), workload, recalculated=forced)
            if wrong:
                raise HarnessError("ssconvert%s: %s" % (" --recalc" if forced else "", wrong))


def run_ours_recalc(bench, runs, timeout, workloads):
    """Per workload: Series of seconds and the last repetition's report."""
    results = {}
    for name, ms, entry in bench_runs(bench, runs, timeout, workloads):
        series = results[name][0] if name in results else Series()
        series.add(ms / 1000.0)
        if "first_ms" in entry:
            series.first_ms.append(entry["first_ms"])
        results[name] = (series, entry)
    return results


def time_ours_recalc(args, workload, result, problems, runs=None):
    """Adds the workload's repetitions to result["ours"] (warm) and result["ours_first"] (the first full
    recalculation after the build, one a repetition); a failure or a wrong result goes to problems."""
    try:
        ours = run_ours_recalc(args.bench, runs or args.runs, args.timeout, [workload])
    except HarnessError as e:
        problems.append("ours, %s: %s" % (workload.title, e))
        return
    if workload.bench not in ours:
        problems.append("ours: %s gave no result" % workload.bench)
        return
    series, entry = ours[workload.bench]
    result["ours"].times += series.times
    result["ours_first"].times += [ms / 1000.0 for ms in series.first_ms]
    wrong = check_ours(entry, workload)
    if wrong:
        problems.append("ours, %s: %s" % (workload.title, wrong))


def fmt_s(series):
    """min/median of the runs."""
    if series is None or series.median() is None:
        return "-"
    return "%.3f/%.3f" % (min(series.times), series.median())


def difference(forced, off):
    """forced minus off (medians) and its noise (the larger spread), or None."""
    if not forced.times or not off.times:
        return None
    return forced.median() - off.median(), max(forced.spread(), off.spread())


def fmt_difference(d):
    if d is None:
        return "-"
    value, noise = d
    return "%.2f±%.2f%s" % (value, noise / 2.0, "" if abs(value) > noise else "?")


def fmt_times(theirs, ours):
    if theirs is None or not ours:
        return "-"
    return "%.1fx" % (theirs / ours)


def fmt_difference_times(d, ours):
    """The ratio of a forced-minus-off difference, "noise" when the difference is inside its noise."""
    if d is None or not ours:
        return "-"
    return fmt_times(d[0], ours) if abs(d[0]) > d[1] else "noise"


GOAL = 5.0   # times faster than both, on their in-process figures


FIRST_GOAL = 1.5   # our first full recalculation at most this many times the warm one


def goal_met(r, ours_key="ours"):
    ours = r[ours_key].median()
    theirs = [r[k].median() for k in ("lo_calc", "gn_calc")]
    if not ours or None in theirs:
        return "-"
    return "yes" if min(theirs) >= GOAL * ours else "no"


def first_goal_met(r):
    first, warm = r["ours_first"].median(), r["ours"].median()
    if not first or not warm:
        return "-"
    return "%.2f %s" % (first / warm, "yes" if first <= FIRST_GOAL * warm else "no")


def print_recalc_table(workloads, results):
    head = ("%-22s %8s %14s %14s %12s %14s %12s %7s %7s %7s %7s %4s"
            % ("workload", "formulas", "ours s", "LO calcAll s", "LO f-off s", "GN recalc s", "GN f-off s",
               "LO/o", "LOfo/o", "GN/o", "GNfo/o", "%gx" % GOAL))
    print(head)
    print("-" * len(head))
    for w in workloads:
        r = results[w.key]
        ours = r["ours"].median()
        lo_diff = difference(r["lo_forced"], r["lo_off"])
        gn_diff = difference(r["gn_forced"], r["gn_off"])
        print("%-22s %8d %14s %14s %12s %14s %12s %7s %7s %7s %7s %4s"
              % (w.title[:22], w.formula_count(), fmt_s(r["ours"]), fmt_s(r["lo_calc"]), fmt_difference(lo_diff),
                 fmt_s(r["gn_calc"]), fmt_difference(gn_diff),
                 fmt_times(r["lo_calc"].median(), ours), fmt_difference_times(lo_diff, ours),
                 fmt_times(r["gn_calc"].median(), ours), fmt_difference_times(gn_diff, ours), goal_met(r)))
    print()
    print("Ours, first full recalculation after the build (what the others do after loading), same runs:")
    head = ("%-22s %14s %14s %7s %7s %4s %12s" % ("workload", "first s", "warm s", "LO/f", "GN/f", "%gx" % GOAL,
                                                  "first/warm"))
    print(head)
    print("-" * len(head))
    for w in workloads:
        r = results[w.key]
        first = r["ours_first"].median()
        print("%-22s %14s %14s %7s %7s %4s %12s"
              % (w.title[:22], fmt_s(r["ours_first"]), fmt_s(r["ours"]), fmt_times(r["lo_calc"].median(), first),
                 fmt_times(r["gn_calc"].median(), first), goal_met(r, "ours_first"), first_goal_met(r)))
    print("first/warm: the goal is at most %g." % FIRST_GOAL)
    print()
    print("Seconds, min/median of the runs (ratios: of the medians). ours: one full recalculation of the")
    print("built book, recalculated once before (stale results before each). LO calcAll: calculateAll() timed inside a")
    print("fresh soffice (one per run, as ours and ssconvert are fresh processes) after a load")
    print("with recalculation off; GN recalc: workbook_recalc_all() timed inside ssconvert --recalc. f-off:")
    print("whole load with recalculation forced minus load with it off, same file, runs alternated; its noise is")
    print("the larger spread of the two, and '?' marks a difference inside that noise. x/o > 1: ours is faster;")
    print("%gx: ours at least %g times faster than both in-process figures. LO's load times include the count"
          % (GOAL, GOAL))
    print("and sum of the formula column, computed inside soffice (a cell the load left dirty is computed then).")
    print()
    print("Loads, seconds (recalculation off / forced):")
    for w in workloads:
        r = results[w.key]
        print("  %-10s LO %s / %s   GN %s / %s" % (w.key, fmt_s(r["lo_off"]), fmt_s(r["lo_forced"]),
                                                  fmt_s(r["gn_off"]), fmt_s(r["gn_forced"])))


def compare_recalc_only(args, work):
    keys = [k.strip() for k in args.workloads.split(",") if k.strip()]
    unknown = [k for k in keys if k not in RECALC_WORKLOADS]
    if unknown or not keys:
        raise HarnessError("unknown workload %s (known: %s)" % (", ".join(unknown), ", ".join(RECALC_WORKLOADS)))
    workloads = [RECALC_WORKLOADS[k]() for k in keys]
    results = {w.key: {name: Series() for name in ("ours", "ours_first", "lo_off", "lo_forced", "lo_calc", "gn_off",
                                                   "gn_forced", "gn_calc")} for w in workloads}
    problems = []
    started = time.monotonic()
    print("load: %s" % " ".join("%.2f" % x for x in os.getloadavg()), flush=True)

    if args.cpus:
        print("every side runs on CPU %s" % ",".join(str(c) for c in sorted(os.sched_getaffinity(0))), flush=True)

    timer = build_recalc_timer(work)
    if not timer:
        problems.append("Gnumeric: no C compiler for the in-process timer; only forced-minus-off is given")
    session = None
    lo_profile = None
    # The first load of a fresh profile and the first ssconvert do one-off work: a one-formula book, not counted.
    warm_up = os.path.join(work, "recalc-warm-up.xlsx")
    write_stale_xlsx(start_up_workload(), warm_up)
    try:
        try:
            # Whether LibreOffice runs at all; each measure then starts a soffice of its own on the
            # profile this first start made.
            session = LibreOfficeSession(work, args.timeout)
            session.start()
            lo_profile = session.profile
            session.close(session.load(warm_up, False)[0])
        except (HarnessError, differential.ToolTimeout) as e:
            problems.append("LibreOffice: %s" % e)
        finally:
            if session is not None:
                session.stop()
                session = None
        try:
            run_ssconvert(warm_up, work, True, timer, args.timeout)
        except (HarnessError, differential.ToolTimeout) as e:
            problems.append("Gnumeric: %s" % e)
        for w in workloads:
            path = os.path.join(work, "recalc-%s.xlsx" % w.key)
            write_stale_xlsx(w, path)
            w.rows = None   # the checks need the true values only; a million rows weigh hundreds of MB
            # The three sides take turns run by run, each run in another order, so that all three see
            # the machine in the same minutes (its speed drifts) and none is always first.
            print("%s: %d formulas, %d runs of each side, alternated..." % (w.title, w.formula_count(), args.runs),
                  flush=True)
            failed = set()
            for run in range(args.runs):
                sides = ["ours", "lo", "gn"]
                for side in sides[run % 3:] + sides[:run % 3]:
                    if side in failed:
                        continue
                    if side == "ours":
                        count = len(problems)
                        time_ours_recalc(args, w, results[w.key], problems, runs=1)
                        if len(problems) > count:
                            failed.add(side)
                        continue
                    try:
                        if side == "lo":
                            time_libreoffice_fresh(work, args.timeout, lo_profile, warm_up, path, w, results[w.key],
                                                   run)
                        else:
                            time_gnumeric(path, work, w, 1, args.timeout, timer, results[w.key], first_run=run)
                    except (HarnessError, differential.ToolTimeout) as e:
                        failed.add(side)
                        problems.append("%s, %s: %s" % ("LibreOffice" if side == "lo" else "Gnumeric", w.title, e))
            os.remove(path)
    finally:
        if session is not None:
            session.stop()

    print()
    print_recalc_table(workloads, results)
    print("load: %s; whole comparison %.0f s" % (" ".join("%.2f" % x for x in os.getloadavg()),
                                                   time.monotonic() - started))
    if problems:
        print("PROBLEMS (a wrong result or a side that could not run):")
        for p in problems:
            print("  " + p)
        return 1
    print("Results checked: every load with recalculation off kept the stale values, every recalculation gave the")
    print("true values: every formula cell in the first run, count, sum and probe cells in the others (ours: sum")
    print("and probe cells; Gnumeric: every cell of every run).")
    return 0


# ---------------------------------------------------------------------- main

def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", default=DEFAULT_BENCH, help="path of bench_spreadsheet_compare")
    parser.add_argument("--runs", type=int, default=3, help="runs of each side; the best is kept (default 3)")
    parser.add_argument("--work", help="folder for the workbooks (default: a temporary folder, removed)")
    parser.add_argument("--timeout", type=int, default=600, help="seconds allowed to one spreadsheet run")
    parser.add_argument("--recalc-only", action="store_true",
                        help="compare the recalculation alone, on books of a million formulas (see the top)")
    parser.add_argument("--workloads", default=DEFAULT_RECALC_WORKLOADS,
                        help="with --recalc-only: the workloads, among %s (default %s)"
                        % (",".join(RECALC_WORKLOADS), DEFAULT_RECALC_WORKLOADS))
    parser.add_argument("--cpus", help="run every side (ours, soffice, ssconvert) on these CPUs only, e.g. 3 or "
                        "0,3,5: where a machine's cores differ in speed, all sides then meet the same ones")
    args = parser.parse_args(argv)
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    if args.cpus:
        try:
            cpus = {int(c) for c in args.cpus.split(",") if c.strip()}
            # Inherited by every process the script starts.
            os.sched_setaffinity(0, cpus)
        except (ValueError, OSError) as e:
            parser.error("--cpus %s: %s" % (args.cpus, e))
    differential.SOFFICE_TIMEOUT = args.timeout
    differential.SSCONVERT_TIMEOUT = args.timeout

    work = args.work or tempfile.mkdtemp(prefix="hx-spreadsheet-compare-")
    try:
        os.makedirs(work, exist_ok=True)
        return compare_recalc_only(args, work) if args.recalc_only else compare(args, work)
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
        ours = run_ours(args.bench, args.runs, args.timeout, workloads)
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

#!/usr/bin/python3
"""Writes the benchmark's million cells, 100 charts, 100 pictures and 1,000
comments with our writer and with libxlsxwriter
(default mode, and its constant-memory mode as a reference), each in its own
process under /usr/bin/time, then reads every output back with openpyxl.

Usage: run_xlsx_bench.py BUILD_DIR [WORK_DIR] [--runs N] [--cpu C] [--also LABEL=PROGRAM ...]

--also adds another build of our program (say, the one before a change) to
the rotation, so that a change is measured before and after in one run.

Both sides are timed alike: from the same data to the closed file. Ours fills
the workbook from the data and writes it (the figure is fill + write, both
printed); libxlsxwriter's program fills as it writes. The writers take turns
run by run, in a rotating order, each pinned to CPU C (default 1); printed per
writer: the median of the runs (± half their spread), peak resident memory
(MiB, the largest of the runs), file size (KiB) and the read-back check, then
our ratios to libxlsxwriter's default mode (goal: time and memory at most 1).
The figures are comparable within one run only.
"""
import argparse, os, re, statistics, subprocess, tempfile

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("work", nargs="?")
parser.add_argument("--runs", type=int, default=5)
parser.add_argument("--cpu", type=int, default=1)
parser.add_argument("--also", action="append", default=[], metavar="LABEL=PROGRAM")
args = parser.parse_args()
build = args.build
work = args.work or tempfile.mkdtemp()


def png(path, width, height, rgb):
    """A one-colour PNG, written without a library."""
    import struct, zlib
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


pictures = os.path.join(work, "pictures")
os.makedirs(pictures, exist_ok=True)
for k in range(100):
    png(os.path.join(pictures, "picture%d.png" % k), 32 + k % 7, 24 + k % 5, ((k * 37) % 256, (k * 91) % 256, 200))
runs = [
    ("ours", [os.path.join(build, "bench/xlsx/bench_xlsx_ours")]),
    ("libxlsxwriter", [os.path.join(build, "bench/xlsx/bench_xlsx_libxlsxwriter")]),
    ("libxlsxwriter constant-memory", [os.path.join(build, "bench/xlsx/bench_xlsx_libxlsxwriter")], "constant"),
] + [(label, [program]) for label, program in (also.split("=", 1) for also in args.also)]
CHECK = r"""
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb["Data"]
count = 0
for row in ws.iter_rows(values_only=True):
    count += sum(v is not None for v in row)
print(count, ws["B2"].value, ws["E7"].value, end=" ")
import re, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
comments = sum(len(re.findall(rb"<comment ", z.read(n))) for n in names if re.fullmatch(r"xl/comments\d*\.xml", n))
print("charts %d pictures %d comments %d" % (sum(bool(re.fullmatch(r"xl/charts/chart\d+\.xml", n)) for n in names),
      sum(n.startswith("xl/media/") for n in names), comments))
"""
results = {name: {"total": [], "fill": [], "rss": [], "cpu": [], "failed": None} for name, *_ in runs}
for run in range(args.runs):
    for name, cmd, *extra in runs[run % len(runs):] + runs[:run % len(runs)]:
        r = results[name]
        if r["failed"]:
            continue
        out = os.path.join(work, name.replace(" ", "-") + ".xlsx")
        proc = subprocess.run(["taskset", "-c", str(args.cpu), "/usr/bin/time", "-v"] + cmd + [out, pictures] + extra,
                              capture_output=True, text=True)
        if proc.returncode != 0:
            r["failed"] = proc.stderr.strip()[-300:]
            continue
        write = float(re.search(r"write ([\d.]+)", proc.stdout).group(1))
        fill = re.search(r"fill ([\d.]+)", proc.stdout)
        r["fill"].append(float(fill.group(1)) if fill else 0.0)
        r["total"].append(write + (float(fill.group(1)) if fill else 0.0))
        r["rss"].append(int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", proc.stderr).group(1)) / 1024)
        # The whole process's CPU time: on a busy machine it moves less than the clock.
        r["cpu"].append(sum(float(re.search(kind + r" time \(seconds\): ([\d.]+)", proc.stderr).group(1))
                            for kind in ("User", "System")))


def med(xs):
    return statistics.median(xs) if xs else float("nan")


for name, *_ in runs:
    r = results[name]
    if r["failed"]:
        print("%-32s failed: %s" % (name, r["failed"]))
        continue
    out = os.path.join(work, name.replace(" ", "-") + ".xlsx")
    check = subprocess.run(["/usr/bin/python3", "-c", CHECK, out], capture_output=True, text=True)
    print("%-32s data to closed file %6.2f±%.2f s%s  process CPU %5.2f s  peak %6.0f MiB  size %7.0f KiB  read back: %s" % (
        name, med(r["total"]), (max(r["total"]) - min(r["total"])) / 2,
        " (of it fill %.2f s)" % med(r["fill"]) if any(r["fill"]) else "", med(r["cpu"]), max(r["rss"]),
        os.path.getsize(out) / 1024, check.stdout.strip() or check.stderr.strip()[-200:]))
ours, theirs = results["ours"], results["libxlsxwriter"]
if ours["total"] and theirs["total"]:
    print("ours / libxlsxwriter (default mode): time %.2fx, process CPU %.2fx, memory %.2fx (goal: time and memory at most 1; %d runs each)"
          % (med(ours["total"]) / med(theirs["total"]), med(ours["cpu"]) / med(theirs["cpu"]),
             max(ours["rss"]) / max(theirs["rss"]), args.runs))
for label, *_ in runs[3:]:
    other = results[label]
    if other["total"] and theirs["total"]:
        print("%s / libxlsxwriter (default mode): time %.2fx, process CPU %.2fx, memory %.2fx" % (
            label, med(other["total"]) / med(theirs["total"]), med(other["cpu"]) / med(theirs["cpu"]),
            max(other["rss"]) / max(theirs["rss"])))

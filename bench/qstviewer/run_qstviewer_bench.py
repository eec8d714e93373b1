#!/usr/bin/python3
"""Usage: run_qstviewer_bench.py BUILD_DIR [ROUNDS (default 5) [SHEETS ROWS]]

One run, the sides taking turns (which goes first alternates by round):
- ours: the viewer opens the answered questionnaire (20 sheets x 5,000 rows)
  to its first paint, then exports it to PDF and to XLSX (one process; each
  step timed inside it, so the process start-up is not counted);
- LibreOffice headless loads the XLSX we wrote (the same size) and converts
  it to PDF, and to XLSX, each less its start-up (a one-cell workbook
  converted the same way, measured in the same round).
LibreOffice's conversion is a load and a write, so it is set against our
load and write: open + PDF against its PDF, open + XLSX against its XLSX.
Prints every round, min and median of each figure and each side's peak
memory (resident set of the process and its children, from wait4).
"""
import os, shutil, statistics, subprocess, sys, tempfile, time

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
size = sys.argv[3:5] if len(sys.argv) > 4 else ["20", "5000"]
bench = os.path.join(build, "bench", "qstviewer", "bench_qstviewer")


def run(args, cwd=None):
    """Seconds of wall time and peak resident kilobytes of the process tree."""
    start = time.monotonic()
    p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd)
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.monotonic() - start
    out = p.stdout.read().decode()
    err = p.stderr.read().decode()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (" ".join(args), err))
    return elapsed, usage.ru_maxrss, out


def soffice(profile, target, path, outdir):
    return run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", target,
                "--outdir", outdir, path])


with tempfile.TemporaryDirectory() as tmp:
    archive = os.path.join(tmp, "answer.qstx")
    run([bench, "make", archive] + size)
    tiny = os.path.join(tmp, "tiny.xlsx")
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = 1
    wb.save(tiny)
    profile = os.path.join(tmp, "lo")
    ours = {"open": [], "pdf": [], "xlsx": [], "open+pdf": [], "open+xlsx": [], "process": []}
    # LibreOffice's whole conversions and those of the one-cell workbook, apart:
    # under load one round's difference can fall below zero, so the start-up
    # comes off as min from min and median from median.
    lo = {"pdf": [], "xlsx": []}
    lo_start = {"pdf": [], "xlsx": []}
    peak = {"ours": 0, "lo": 0}
    soffice(profile, "pdf", tiny, os.path.join(tmp, "warm"))  # the profile is made once, outside the rounds
    # LibreOffice needs an XLSX of ours: one run of ours before the rounds writes it.
    first = os.path.join(tmp, "first")
    os.mkdir(first)
    run([bench, "run", archive, first])
    xlsx = os.path.join(first, "answer.xlsx")

    def our_side(r):
        out = os.path.join(tmp, "ours%d" % r)
        os.mkdir(out)
        elapsed, kib, text = run([bench, "run", archive, out])
        steps = dict((k, float(v)) for k, v in (line.split() for line in text.split("\n") if line.strip()))
        for k in ("open", "pdf", "xlsx"):
            ours[k].append(steps[k])
        ours["open+pdf"].append(steps["open"] + steps["pdf"])
        ours["open+xlsx"].append(steps["open"] + steps["xlsx"])
        ours["process"].append(elapsed)
        peak["ours"] = max(peak["ours"], kib)

    def lo_side(r):
        for target in ("pdf", "xlsx"):
            d = os.path.join(tmp, "lo%d%s" % (r, target))
            start_up, _, _ = soffice(profile, target, tiny, d + "-tiny")
            elapsed_lo, kib, _ = soffice(profile, target, xlsx, d)
            lo[target].append(elapsed_lo)
            lo_start[target].append(start_up)
            peak["lo"] = max(peak["lo"], kib)

    for r in range(rounds):
        for side in ((our_side, lo_side) if r % 2 == 0 else (lo_side, our_side)):
            side(r)
        print("round %d: ours open %.2f s + pdf %.2f s = %.2f s, + xlsx %.2f s = %.2f s (process %.2f s); "
              "LibreOffice load + pdf %.2f s, load + xlsx %.2f s"
              % (r + 1, ours["open"][-1], ours["pdf"][-1], ours["open+pdf"][-1], ours["xlsx"][-1],
                 ours["open+xlsx"][-1], ours["process"][-1], lo["pdf"][-1] - lo_start["pdf"][-1],
                 lo["xlsx"][-1] - lo_start["xlsx"][-1]))
    med = statistics.median
    mm = lambda v: "min %.2f s, median %.2f s" % (min(v), med(v))
    for k in ("open", "pdf", "xlsx", "open+pdf", "open+xlsx", "process"):
        print("ours %-9s %s" % (k, mm(ours[k])))
    net = {}
    for k in ("pdf", "xlsx"):
        net[k] = (min(lo[k]) - min(lo_start[k]), med(lo[k]) - med(lo_start[k]))
        print("LibreOffice load + %-4s %s, the one-cell workbook %s: less start-up min %.2f s, median %.2f s"
              % (k, mm(lo[k]), mm(lo_start[k]), net[k][0], net[k][1]))
    for ours_key, lo_key in (("open+pdf", "pdf"), ("open+xlsx", "xlsx")):
        print("ratio ours %s / LibreOffice load + %s: %.2f of the minima, %.2f of the medians"
              % (ours_key, lo_key, min(ours[ours_key]) / net[lo_key][0], med(ours[ours_key]) / net[lo_key][1]))
    print("peak memory: ours %d MiB, LibreOffice %d MiB" % (peak["ours"] // 1024, peak["lo"] // 1024))
    last = os.path.join(tmp, "ours%d" % (rounds - 1))
    print("files: answer.pdf %d bytes, answer.xlsx %d bytes" % (os.path.getsize(os.path.join(last, "answer.pdf")),
                                                                os.path.getsize(os.path.join(last, "answer.xlsx"))))

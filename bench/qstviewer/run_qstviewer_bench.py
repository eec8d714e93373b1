#!/usr/bin/python3
"""Usage: run_qstviewer_bench.py BUILD_DIR [ROUNDS [SHEETS ROWS]]

One run, sides alternated round by round:
- ours: the viewer opens the answered questionnaire (20 sheets x 5,000 rows)
  to its first paint, then exports it to PDF and to XLSX (one process);
- LibreOffice headless converts the XLSX we wrote (the same size) to PDF,
  and to XLSX, each less its start-up (a one-cell workbook converted the same
  way, measured in the same round).
Prints every round, the medians and each side's peak memory (resident set of
the process and its children, from wait4).
"""
import os, shutil, statistics, subprocess, sys, tempfile, time

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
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
    ours = {"open": [], "pdf": [], "xlsx": [], "total": []}
    lo = {"pdf": [], "xlsx": []}
    peak_ours = peak_lo = 0
    soffice(profile, "pdf", tiny, os.path.join(tmp, "warm"))  # the profile is made once, outside the rounds
    for r in range(rounds):
        out = os.path.join(tmp, "ours%d" % r)
        os.mkdir(out)
        elapsed, peak, text = run([bench, "run", archive, out])
        steps = dict((k, float(v)) for k, v in (line.split() for line in text.split("\n") if line.strip()))
        for k in ("open", "pdf", "xlsx"):
            ours[k].append(steps[k])
        ours["total"].append(elapsed)
        peak_ours = max(peak_ours, peak)
        xlsx = os.path.join(out, "answer.xlsx")
        for target in ("pdf", "xlsx"):
            d = os.path.join(tmp, "lo%d%s" % (r, target))
            start_up, _, _ = soffice(profile, target, tiny, d + "-tiny")
            elapsed_lo, peak, _ = soffice(profile, target, xlsx, d)
            lo[target].append(elapsed_lo - start_up)
            peak_lo = max(peak_lo, peak)
        print("round %d: ours open %.2f s, pdf %.2f s, xlsx %.2f s (process %.2f s); "
              "LibreOffice pdf %.2f s, xlsx %.2f s" % (r + 1, ours["open"][-1], ours["pdf"][-1], ours["xlsx"][-1],
                                                      ours["total"][-1], lo["pdf"][-1], lo["xlsx"][-1]))
    m = lambda v: statistics.median(v)
    print("medians: ours open %.2f s, pdf %.2f s, xlsx %.2f s (whole process %.2f s); "
          "LibreOffice pdf %.2f s, xlsx %.2f s (start-up subtracted)"
          % (m(ours["open"]), m(ours["pdf"]), m(ours["xlsx"]), m(ours["total"]), m(lo["pdf"]), m(lo["xlsx"])))
    print("peak memory: ours %d MiB, LibreOffice %d MiB" % (peak_ours // 1024, peak_lo // 1024))
    last = os.path.join(tmp, "ours%d" % (rounds - 1))
    print("files: answer.pdf %d bytes, answer.xlsx %d bytes" % (os.path.getsize(os.path.join(last, "answer.pdf")),
                                                                os.path.getsize(os.path.join(last, "answer.xlsx"))))

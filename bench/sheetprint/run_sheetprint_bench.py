#!/usr/bin/python3
"""Usage: run_sheetprint_bench.py BUILD_DIR [ROUNDS (default 5) [ROWS COLS]]

Our print engine and LibreOffice headless on the same styled sheet, the sides
taking turns (which goes first alternates by round):
- ours prints from the workbook in memory (report built, pages drawn, file
  written), timed inside its process; the program reads no XLSX, so there is
  no load on our side;
- LibreOffice loads the XLSX our writer made and converts it to PDF, less its
  start-up: a one-cell workbook converted the same way in the same round.
Prints every round, then min and median of each side, and both files' size
and page count. Pin it with taskset: the children inherit the core.
"""
import os, statistics, subprocess, sys, tempfile, time

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
shape = sys.argv[3:5] if len(sys.argv) > 4 else ["10000", "10"]
bench = os.path.join(build, "bench", "sheetprint", "bench_sheetprint")


def run(args):
    start = time.monotonic()
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.monotonic() - start
    if p.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(args), p.stderr.decode()))
    return elapsed, p.stdout.decode()


def soffice(profile, path, outdir):
    elapsed, _ = run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "pdf",
                      "--outdir", outdir, path])
    pdf = os.path.join(outdir, os.path.splitext(os.path.basename(path))[0] + ".pdf")
    if not os.path.getsize(pdf):
        sys.exit("LibreOffice wrote no PDF of " + path)
    return elapsed


def pages(pdf):
    _, text = run(["pdfinfo", pdf])
    return next(line.split()[1] for line in text.splitlines() if line.startswith("Pages:"))


with tempfile.TemporaryDirectory() as tmp:
    sheet = os.path.join(tmp, "sheet.xlsx")
    ours_pdf = os.path.join(tmp, "ours.pdf")
    tiny = os.path.join(tmp, "tiny.xlsx")
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = 1
    wb.save(tiny)
    profile = os.path.join(tmp, "lo")
    lo_out = os.path.join(tmp, "lo-out")
    # Our first run writes the XLSX LibreOffice reads; LibreOffice's first run makes its profile.
    run([bench, ours_pdf, sheet] + shape)
    soffice(profile, tiny, lo_out)
    # LibreOffice's whole conversions and the one-cell ones apart: the start-up
    # comes off as min from min and median from median.
    ours, lo, lo_start, fill = [], [], [], []

    def our_side():
        _, text = run([bench, ours_pdf, os.path.join(tmp, "again.xlsx")] + shape)
        steps = dict(line.split() for line in text.splitlines() if line.strip())
        ours.append(float(steps["pdf"]))
        fill.append(float(steps["fill"]))

    def lo_side():
        lo_start.append(soffice(profile, tiny, lo_out))
        lo.append(soffice(profile, sheet, lo_out))

    for r in range(rounds):
        for side in ((our_side, lo_side) if r % 2 == 0 else (lo_side, our_side)):
            side()
        print("round %d: ours print %.3f s; LibreOffice load + print %.3f s (start-up subtracted)"
              % (r + 1, ours[-1], lo[-1] - lo_start[-1]))
    med = statistics.median
    mm = lambda v: "min %.3f s, median %.3f s" % (min(v), med(v))
    net = (min(lo) - min(lo_start), med(lo) - med(lo_start))
    print("ours: %s (the sheet built in %s, not counted)" % (mm(ours), mm(fill)))
    print("LibreOffice: %s, the one-cell workbook %s: less start-up min %.3f s, median %.3f s"
          % (mm(lo), mm(lo_start), net[0], net[1]))
    print("ratio ours / LibreOffice: %.2f of the minima, %.2f of the medians" % (min(ours) / net[0], med(ours) / net[1]))
    lo_pdf = os.path.join(lo_out, "sheet.pdf")
    print("ours.pdf %d bytes, %s pages; libreoffice.pdf %d bytes, %s pages"
          % (os.path.getsize(ours_pdf), pages(ours_pdf), os.path.getsize(lo_pdf), pages(lo_pdf)))

#!/usr/bin/python3
"""The long chains of the chain tests, computed by LibreOffice and Gnumeric.

Usage: peer_chains.py [--rows N,...] [--only NAME,...] [--peers P,...] [--jobs J] [--timeout S] [--work DIR] [--out FILE]

Writes every chain the tests build (shapes.txt: each shape alone, every shape
in turn, and the chain that goes to and fro between two sheets; each down and
up the sheet) as an XLSX file, every formula with a stale cached value, has
LibreOffice (one soffice process, recalculation on load forced) and Gnumeric
(ssconvert --recalc) recalculate them, and stores the values they give in
column J, run-length coded, in values.txt beside this script. The chain
tests read that file and check ours against it; running this script again is
only needed when a chain changes. Times of each side are printed.

A line of values.txt:  <rows> <down|up> <peer> <chain name>: <runs>
where a run is "A..B" (the integers A, A+1 ... B, or A, A-1 ... B),
"V*K" (K cells holding V) or "V" (one cell); V is a number or an error.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import warnings
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, *[os.pardir] * 6))
sys.path.insert(0, os.path.join(ROOT, "tests", "differential"))
sys.dont_write_bytecode = True

import differential  # noqa: E402  (profile and tool runs shared with the differential check)

KEY_COLUMN = "G"
LINK_COLUMN = "J"
END = 100
SENTINEL = "L1"
SENTINEL_FORMULA = "=ROWS(A1:A3)*7"
SENTINEL_VALUE = 21
ACROSS = "to and fro between sheets"
EVERY = "every shape in turn"
EVERY_BUT_HLOOKUP = "every shape but HLOOKUP in turn"


def read_shapes(path):
    shapes = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, text = line.split("\t", 1)
            shapes.append((name, text))
    return shapes


def link_text(shape, row, rows, step):
    return ("=" + shape).replace("{n}", str(row + step)).replace("{N}", str(rows)) \
        .replace("{r}", str(row)).replace("{d}", str(step))


def chains_of(shapes):
    """(name, shapes in turn or None for the chain across sheets), in the tests' order."""
    chains = [(name, [text]) for name, text in shapes]
    chains.append((EVERY, [text for _, text in shapes]))
    # LibreOffice's approximate HLOOKUP fails on a formula key: without it the
    # mixed chain is one LibreOffice computes too.
    chains.append((EVERY_BUT_HLOOKUP, [text for name, text in shapes if name != "HLOOKUP"]))
    chains.append((ACROSS, None))
    return chains


def write_chain(path, rows, step, texts):
    import openpyxl
    from openpyxl.workbook.defined_name import DefinedName
    wb = openpyxl.Workbook(write_only=True)
    sheet = wb.create_sheet("Sheet1")
    other = wb.create_sheet("Other")
    end_row = rows if step > 0 else 1
    other_rows = []
    for row in range(1, rows + 1):
        if row == end_row:
            link = END
        elif texts is None:
            link = "=Other!J%d+1" % row
        else:
            link = link_text(texts[row % len(texts)], row, rows, step)
        cells = [None] * 6 + [row, None, None, link]
        if row == 1:
            cells += [None, SENTINEL_FORMULA]
        sheet.append(cells)
        if texts is None:
            other_rows.append([None] * 9 + (
                [None] if row == end_row else
                [link_text("VLOOKUP(Sheet1!G{n},Sheet1!G$1:J${N},4,FALSE)", row, rows, step)]))
    for cells in other_rows:
        other.append(cells)
    for name, columns in (("LinkTable", "$G$1:$J$%d"), ("Links", "$J$1:$J$%d")):
        defined = DefinedName(name, attr_text="Sheet1!" + columns % rows)
        if hasattr(wb.defined_names, "append"):
            wb.defined_names.append(defined)   # openpyxl before 3.1
        else:
            wb.defined_names[name] = defined
    wb.save(path)
    add_stale_values(path)


def add_stale_values(path):
    """Every formula gets a cached value no chain gives, so that a value read
    back proves the spreadsheet computed it."""
    with zipfile.ZipFile(path) as z:
        parts = [(info, z.read(info.filename)) for info in z.infolist()]
    out = path + ".tmp"
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename.startswith("xl/worksheets/sheet"):
                text = data.decode("utf-8")
                text = re.sub(r"(</f>)\s*(<v\s*/>|<v>\s*</v>)?", r"\1<v>%s</v>" % differential.STALE_NUMBER, text)
                data = text.encode("utf-8")
            z.writestr(info, data)
    os.replace(out, path)


def read_links(path, rows):
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", UserWarning)
        wb = openpyxl.load_workbook(path, data_only=True, read_only=True)
    ws = wb["Sheet1"] if "Sheet1" in wb.sheetnames else wb.worksheets[0]
    values = [None] * rows
    sentinel = None
    for row in ws.iter_rows(min_row=1, max_row=rows, min_col=10, max_col=12):
        for cell in row:
            if getattr(cell, "row", None) is None:
                continue
            if cell.column == 10:
                values[cell.row - 1] = value_text(cell)
            elif cell.column == 12 and cell.row == 1:
                sentinel = cell.value
    wb.close()
    if sentinel != SENTINEL_VALUE:
        raise differential.HarnessError("%s was not recalculated (sentinel %r)" % (path, sentinel))
    return values


def value_text(cell):
    value = cell.value
    if cell.data_type == "e":
        return str(value)
    if value is None:
        return "empty"
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, (int, float)):
        if str(value) == differential.STALE_NUMBER or value == float(differential.STALE_NUMBER):
            return "stale"
        return repr(int(value)) if float(value).is_integer() else repr(float(value))
    return '"%s"' % value


def encode(values):
    runs = []
    i = 0
    while i < len(values):
        v = values[i]
        j = i + 1
        if re.fullmatch(r"-?\d+", v):
            for step in (1, -1):
                j = i + 1
                while j < len(values) and re.fullmatch(r"-?\d+", values[j]) and int(values[j]) == int(v) + (j - i) * step:
                    j += 1
                if j - i > 1:
                    break
            if j - i > 2:
                runs.append("%s..%s" % (v, values[j - 1]))
                i = j
                continue
        j = i + 1
        while j < len(values) and values[j] == v:
            j += 1
        runs.append(v if j - i == 1 else "%s*%d" % (v, j - i))
        i = j
    return " ".join(runs)


def recalc_libreoffice(source, work, timeout):
    """One soffice process for one book, with a profile of its own, so that
    several may run side by side."""
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        raise differential.HarnessError("LibreOffice (soffice) is missing")
    base = os.path.splitext(os.path.basename(source))[0]
    profile = os.path.join(work, "lo-profile-" + base)
    os.makedirs(os.path.join(profile, "user"), exist_ok=True)
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w", encoding="utf-8") as f:
        f.write(differential.RECALC_PROFILE)
    outdir = os.path.join(work, "libreoffice")
    os.makedirs(outdir, exist_ok=True)
    out = os.path.join(outdir, os.path.basename(source))
    if os.path.exists(out):
        os.remove(out)
    env = differential.tool_env()
    env["HOME"] = profile
    differential.run_tool([soffice, "-env:UserInstallation=file://" + profile, "--headless", "--invisible",
                           "--norestore", "--nolockcheck", "--nodefault", "--convert-to",
                           "xlsx:Calc MS Excel 2007 XML", "--outdir", outdir, source],
                          timeout, "LibreOffice", env)
    shutil.rmtree(profile, ignore_errors=True)
    return out


def recalc_gnumeric(source, work, timeout):
    ssconvert = shutil.which("ssconvert")
    if not ssconvert:
        raise differential.HarnessError("Gnumeric (ssconvert) is missing")
    out = os.path.join(work, "gnumeric-" + os.path.basename(source))
    if os.path.exists(out):
        os.remove(out)
    env = differential.tool_env()
    env["HOME"] = work
    differential.run_tool([ssconvert, "--recalc", "-T", "Gnumeric_Excel:xlsx2", source, out], timeout,
                          "Gnumeric", env)
    return out


def compute(peer, book, work, timeout):
    """The runs of one peer for one book, and its wall time. A peer that does
    not finish in time is stored as such: the tests then leave that chain's
    comparison out and say so."""
    rows, step, name, path = book
    recalc = recalc_libreoffice if peer == "libreoffice" else recalc_gnumeric
    start = time.monotonic()
    try:
        runs = encode(read_links(recalc(path, work, timeout), rows))
    except differential.ToolTimeout:
        runs = "not computed (no result within %d s)" % timeout
    except differential.HarnessError as e:
        signal = re.search(r"failed \((-\d+)\)", str(e))
        runs = "failed (%s)" % ("it ended on signal %s" % signal.group(1)[1:] if signal
                                else str(e).splitlines()[0][:120])
    return runs, time.monotonic() - start


def file_name(rows, step, name):
    return "chain-%d-%s-%s.xlsx" % (rows, "down" if step > 0 else "up", re.sub(r"\W+", "_", name))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rows", default="5000,100000")
    parser.add_argument("--work")
    parser.add_argument("--out", default=os.path.join(HERE, "values.txt"))
    parser.add_argument("--only", help="chain names, comma separated")
    parser.add_argument("--timeout", type=int, default=1800, help="seconds allowed to one peer on one book")
    parser.add_argument("--jobs", type=int, default=2, help="peer runs side by side")
    parser.add_argument("--peers", default="libreoffice,gnumeric")
    args = parser.parse_args(argv)
    work = args.work or tempfile.mkdtemp(prefix="peer-chains-")
    os.makedirs(work, exist_ok=True)
    chains = chains_of(read_shapes(os.path.join(HERE, "shapes.txt")))
    if args.only:
        wanted = set(args.only.split(","))
        chains = [c for c in chains if c[0] in wanted]
    peers = args.peers.split(",")
    books = []
    for rows in (int(r) for r in args.rows.split(",")):
        for name, texts in chains:
            for step in (1, -1):
                path = os.path.join(work, file_name(rows, step, name))
                write_chain(path, rows, step, texts)
                books.append((rows, step, name, path))
    print("%d books written in %s" % (len(books), work), flush=True)
    tasks = [(peer, book) for book in books for peer in peers]
    lines = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(compute, peer, book, work, args.timeout): (peer, book) for peer, book in tasks}
        for future in concurrent.futures.as_completed(futures):
            peer, (rows, step, name, _) = futures[future]
            runs, seconds = future.result()
            print("%s %d %s %s: %.1f s: %s" % (peer, rows, "down" if step > 0 else "up", name, seconds,
                                               runs[:100]), flush=True)
            lines.append((rows, step, peer, name, runs))
    lines.sort(key=lambda l: (l[0], [c[0] for c in chains].index(l[3]), -l[1], l[2]))
    kept = []
    if os.path.exists(args.out):
        with open(args.out, encoding="utf-8") as f:
            kept = [l.rstrip("\n") for l in f]
    fresh = {"%d %s %s %s:" % (r, "down" if s > 0 else "up", p, n): runs for r, s, p, n, runs in lines}
    notes = [l for l in kept if l.startswith("#") or l.startswith("known ")]
    order = [c[0] for c in chains_of(read_shapes(os.path.join(HERE, "shapes.txt")))]
    values = {l.split(": ", 1)[0] + ":": l for l in kept if l and l not in notes}
    values.update({key: "%s %s" % (key, runs) for key, runs in fresh.items()})

    def place(key):
        rows, direction, peer, name = key[:-1].split(" ", 3)
        return int(rows), order.index(name) if name in order else len(order), direction != "down", peer
    out_lines = notes + [values[k] for k in sorted(values, key=place)]
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(out_lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

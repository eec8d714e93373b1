#!/usr/bin/python3
"""Differential check of our engine against LibreOffice and Gnumeric.

Usage: differential.py --casecalc PATH [--work DIR] [--report FILE] CASEFILE...

For each case file: our results come from the case tool (hx_casecalc); the
case tool also writes the cases to an XLSX file with the program's own writer
(formulas without cached values), which LibreOffice (headless, throw-away
profile, recalculation on load forced) and Gnumeric (ssconvert --recalc)
recalculate and save again. A sentinel cell holds a formula that only a
recalculation fills, so a tool that did not recalculate is caught. The same
cases written by openpyxl, every formula with a stale cached value, are the
cross-check: LibreOffice must read both files alike, or the case fails as a
writer fault.

Each case is, for each spreadsheet, "agree", "known difference" (the case file
names the spreadsheet and the reason) or "unexpected". Only "unexpected"
fails, and so does a case whose own result differs from its "expect" line.
A difference where our result is wrong and the fault has been reported stays
unexpected but is marked "fault" in the case file: it is listed as an open
fault on every run and does not fail until the fault is mended (then the
harness says the mark can go).

Case attributes (indented lines under a formula):
  expect: <literal>               what our engine must give
  known libreoffice: <reason>     a difference from LibreOffice, and why
  known gnumeric: <reason>        a difference from Gnumeric, and why
  known both: <reason>            the same difference from both
  fault <tool or both>: <reason>  an open fault of ours, reported
"""

import argparse
import datetime
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

TOOLS = ("libreoffice", "gnumeric")
SHEET = "Cases"
CASE_COLUMN = "J"          # case n of a file sits in J<n>
LAST_DATA_COLUMN = "H"     # data cells lie in A:H
SENTINEL = "L1"
SENTINEL_FORMULA = "=ROWS(A1:A3)*7"
SENTINEL_VALUE = 21
STALE_NUMBER = "-98765"
STANDARD_ERRORS = ("#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A")   # cached value of every formula as written
SOFFICE_TIMEOUT = 180
SSCONVERT_TIMEOUT = 120
CASECALC_TIMEOUT = 60


class HarnessError(Exception):
    """A failure of the harness itself (missing tool, broken file)."""


class ToolTimeout(HarnessError):
    """A spreadsheet that did not finish within its time-out."""


# ---------------------------------------------------------------- case files

class Literal:
    def __init__(self, kind, value):
        self.kind = kind      # "empty", "number", "text", "boolean", "error"
        self.value = value

    def __repr__(self):
        if self.kind == "text":
            return '"%s"' % self.value.replace('"', '""')
        if self.kind == "boolean":
            return "TRUE" if self.value else "FALSE"
        if self.kind == "number":
            return repr(self.value)
        return str(self.value)


LITERAL_NUMBER = re.compile(r"[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$")
LITERAL_ERROR = re.compile(r"#[A-Za-z0-9_./!?]+$")
CELL = re.compile(r"\$?([A-Za-z]{1,3})\$?(\d+)$")


def parse_literal(text, where):
    text = text.strip()
    if text == "":
        return Literal("empty", None)
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        inner = text[1:-1]
        if re.search(r'(?<!")"(?!")', inner.replace('""', "")):
            raise HarnessError("%s: a quote inside a text is doubled" % where)
        return Literal("text", inner.replace('""', '"'))
    if text.upper() in ("TRUE", "FALSE"):
        return Literal("boolean", text.upper() == "TRUE")
    if LITERAL_NUMBER.match(text):
        return Literal("number", float(text))
    if LITERAL_ERROR.match(text):
        return Literal("error", text.upper())
    raise HarnessError("%s: not a literal: %s" % (where, text))


def column_index(letters):
    n = 0
    for ch in letters.upper():
        n = n * 26 + ord(ch) - ord("A") + 1
    return n


class Case:
    def __init__(self, line, section, formula):
        self.line = line
        self.section = section
        self.formula = formula
        self.expect = None
        self.known = {}       # tool -> reason
        self.faults = {}      # tool -> what is wrong with our result
        self.writer_fault = None  # why our package reads differently from openpyxl's


class CaseFile:
    def __init__(self, path):
        self.path = path
        self.name = os.path.basename(path)
        self.data = {}        # "B2" -> Literal
        self.cases = []
        self._parse()

    def _parse(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                lines = f.read().split("\n")
        except OSError as e:
            raise HarnessError("cannot read %s: %s" % (self.path, e))
        in_data = False
        section = ""
        for number, raw in enumerate(lines, 1):
            line = raw.rstrip("\r")
            where = "%s:%d" % (self.name, number)
            if not line.strip():
                continue
            if line.startswith("##"):
                section = line[2:].strip()
            elif line.startswith("#"):
                continue
            elif line[0].isspace():
                self._attribute(line.strip(), where)
            elif line.strip() == "@data":
                in_data = True
            elif line.strip() == "@cases":
                in_data = False
            elif line.startswith("@"):
                raise HarnessError("%s: unknown directive" % where)
            elif in_data:
                self._data_line(line, where)
            else:
                formula = line[1:] if line.startswith("=") else line
                self.cases.append(Case(number, section, formula))

    def _data_line(self, line, where):
        address, sep, value = line.partition(":")
        m = CELL.match(address.strip())
        if not sep or not m:
            raise HarnessError('%s: a data line reads "B2: <value>"' % where)
        if column_index(m.group(1)) > column_index(LAST_DATA_COLUMN):
            raise HarnessError("%s: data cells lie in columns A to H" % where)
        key = m.group(1).upper() + m.group(2)
        if key in self.data:
            raise HarnessError("%s: this cell is given twice" % where)
        self.data[key] = parse_literal(value, where)

    def _attribute(self, text, where):
        if not self.cases:
            raise HarnessError("%s: an attribute belongs under a case" % where)
        case = self.cases[-1]
        key, sep, value = text.partition(":")
        key = " ".join(key.split()).lower()
        value = value.strip()
        if not sep:
            raise HarnessError('%s: an attribute reads "key: value"' % where)
        if key == "expect":
            case.expect = parse_literal(value, where)
            return
        if key == "fault writer":
            # Our package and openpyxl's make LibreOffice differ: reported, not yet mended.
            if not value:
                raise HarnessError("%s: fault writer gives its reason" % where)
            case.writer_fault = value
            return
        for prefix, table in (("known ", case.known), ("fault ", case.faults)):
            if not key.startswith(prefix):
                continue
            who = key[len(prefix):]
            tools = TOOLS if who == "both" else (who,)
            if who != "both" and who not in TOOLS:
                raise HarnessError("%s: %snames libreoffice, gnumeric or both" % (where, prefix))
            if not value:
                raise HarnessError("%s: %sgives its reason" % (where, prefix))
            for tool in tools:
                table[tool] = value
            return
        raise HarnessError("%s: unknown attribute %r" % (where, key))


# ------------------------------------------------------------------- results

class Result:
    """One computed value: kind is number, text, boolean, error or unsupported."""

    def __init__(self, kind, value):
        self.kind = kind
        self.value = value

    def __str__(self):
        if self.kind == "text":
            text = self.value if len(self.value) <= 60 else self.value[:40] + "...(%d characters)" % len(self.value)
            return '"%s"' % text
        if self.kind == "number":
            return repr(self.value)
        if self.kind == "boolean":
            return "TRUE" if self.value else "FALSE"
        if self.kind == "missing":
            return "(no value)"
        return str(self.value)


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            out.append({"\\": "\\", "t": "\t", "r": "\r", "n": "\n"}.get(text[i + 1], text[i + 1]))
            i += 2
            continue
        out.append(ch)
        i += 1
    return "".join(out)


def run_casecalc(casecalc, case_file):
    if not os.access(casecalc, os.X_OK):
        raise HarnessError("the case tool %s is missing: build the target hx_casecalc" % casecalc)
    try:
        proc = subprocess.run([casecalc, case_file.path], capture_output=True, timeout=CASECALC_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise HarnessError("hx_casecalc did not finish within %d s" % CASECALC_TIMEOUT)
    if proc.returncode != 0:
        raise HarnessError("hx_casecalc failed (%d): %s" % (proc.returncode, proc.stderr.decode(errors="replace")))
    results = {}
    for line in proc.stdout.decode("utf-8").split("\n"):
        if not line:
            continue
        number, kind, payload = line.split("\t", 2)
        payload = unescape(payload)
        if kind == "number":
            value = float(payload)
        elif kind == "boolean":
            value = payload == "TRUE"
        else:
            value = payload
        results[int(number)] = Result(kind, value)
    return results


def literal_result(literal):
    return Result(literal.kind, literal.value)


def same(a, b):
    if a.kind != b.kind:
        return False
    if a.kind == "number":
        if math.isclose(a.value, b.value, rel_tol=1e-12, abs_tol=1e-300):
            return True
        return a.value == b.value
    if a.kind == "error":
        return a.value.upper() == b.value.upper()
    return a.value == b.value


# ---------------------------------------------------------------- XLSX files

def need_openpyxl():
    try:
        import openpyxl
    except ImportError:
        raise HarnessError("python3-openpyxl is missing (run by /usr/bin/python3): apt-get install python3-openpyxl")
    return openpyxl


# Functions that XLSX files name with the prefix of newer functions, and the
# prefix of our alias functions, which the export drops.
PREFIXED_FUNCTIONS = ("ISOWEEKNUM",)
ALIAS_PREFIX = "HXMS."


def export_formula(formula):
    """The formula as our XLSX export writes it."""
    formula = re.sub(r"(?<![\w.])" + re.escape(ALIAS_PREFIX), "", formula, flags=re.IGNORECASE)
    for name in PREFIXED_FUNCTIONS:
        formula = re.sub(r"(?<![\w.])(%s\()" % re.escape(name), r"_xlfn.\1", formula, flags=re.IGNORECASE)
    return formula


def serial_of(value):
    """A date, time or date-time read back from a cell with a date format, as
    the serial the file holds (openpyxl's reading undone)."""
    from openpyxl.utils.datetime import to_excel
    return float(to_excel(value))


def write_workbook(case_file, path):
    openpyxl = need_openpyxl()
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = SHEET
    for address, literal in case_file.data.items():
        cell = ws[address]
        if literal.kind == "empty":
            continue
        if literal.kind == "text":
            cell.value = literal.value
            cell.data_type = "s"   # a text that starts with "=" stays a text
        elif literal.kind == "error":
            # Our export writes the system's own errors as #VALUE!, the one
            # standard error that fits them; so does the cross-check.
            cell.value = literal.value if literal.value in STANDARD_ERRORS else "#VALUE!"
            cell.data_type = "e"
        else:
            cell.value = literal.value
    for index, case in enumerate(case_file.cases, 1):
        ws["%s%d" % (CASE_COLUMN, index)] = "=" + export_formula(case.formula)
    ws[SENTINEL] = SENTINEL_FORMULA
    wb.save(path)
    add_stale_values(path)


def write_our_workbook(casecalc, case_file, path):
    """The same workbook written by the program's own XLSX writer (through the
    case tool): formulas without cached values, so that only a recalculation
    fills the sentinel. Gives the case rows that hold a formula in it."""
    col = column_index(re.match(r"[A-Z]+", SENTINEL).group(0))
    row = int(re.search(r"\d+", SENTINEL).group(0))
    try:
        proc = subprocess.run([casecalc, "--xlsx", path, str(col), str(row), SENTINEL_FORMULA, case_file.path],
                              capture_output=True, timeout=CASECALC_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise HarnessError("hx_casecalc --xlsx did not finish within %d s" % CASECALC_TIMEOUT)
    if proc.returncode != 0 or not os.path.exists(path):
        raise HarnessError("hx_casecalc --xlsx failed (%d): %s" % (proc.returncode, proc.stderr.decode(errors="replace")))
    with zipfile.ZipFile(path) as z:
        sheet = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    return {int(m.group(1)) for m in re.finditer(r'<c r="%s(\d+)"[^>]*><f>' % CASE_COLUMN, sheet)}


def add_stale_values(path):
    """Gives every formula a cached value that no case gives, so that results
    read back prove the spreadsheet recalculated them."""
    sheet_part = "xl/worksheets/sheet1.xml"
    with zipfile.ZipFile(path) as z:
        parts = [(info, z.read(info.filename)) for info in z.infolist()]
    out = path + ".tmp"
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == sheet_part:
                text = data.decode("utf-8")
                text, count = re.subn(r"(</f>)\s*(<v\s*/>|<v>\s*</v>)?", r"\1<v>%s</v>" % STALE_NUMBER, text)
                if count == 0:
                    raise HarnessError("no formula found in the written workbook")
                data = text.encode("utf-8")
            z.writestr(info, data)
    os.replace(out, path)


def read_results(path, case_file):
    openpyxl = need_openpyxl()
    try:
        with warnings.catch_warnings():
            # Files saved by the spreadsheets lack openpyxl's default style.
            warnings.simplefilter("ignore", UserWarning)
            wb = openpyxl.load_workbook(path, data_only=True)
    except Exception as e:  # openpyxl raises many kinds on broken files
        raise HarnessError("cannot read %s: %s" % (path, e))
    ws = wb[SHEET] if SHEET in wb.sheetnames else wb.worksheets[0]
    sentinel = ws[SENTINEL].value
    if sentinel != SENTINEL_VALUE:
        raise HarnessError("%s: the sentinel cell holds %r instead of %d: the file was not recalculated"
                           % (os.path.basename(path), sentinel, SENTINEL_VALUE))
    results = {}
    for index, case in enumerate(case_file.cases, 1):
        cell = ws["%s%d" % (CASE_COLUMN, index)]
        results[case.line] = cell_result(cell)
    return results


def cell_result(cell):
    value = cell.value
    if cell.data_type == "e":
        return Result("error", str(value))
    if value is None:
        # An empty text result is written by some tools as an empty cell.
        return Result("text", "") if cell.data_type in ("s", "str", "inlineStr") else Result("missing", None)
    if isinstance(value, bool):
        return Result("boolean", value)
    if isinstance(value, (int, float)):
        if str(value) == STALE_NUMBER:
            return Result("missing", None)
        return Result("number", float(value))
    if isinstance(value, str):
        return Result("text", value)
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
        return Result("number", serial_of(value))
    return Result("text", str(value))


# --------------------------------------------------------------- spreadsheets

RECALC_PROFILE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>en-US</value></prop></item>
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse"><value>en-US</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
"""


def tool_env():
    env = dict(os.environ)
    env["LC_ALL"] = "C.UTF-8"
    env["LANG"] = "C.UTF-8"
    env.pop("DISPLAY", None)
    return env


def run_tool(args, timeout, what, env):
    try:
        proc = subprocess.run(args, capture_output=True, timeout=timeout, env=env, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise ToolTimeout("%s did not finish within %d s" % (what, timeout))
    if proc.returncode != 0:
        raise HarnessError("%s failed (%d): %s" % (what, proc.returncode,
                                                  (proc.stderr or proc.stdout).decode(errors="replace").strip()))
    return proc


def recalc_libreoffice(sources, work):
    """The packages `sources` recalculated and saved by one LibreOffice run
    (it converts every file it is given; starting it costs far more than a
    conversion); their saved copies, in the same order."""
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        raise HarnessError("LibreOffice (soffice) is missing: apt-get install libreoffice-calc-nogui")
    if len({os.path.basename(s) for s in sources}) != len(sources):
        raise HarnessError("LibreOffice saves by file name: %s share one" % ", ".join(sources))
    profile = os.path.join(work, "lo-profile")
    user = os.path.join(profile, "user")
    os.makedirs(user, exist_ok=True)
    with open(os.path.join(user, "registrymodifications.xcu"), "w", encoding="utf-8") as f:
        f.write(RECALC_PROFILE)
    outdir = os.path.join(work, "libreoffice")
    os.makedirs(outdir, exist_ok=True)
    outs = [os.path.join(outdir, os.path.basename(source)) for source in sources]
    for out in outs:
        if os.path.exists(out):
            os.remove(out)   # a file left by an earlier run must not pass for this one
    env = tool_env()
    env["HOME"] = profile
    run_tool([soffice, "-env:UserInstallation=file://" + profile, "--headless", "--invisible", "--norestore",
              "--nolockcheck", "--nodefault", "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", outdir]
             + list(sources), SOFFICE_TIMEOUT, "LibreOffice", env)
    for source, out in zip(sources, outs):
        if not os.path.exists(out):
            raise HarnessError("LibreOffice wrote no file for %s" % source)
    return outs


def recalc_gnumeric(source, work):
    ssconvert = shutil.which("ssconvert")
    if not ssconvert:
        raise HarnessError("Gnumeric (ssconvert) is missing: apt-get install gnumeric")
    out = os.path.join(work, "gnumeric-" + os.path.basename(source))
    if os.path.exists(out):
        os.remove(out)
    env = tool_env()
    env["HOME"] = work
    run_tool([ssconvert, "--recalc", "-T", "Gnumeric_Excel:xlsx2", source, out], SSCONVERT_TIMEOUT, "Gnumeric",
             env)
    if not os.path.exists(out):
        raise HarnessError("Gnumeric wrote no file for %s" % source)
    return out


# ----------------------------------------------------------------- comparing

def classify(case, ours, theirs, tool):
    if same(ours, theirs):
        return "agree"
    if tool in case.known:
        return "known difference"
    if tool in case.faults:
        return "open fault"
    return "unexpected"


def check_file(case_file, casecalc, work, lines):
    ours = run_casecalc(casecalc, case_file)
    base = os.path.splitext(case_file.name)[0]
    # The spreadsheets read the package our writer made; openpyxl's package of
    # the same cases is the cross-check: LibreOffice must read both alike.
    ours_xlsx = os.path.join(work, base + "-hx.xlsx")
    written = write_our_workbook(casecalc, case_file, ours_xlsx)
    xlsx = os.path.join(work, base + ".xlsx")
    write_workbook(case_file, xlsx)
    ours_saved, reference_saved = recalc_libreoffice([ours_xlsx, xlsx], work)
    theirs = {"libreoffice": read_results(ours_saved, case_file),
              "gnumeric": read_results(recalc_gnumeric(ours_xlsx, work), case_file)}
    reference = read_results(reference_saved, case_file)
    writer_faults = {}
    for index, case in enumerate(case_file.cases, 1):
        if index not in written:
            # A formula our engine refused is not in our package: the
            # spreadsheets answer it from openpyxl's.
            theirs["libreoffice"][case.line] = reference[case.line]
            continue
        if not same(theirs["libreoffice"][case.line], reference[case.line]):
            writer_faults[case.line] = "writer fault: LibreOffice reads %s from our package, %s from openpyxl's" % (
                theirs["libreoffice"][case.line], reference[case.line])
    missing = [c for index, c in enumerate(case_file.cases, 1) if index not in written]
    if missing:
        gnumeric_reference = read_results(recalc_gnumeric(xlsx, work), case_file)
        for case in missing:
            theirs["gnumeric"][case.line] = gnumeric_reference[case.line]
    summary = {"cases": 0, "skipped": 0, "unexpected": 0, "stale": 0}
    for tool in TOOLS:
        summary[tool] = {"agree": 0, "known difference": 0, "open fault": 0, "unexpected": 0}
    lines.append("== %s" % case_file.name)
    section = None
    for case in case_file.cases:
        result = ours.get(case.line)
        if result is None:
            raise HarnessError("%s:%d: hx_casecalc gave no result" % (case_file.name, case.line))
        if result.kind == "unsupported":
            summary["skipped"] += 1
            lines.append("  skipped  %s:%d  %s  (%s)" % (case_file.name, case.line, case.formula, result.value))
            continue
        summary["cases"] += 1
        if case.section != section:
            section = case.section
            lines.append("-- %s" % section)
        problems = []
        writer_open = False
        if case.line in writer_faults:
            if case.writer_fault:
                writer_open = True
            else:
                problems.append(writer_faults[case.line])
        elif case.writer_fault:
            summary["stale"] += 1
            lines.append("  note: %s:%d: both packages now read alike; its writer fault mark can go"
                         % (case_file.name, case.line))
        if case.expect is not None and not same(result, literal_result(case.expect)):
            problems.append("ours %s, expected %s" % (result, literal_result(case.expect)))
        verdicts = []
        for tool in TOOLS:
            verdict = classify(case, result, theirs[tool][case.line], tool)
            summary[tool][verdict] += 1
            verdicts.append(verdict)
            if verdict == "unexpected":
                problems.append("%s gives %s" % (tool, theirs[tool][case.line]))
            elif verdict == "agree" and (tool in case.known or tool in case.faults):
                summary["stale"] += 1
                lines.append("  note: %s:%d now agrees with %s; its known-difference or fault mark can go"
                             % (case_file.name, case.line, tool))
        failed = bool(problems)
        summary["unexpected"] += failed
        if failed:
            tag = "UNEXPECTED"
        elif "open fault" in verdicts or writer_open:
            tag = "FAULT"
        else:
            tag = "known" if "known difference" in verdicts else "agree"
        lines.append("  %-10s %s:%d  %s -> %s  [LO %s | GN %s]"
                     % (tag, case_file.name, case.line, case.formula, result,
                        theirs["libreoffice"][case.line], theirs["gnumeric"][case.line]))
        for p in problems:
            lines.append("             %s" % p)
        if writer_open:
            lines.append("             open writer fault: %s (%s)" % (case.writer_fault, writer_faults[case.line]))
        for tool in TOOLS:
            verdict = verdicts[TOOLS.index(tool)]
            if verdict == "known difference":
                lines.append("             known (%s): %s" % (tool, case.known[tool]))
            elif verdict == "open fault":
                lines.append("             open fault (%s): %s" % (tool, case.faults[tool]))
    return summary


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--casecalc", required=True, help="path of the hx_casecalc tool")
    parser.add_argument("--work", help="folder for the workbooks (default: a temporary folder, removed)")
    parser.add_argument("--report", help="also write the report to this file")
    parser.add_argument("case_files", nargs="+")
    args = parser.parse_args(argv)

    lines = []
    totals = []
    work = args.work or tempfile.mkdtemp(prefix="hx-differential-")
    try:
        os.makedirs(work, exist_ok=True)
        for path in args.case_files:
            case_file = CaseFile(path)
            totals.append((case_file.name, check_file(case_file, args.casecalc, work, lines)))
    except HarnessError as e:
        if lines:
            print("\n".join(lines))
        print("differential: %s" % e, file=sys.stderr)
        return 2
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)

    unexpected = 0
    lines.append("")
    for name, s in totals:
        unexpected += s["unexpected"]
        lines.append("%s: %d cases (%d skipped as not supported yet), %d unexpected" %
                     (name, s["cases"], s["skipped"], s["unexpected"]))
        for tool in TOOLS:
            t = s[tool]
            lines.append("  %-11s agree %d, known difference %d, open fault %d, unexpected %d"
                         % (tool, t["agree"], t["known difference"], t["open fault"], t["unexpected"]))
    report = "\n".join(lines)
    print(report)
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(report + "\n")
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""Checks the PDF and the XLSX a demo budget answer was exported to.

Usage: check_demo_export.py PLAIN.pdf SECURED.pdf PASSWORD DATE PAGES.png-prefix ANSWER.xlsx
The PDFs: qpdf --check; pdfinfo (A4 pages, author, keywords, creator; the
secured one "Encrypted: yes" and readable with its password only); pdftotext
-layout (cells of every sheet, "Page 1/N" on the first page, "Page N/N" on the
last, the date printed); pdffonts (every font embedded); pdftoppm renders every
page (left under the prefix for a look). The XLSX: package_check.py --office,
then openpyxl: the sheets, the pattern and group names, the links, the
pictures, the chart and the comments. Every failure is printed; exits 1 on any.
"""
import os, re, subprocess, sys, zipfile

failures = []


def check(ok, text):
    if not ok:
        failures.append(text)
    return ok


def run(args, code=0):
    p = subprocess.run(args, capture_output=True, text=True, timeout=300)
    check(p.returncode == code, "%s exited %d: %s" % (" ".join(args), p.returncode, p.stderr.strip()[:400]))
    return p.stdout


def info(pdf, extra=()):
    out = run(["pdfinfo", *extra, pdf])
    return dict((k.strip(), v.strip()) for k, v in (line.split(":", 1) for line in out.splitlines() if ":" in line))


def check_pdf(pdf, password, date, prefix):
    extra = ["-upw", password] if password else []
    run(["qpdf", "--check", *(["--password=" + password] if password else []), pdf])
    i = info(pdf, extra)
    pages = int(i.get("Pages", "0"))
    check(pages >= 6, "%s: %d pages" % (pdf, pages))
    check(i.get("Page size", "").endswith("(A4)"), "%s: page size %s" % (pdf, i.get("Page size")))
    check(i.get("Author") == "Service financier", "%s: author %r" % (pdf, i.get("Author")))
    check(i.get("Keywords") == "budget, demo", "%s: keywords %r" % (pdf, i.get("Keywords")))
    check(i.get("Creator") == "HXClient", "%s: creator %r" % (pdf, i.get("Creator")))
    check(i.get("Encrypted", "").startswith("yes" if password else "no"), "%s: encrypted %r" % (pdf, i.get("Encrypted")))
    if password:
        p = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
        check(p.returncode != 0, "%s opens without its password" % pdf)
    text = run(["pdftotext", *extra, "-layout", pdf, "-"])
    for cell in ("Budget 2027", "Personnel", "71000", "Total", "Production", "Nouvelle ligne de production",
                 "Synthèse", "Lyon Part-Dieu", "Villeurbanne", "Haute", "justificatif-2026-12-E02.txt",
                 "Je certifie ces montants exacts",
                 "Source : réponses au questionnaire Budget 2027"):
        check(cell in text or cell.replace(" ", "\u202f") in text or cell.replace(" ", "\xa0") in text,
              "%s: no %r in the text" % (pdf, cell))
    first = run(["pdftotext", *extra, "-layout", "-f", "1", "-l", "1", pdf, "-"])
    last = run(["pdftotext", *extra, "-layout", "-f", str(pages), "-l", str(pages), pdf, "-"])
    check("Page 1/%d" % pages in first, "%s: no \"Page 1/%d\" on page 1" % (pdf, pages))
    check("Page %d/%d" % (pages, pages) in last, "%s: no \"Page %d/%d\" on the last page" % (pdf, pages, pages))
    check(date in first and date in last, "%s: no date %r" % (pdf, date))
    fonts = run(["pdffonts", *extra, pdf]).splitlines()[2:]
    check(len(fonts) > 0, "%s: no fonts" % pdf)
    for line in fonts:
        check(re.search(r"\s(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$", line) and line.split()[-5] == "yes",
              "%s: font not embedded: %s" % (pdf, line))
    if prefix:
        run(["pdftoppm", *extra, "-r", "50", "-png", pdf, prefix])
        rendered = [f for f in os.listdir(os.path.dirname(prefix)) if f.startswith(os.path.basename(prefix))]
        check(len(rendered) == pages, "%s: %d of %d pages rendered" % (pdf, len(rendered), pages))
    return pages


def check_xlsx(path):
    here = os.path.dirname(os.path.abspath(__file__))
    run(["/usr/bin/python3", os.path.join(here, "..", "..", "spreadsheet", "xlsx", "package_check.py"), path, "--office"])
    import openpyxl
    try:
        wb = openpyxl.load_workbook(path)
    except Exception as e:
        check(False, "openpyxl cannot read %s: %r" % (path, e))
        return
    check(wb.sheetnames == ["Fonctionnement", "Investissements", "Synthèse", "Lyon Part-Dieu", "Vienne", "Villeurbanne"],
          "xlsx sheets %r" % wb.sheetnames)
    names = set(wb.defined_names.keys()) if hasattr(wb.defined_names, "keys") else {n.name for n in wb.defined_names.definedName}
    for ws in wb.worksheets:
        names |= set(getattr(ws, "defined_names", {}) or {})
    check(any(n.startswith("FONCT?") for n in names), "xlsx: no pattern name FONCT?comp in %r" % sorted(names))
    check(any(n.startswith("SITES.") for n in names), "xlsx: no group name SITES.MO in %r" % sorted(names))
    formulas = [c.value for ws in wb.worksheets for row in ws.iter_rows() for c in row
                if isinstance(c.value, str) and c.value.startswith("=")]
    check(any("HYPERLINK(" in f for f in formulas), "xlsx: no HYPERLINK formula among %r" % formulas[:20])
    # openpyxl keeps pictures only with PIL: they are counted in the package.
    z = zipfile.ZipFile(path)
    rels = z.read("xl/worksheets/_rels/sheet1.xml.rels").decode()
    drawing = re.search(r'Target="\.\./drawings/(drawing\d+\.xml)"', rels)
    pictures = z.read("xl/drawings/" + drawing.group(1)).decode().count("<xdr:pic>") if drawing else 0
    check(pictures == 2, "xlsx: %d pictures on Fonctionnement" % pictures)
    check(len(wb["Synthèse"]._charts) == 1 or any(n.startswith("xl/charts/chart") for n in zipfile.ZipFile(path).namelist()),
          "xlsx: no chart")
    check(wb["Fonctionnement"]["A4"].comment is not None, "xlsx: no comment on Fonctionnement!A4")
    check(wb["Fonctionnement"]["B2"].value == "E02", "xlsx: entity %r" % wb["Fonctionnement"]["B2"].value)
    # The check box ticked, below the grown table.
    check(wb["Fonctionnement"]["A10"].value is True, "xlsx: check box %r" % wb["Fonctionnement"]["A10"].value)
    check(wb["Vienne"]["B3"].value == 13, "xlsx: Vienne staff %r" % wb["Vienne"]["B3"].value)


def main():
    plain, secured, password, date, prefix, xlsx = sys.argv[1:7]
    keep = os.environ.get("HX_KEEP_EXPORTS")
    if keep:
        import shutil
        for f in (plain, secured, xlsx):
            shutil.copy(f, keep)
    pages = check_pdf(plain, "", date, prefix)
    check(check_pdf(secured, password, date, "") == pages, "the secured PDF has another page count")
    check_xlsx(xlsx)
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


main()

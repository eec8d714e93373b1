#!/usr/bin/python3
"""Row insertions and deletions in a band, done by LibreOffice, and what a
package says after them.

  rows_libreoffice.py apply IN.xlsx OUT.xlsx OP...   (OP: insert:B5:D5:2 or delete:B5:D6)
      LibreOffice (headless, a throw-away profile, a free port on 127.0.0.1)
      opens IN, inserts or removes the cells of each band on the first sheet
      (cells below move), and saves OUT.
  rows_libreoffice.py dump FILE.xlsx
      prints JSON: every formula by sheet and cell, the defined names, and the
      ranges of each sheet's conditional formats.
Exit code 3 when python3-uno or soffice is missing.
"""
import json, os, shutil, socket, subprocess, sys, tempfile, time


def dump(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    out = {"formulas": {}, "names": {}, "conditional": {}}
    for dn in wb.defined_names.definedName:
        out["names"][dn.name] = dn.attr_text
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c.value, str) and c.value.startswith("="):
                    out["formulas"]["%s!%s" % (ws.title, c.coordinate)] = c.value
        out["conditional"][ws.title] = sorted(str(cf.sqref) for cf in ws.conditional_formatting)
    json.dump(out, sys.stdout, sort_keys=True)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def apply(src, dst, ops):
    try:
        import uno
        from com.sun.star.beans import PropertyValue
        from com.sun.star.connection import NoConnectException
    except ImportError:
        sys.stderr.write("python3-uno missing\n")
        sys.exit(3)
    soffice = shutil.which("soffice")
    if not soffice:
        sys.stderr.write("soffice missing\n")
        sys.exit(3)
    tmp = tempfile.mkdtemp()
    port = free_port()
    office = subprocess.Popen(
        [soffice, "-env:UserInstallation=file://" + os.path.join(tmp, "profile"), "--headless", "--invisible",
         "--norestore", "--nologo", "--accept=socket,host=127.0.0.1,port=%d;urp;" % port],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def prop(name, value):
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p

    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        for _ in range(240):
            try:
                context = resolver.resolve(
                    "uno:socket,host=127.0.0.1,port=%d;urp;StarOffice.ComponentContext" % port)
                break
            except NoConnectException:
                time.sleep(0.5)
        if context is None:
            sys.stderr.write("soffice did not answer\n")
            sys.exit(1)
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(src)), "_blank", 0,
                                           (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        down = uno.Enum("com.sun.star.sheet.CellInsertMode", "DOWN")
        up = uno.Enum("com.sun.star.sheet.CellDeleteMode", "UP")
        for op in ops:
            parts = op.split(":")
            band = sheet.getCellRangeByName(parts[1] + ":" + parts[2]).getRangeAddress()
            if parts[0] == "insert":
                count = int(parts[3])
                band.EndRow = band.StartRow + count - 1
                sheet.insertCells(band, down)
            else:
                sheet.removeRange(band, up)
        doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(dst)), (prop("FilterName", "Calc Office Open XML"),))
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        apply(sys.argv[2], sys.argv[3], sys.argv[4:])


main()

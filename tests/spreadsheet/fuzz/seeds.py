#!/usr/bin/env python3
"""Writes the seed corpus of one fuzz target from the project's own samples.

  seeds.py formula|numfmt|typed_value|mfc_xml|chart_styles|chart_part OUTDIR DICT

formula: the formulas of the differential case files; numfmt: the format
codes of the number-format tests, each with a few telling doubles (the
infinities, NaN, a denormal, -0, DBL_MAX); typed_value: the cell literals of
the case files and typed texts of every kind. DICT receives the target's
libFuzzer dictionary (the English function names for formulas)."""
import hashlib
import math
import pathlib
import re
import struct
import sys

HERE = pathlib.Path(__file__).resolve().parent
TESTS = HERE.parent.parent
CASES = sorted((TESTS / "differential" / "cases").glob("*.cases"))


def case_sections(path):
    section = None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("@"):
            section = line.strip()
            continue
        if not line.strip() or line.startswith("#"):
            continue
        yield section, line


def formulas():
    for path in CASES:
        for section, line in case_sections(path):
            if section == "@cases":
                yield line.strip().encode("utf-8")


def typed_values():
    for path in CASES:
        for section, line in case_sections(path):
            if section == "@data" and ":" in line:
                literal = line.split(":", 1)[1].strip()
                if literal.startswith('"') and literal.endswith('"') and len(literal) >= 2:
                    literal = literal[1:-1]
                yield bytes([0]) + literal.encode("utf-8")
    samples = ["12", "-3.5", "1,234.5", "1.234,5", "12%", "-0", "1E308", "1E309", "-1e-320", "$12.50",
               "12 €", "1/2/2020", "31.12.1999", "2020-02-29", "12:30", "12:30:45.25", "1:02 PM",
               "1/2/2020 13:45", "TRUE", "faux", "WAHR", "#DIV/0!", "#N/A", "#NUM!", "'12", " 12 ",
               "(12)", "1 1/2", "abc", "", "=1+2"]
    for which in range(3):
        for text in samples:
            yield bytes([which * 11 + 4]) + text.encode("utf-8")


def format_codes():
    literal = re.compile(r'\{\s*"((?:[^"\\]|\\.)*)"\s*,')
    for path in sorted((TESTS / "spreadsheet" / "calc" / "numfmt").glob("*.cpp")):
        for m in literal.finditer(path.read_text(encoding="utf-8")):
            yield bytes(m.group(1), "utf-8").decode("unicode_escape").encode("latin-1", "ignore")


def number_formats():
    values = [0.0, -0.0, 1234.5, -1.25, 45000.75, math.inf, -math.inf, math.nan, 5e-324, 1.7976931348623157e308]
    for code in set(format_codes()):
        for which, value in enumerate(values):
            yield bytes([which % 3]) + struct.pack("<d", value) + code


FORMULA_TOKENS = ["(", ")", ",", ";", ":", "!", "$", "&", "%", "^", "*", "/", "+", "-", "=", "<>", "<=", ">=",
                  "{", "}", '"', "'", "A1", "$A$1", "B2:C3", "A:A", "1:1", "Other!A1", "'Other'!A1:B2",
                  "TRUE", "FALSE", "#N/A", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!",
                  "1E308", "1E-308", "0.5", "\"x\"", "\"*\"", "\"?\"", "\">0\""]
NUMFMT_TOKENS = ["0", "#", "?", ".", ",", ";", "%", "E+", "E-", "e+", "@", "*", "_", "\\", '"', "/", ":",
                 "General", "[Red]", "[Blue]", "[Color10]", "[>100]", "[<=-1]", "[=0]", "[<>5]", "[h]", "[mm]",
                 "[ss]", "[$-409]", "[$€-40C]", "[~buddhist]", "yyyy", "yy", "mmmm", "mmm", "mm",
                 "m", "dddd", "ddd", "dd", "d", "hh", "h", "ss", "s", ".000", "AM/PM", "A/P", "ge", "e",
                 "NN", "NNN", "aaa", "aaaa", "ccc", "# ?/?", "??/??", "0.00E+00", "#,##0"]
TYPED_TOKENS = ["-", "+", ".", ",", "%", "E", "e", "/", ":", " ", "'", "(", ")", "$", "€", "AM", "PM",
                "TRUE", "FALSE", "VRAI", "WAHR", "#N/A", "#DIV/0!", "#NUM!", "1900", "2958465", "12:00"]


MFC_XML_TOKENS = ["<conditionalFormatting sqref=\"", "<cfRule type=\"", "</cfRule>", "<cfvo type=\"", "<formula>",
                  "</formula>", "<iconSet", "<dataBar", "<colorScale", "<color rgb=\"FF", "<color theme=\"",
                  "<cfIcon iconSet=\"", "<xm:f>", "<xm:sqref>", "<extLst><ext uri=\"", "cellIs", "expression",
                  "iconSet", "dataBar", "colorScale", "priority=\"", "dxfId=\"", "operator=\"", "val=\"",
                  "gte=\"0\"", "custom=\"1\"", "NoIcons", "iconId=\"", "minLength=\"", "maxLength=\"",
                  "axisPosition=\"", "id=\"{1}\"", "percentile", "autoMin", "autoMax", "A:A", "A1:XFD1048576", "$A$1"]


def mfc_xml():
    """The format fixtures, once in each form: the first byte picks it."""
    folder = HERE.parents[1] / "spreadsheet" / "model" / "mfc" / "seeds"
    for path in sorted(folder.glob("*.xml")):
        text = path.read_bytes()
        yield (b"\x01" if path.name.startswith("ext-") else b"\x00") + text


CHART_STYLES_TOKENS = ["<spPr>", "</spPr>", "<ln w=\"", "</ln>", "<noFill/>", "<solidFill>", "</solidFill>",
                       "<srgbClr val=\"", "<schemeClr val=\"", "<alpha val=\"", "<gradFill", "<gsLst>", "<gs pos=\"",
                       "<lin ang=\"", "<path path=\"", "circle", "rect", "shape", "<tileRect l=\"", "<fillToRect",
                       "<pattFill prst=\"", "<fgClr>", "<bgClr>", "<blipFill>", "<blip r:embed=\"rId1\"", "<qst target=\"",
                       "<alphaModFix amt=\"", "<stretch>", "<fillRect", "<tile sx=\"", "flip=\"xy\"", "cmpd=\"",
                       "cap=\"", "algn=\"in\"", "<prstDash val=\"", "<miter lim=\"", "<headEnd type=\"",
                       "<tailEnd type=\"", "arrow", "stealth", "oval", "<txPr>", "<bodyPr rot=\"", "<p><pPr><defRPr",
                       "sz=\"", "u=\"sng\"", "strike=\"", "lang=\"", "<latin typeface=\"", "+mn-lt", "<numRef><f>",
                       "<strRef><f>", "</f>", "[0]!", "Sheet1!$A$1:$B$9", "'My data'!A:A", "<scaling>", "<orientation val=\"",
                       "<min val=\"", "<max val=\"", "<logBase val=\"", "<manualLayout>", "<xMode val=\"edge\"/>",
                       "<x val=\"", "<w val=\"", "<layoutTarget val=\"inner\"/>", "1e308", "-2147483648", "NaN",
                       "<plotArea>", "<barChart>", "<pieChart>", "<lineChart>", "<scatterChart>", "<bubbleChart>",
                       "<surfaceChart>", "<dateAx>", "<catAx>", "<valAx>", "<axId val=\"", "<crossAx val=\"",
                       "<delete val=\"1\"/>", "<axPos val=\"", "<ser>", "<idx val=\"", "<order val=\"", "<tx>",
                       "<v>", "<cat>", "<val>", "<xVal>", "<yVal>", "<bubbleSize>", "<dPt>", "<explosion val=\"",
                       "<marker>", "<symbol val=\"", "<size val=\"", "<smooth", "<varyColors", "<dLbls>", "<dLbl>",
                       "<showVal", "<showCatName", "<showPercent", "<showSerName", "<dLblPos val=\"", "<separator>",
                       "<numFmt formatCode=\"", "<showLeaderLines", "<leaderLines>", "<title>", "<rich>", "<overlay",
                       "<datalabelsRange>", "Data!$A$1:$B$6", "Data!$B:$B"]


def chart_styles():
    """Small fragments of each reader; the first byte picks it."""
    fragments = [
        (0, '<spPr><solidFill><srgbClr val="FF0000"><alpha val="50000"/></srgbClr></solidFill>'
            '<ln w="12700" cmpd="dbl" cap="rnd"><solidFill><srgbClr val="0000FF"/></solidFill><prstDash val="dash"/>'
            '<miter lim="800000"/><headEnd type="arrow" len="lg"/><tailEnd type="oval"/></ln></spPr>'),
        (0, '<spPr><gradFill flip="x"><gsLst><gs pos="20000"><srgbClr val="0000FF"/></gs><gs pos="80000">'
            '<srgbClr val="FFFFFF"/></gs></gsLst><lin ang="5400000" scaled="1"/></gradFill><ln><noFill/></ln></spPr>'),
        (0, '<spPr><gradFill><gsLst><gs pos="0"><srgbClr val="000000"/></gs><gs pos="100000"><srgbClr val="FFFF00"/>'
            '</gs></gsLst><path path="rect"><fillToRect l="50000" t="50000" r="50000" b="50000"/></path>'
            '<tileRect l="-10000" r="-10000"/></gradFill></spPr>'),
        (0, '<spPr><pattFill prst="smGrid"><fgClr><srgbClr val="112233"/></fgClr><bgClr><srgbClr val="445566"/></bgClr>'
            '</pattFill><ln algn="in" cmpd="tri" w="50800"><solidFill><srgbClr val="00FF00"/></solidFill></ln></spPr>'),
        (0, '<spPr><blipFill><blip r:embed="rId1"><alphaModFix amt="40000"/></blip><tile sx="50000" sy="50000" '
            'tx="12700" flip="xy"/></blipFill><ln><solidFill><srgbClr val="000000"/></solidFill></ln></spPr>'),
        (0, '<spPr><blipFill><blip><qst target="medias/p1.png"/></blip><stretch><fillRect l="10000"/></stretch>'
            '</blipFill></spPr>'),
        (1, '<txPr><bodyPr rot="-5400000"/><p><pPr><defRPr sz="1200" b="1" u="sng" strike="sngStrike">'
            '<solidFill><srgbClr val="FF0000"/></solidFill><latin typeface="+mn-lt" charset="2"/></defRPr></pPr></p></txPr>'),
        (2, '<cat><numRef><f>Sheet1!$A$1:$A$9</f></numRef></cat>'),
        (2, '<val><strRef><f>[0]!Sales</f></strRef></val>'),
        (3, '<scaling><orientation val="maxMin"/><min val="20"/><max val="1e2"/></scaling>'),
        (4, '<manualLayout><layoutTarget val="inner"/><xMode val="edge"/><x val="0.1"/><y val="0.2"/>'
            '<w val="0.5"/><h val="0.6"/></manualLayout>'),
        (5, '<plotArea><barChart><varyColors val="1"/><ser><idx val="0"/><order val="0"/><tx><strRef><f>Data!$A$1</f>'
            '</strRef></tx><dPt><idx val="1"/><explosion val="30"/></dPt><dLbls><dLbl><idx val="2"/><showVal/></dLbl>'
            '<numFmt formatCode="0.0" sourceLinked="0"/><showCatName val="1"/><showPercent val="1"/></dLbls>'
            '<cat><strRef><f>Data!$A$1:$A$6</f></strRef></cat><val><numRef><f>Data!$B:$B</f></numRef></val></ser>'
            '<axId val="1"/><axId val="2"/></barChart><catAx><axId val="1"/><axPos val="b"/><crossAx val="2"/></catAx>'
            '<valAx><axId val="2"/><axPos val="l"/><crossAx val="1"/><scaling><orientation val="maxMin"/></scaling>'
            '</valAx></plotArea>'),
        (5, '<plotArea><pieChart><varyColors/><ser><idx val="-4"/><order val="0"/><explosion val="500"/>'
            '<marker><symbol val="x"/><size val="99"/></marker><val><numRef><f>Data!$A$1:$C$2</f></numRef></val>'
            '</ser><dLbls><showLeaderLines/></dLbls></pieChart></plotArea>'),
        (5, '<plotArea><bubbleChart><ser><idx val="0"/><order val="0"/><xVal><numRef><f>Data!$B$1:$B$6</f></numRef>'
            '</xVal><yVal><numRef><f>Data!$2:$2</f></numRef></yVal><bubbleSize/><smooth/></ser><axId val="1"/>'
            '</bubbleChart><valAx><axId val="1"/><delete val="1"/><axPos val="b"/><crossAx val="1"/></valAx>'
            '<scatterChart><ser><extLst><ext><datalabelsRange><f>Data!$A$1:$A$6</f></datalabelsRange></ext>'
            '</extLst></ser><axId val="1"/></scatterChart></plotArea>'),
        (6, '<title><tx><rich><bodyPr/><p><r><rPr sz="1400" b="1"/><t>One</t></r></p><p><r><t>Two</t></r></p>'
            '</rich></tx><layout><manualLayout><x val="0.2"/><y val="0.1"/></manualLayout></layout><overlay/></title>'),
        (6, '<title><tx><strRef><f>Data!$A$1:$B$3</f></strRef></tx><spPr><noFill/></spPr></title>'),
    ]
    for which, text in fragments:
        yield bytes([which]) + text.replace("<blip r:embed", '<blip xmlns:r="urn:r" r:embed').encode("utf-8")


def chart_part():
    """Whole chart parts in the own and the XLSX form."""
    plot = next(t for w, t in ((w, t) for w, t in _chart_style_fragments() if w == 5))
    yield ('<c:chartSpace xmlns:c="urn:c"><c:version val="1"/><c:style val="3"/><c:qst><c:name val="S"/>'
           '<c:position editAs="oneCell" l="5" w="952500" h="476250" pos="2,3"/></c:qst><c:chart>'
           '<c:autoTitleDeleted val="0"/>' + plot + '<c:plotVisOnly val="1"/><c:dispBlanksAs val="gap"/>'
           '</c:chart></c:chartSpace>').encode("utf-8")
    yield ('<chartSpace><date1904 val="0"/><AlternateContent><Fallback><style val="7"/></Fallback>'
           '</AlternateContent><qst><bounds l="10" t="0" r="110" b="60"/></qst><chart>' + plot +
           '</chart><spPr><noFill/></spPr></chartSpace>').encode("utf-8")
    yield from _bar_fixture_parts()
    yield from _point_group_parts()


POINT_GROUP_TOKENS = ["<areaChart>", "<radarChart>", "<grouping val=\"", "stacked", "percentStacked", "<dropLines>",
                      "<hiLowLines>", "<marker val=\"", "<scatterStyle val=\"", "lineMarker", "smoothMarker",
                      "<bubbleScale val=\"", "<showNegBubbles val=\"", "<sizeRepresents val=\"w\"/>",
                      "<radarStyle val=\"", "filled", "<bubble3D val=\"1\"/>", "span", "zero"]


def _point_group_parts():
    """The line, area, scatter, bubble and radar groups with their options, blanks shown each way."""
    series = ('<ser><idx val="{k}"/><order val="{k}"/>{inner}<cat><numRef><f>Data!$A$1:$A$6</f></numRef></cat>'
              '<val><numRef><f>Data!$B$1:$B$6</f></numRef></val></ser>')
    xy = ('<ser><idx val="{k}"/><order val="{k}"/>{inner}<xVal><numRef><f>Data!$B$1:$B$6</f></numRef></xVal>'
          '<yVal><numRef><f>Data!$B$2:$B$6</f></numRef></yVal>'
          '<bubbleSize><numRef><f>Data!$B$1:$B$6</f></numRef></bubbleSize></ser>')
    category_axes = ('<catAx><axId val="1"/><axPos val="b"/><crossAx val="2"/></catAx>'
                     '<valAx><axId val="2"/><axPos val="l"/><crossAx val="1"/><crossBetween val="midCat"/></valAx>')
    value_axes = ('<valAx><axId val="1"/><axPos val="b"/><crossAx val="2"/></valAx>'
                  '<valAx><axId val="2"/><axPos val="l"/><crossAx val="1"/></valAx>')
    labels = '<dLbls><showVal val="1"/><dLblPos val="t"/></dLbls>'
    marker = '<marker><symbol val="triangle"/><size val="9"/></marker><smooth val="1"/>'
    groups = [
        ("lineChart", '<grouping val="stacked"/><dropLines/><hiLowLines/><marker val="1"/><smooth/>', series, marker,
         category_axes),
        ("lineChart", '<grouping val="percentStacked"/>', series, labels, category_axes),
        ("areaChart", '<grouping val="standard"/><dropLines><spPr><ln w="9525"/></spPr></dropLines>', series, labels,
         category_axes),
        ("areaChart", '<grouping val="percentStacked"/>', series, "", category_axes),
        ("scatterChart", '<scatterStyle val="smoothMarker"/>', xy, marker + labels, value_axes),
        ("scatterChart", '<scatterStyle val="none"/>', xy, labels, category_axes),
        ("bubbleChart", '<bubbleScale val="250"/><showNegBubbles val="1"/><sizeRepresents val="w"/>', xy,
         '<bubble3D val="1"/>' + labels, value_axes),
        ("bubbleChart", '<bubbleScale val="900"/>', xy, "", value_axes),
        ("radarChart", '<radarStyle val="filled"/>', series, labels, category_axes),
        ("radarChart", '<radarStyle val="marker"/>', series, marker, category_axes),
    ]
    for (element, options, ser, inner, axes), blanks in zip(groups, ["gap", "span", "zero"] * 4):
        body = "".join(ser.format(k=k, inner=inner) for k in range(2))
        plot = ('<plotArea><{0}>{1}<varyColors val="0"/>{2}<axId val="1"/><axId val="2"/></{0}>{3}</plotArea>'
                .format(element, options, body, axes))
        yield ('<chartSpace><chart>' + plot + '<dispBlanksAs val="' + blanks + '"/></chart></chartSpace>').encode()


def _bar_fixture_parts():
    """The chart parts of the bar fixtures XlsxWriter writes (system Python, which holds it)."""
    import os
    import subprocess
    import tempfile
    import zipfile
    script = TESTS / "spreadsheet" / "paint" / "charts" / "bar_fixtures.py"
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    with tempfile.TemporaryDirectory() as folder:
        if subprocess.run([python, str(script), folder], capture_output=True).returncode != 0:
            return
        for package in sorted(pathlib.Path(folder).glob("*.xlsx")):
            with zipfile.ZipFile(package) as archive:
                for name in archive.namelist():
                    if name.startswith("xl/charts/chart"):
                        yield archive.read(name)


def _chart_style_fragments():
    for data in chart_styles():
        yield data[0], data[1:].decode("utf-8")


def dictionary_entry(token):
    """A token in libFuzzer's dictionary syntax: printable ASCII as is, any
    other byte of its UTF-8 form escaped."""
    out = ""
    for b in token.encode("utf-8"):
        c = chr(b)
        out += "\\" + c if c in '"\\' else c if 32 <= b < 127 else "\\x%02X" % b
    return '"%s"' % out


def dictionary(target):
    tokens = list({"formula": FORMULA_TOKENS, "numfmt": NUMFMT_TOKENS, "typed_value": TYPED_TOKENS,
                   "mfc_xml": MFC_XML_TOKENS, "chart_styles": CHART_STYLES_TOKENS,
                   "chart_part": CHART_STYLES_TOKENS + ["chartSpace", "qst", "bounds", "position", "editAs",
                                                       "AlternateContent", "Fallback", "plotVisOnly",
                                                       "dispBlanksAs", "autoTitleDeleted"] + POINT_GROUP_TOKENS}[target])
    if target == "formula":
        names = HERE.parents[2] / "src" / "spreadsheet" / "calc" / "localised_words" / "function-names.tsv"
        tokens += [row.split("\t")[0] + "(" for row in names.read_text(encoding="utf-8").splitlines()[1:]]
    return "".join(dictionary_entry(t) + "\n" for t in tokens)


def main():
    target, out, dict_file = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    make = {"formula": formulas, "numfmt": number_formats, "typed_value": typed_values, "mfc_xml": mfc_xml,
            "chart_styles": chart_styles, "chart_part": chart_part}[target]
    dict_file.write_text(dictionary(target), encoding="ascii")
    out.mkdir(parents=True, exist_ok=True)
    for data in make():
        # Named by content, as libFuzzer names its own finds.
        (out / ("seed-" + hashlib.sha1(data).hexdigest())).write_bytes(data)


if __name__ == "__main__":
    main()

// Worksheet parts, shared strings and the styles part.

#include "XlsxTestSupport.h"

#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <QJsonArray>

#include <functional>
#include <limits>

namespace {

// Builds small workbooks, writes them to bytes and checks those bytes twice: as XML text of single
// parts, and as values read back by openpyxl, LibreOffice or Gnumeric. Cell contents, sheet
// settings and list validations run as parameterized tables, where a case fills the sheet through
// a function and names the text expected. The remaining tests cover text escaping, shared strings,
// styles and opening in office suites. A cell information class that stands for an unlocked cell,
// and two helpers that fetch a sheet's XML or one cell of the read-back, serve these tests.
class UnlockedInfo : public PlainCellInfo {
public:
    // The copy is a newly constructed object and the flag is ignored, so nothing set on the source
    // object is carried over.
    TssCustomCellInfo* Clone(bool) const override { return new UnlockedInfo; }
};

// Writes the whole workbook again on each call. The sheet number counts from 1, as in the part
// names, while CellRead below counts sheets from 0.
QString SheetXml(TssWorkbook& workbook, int n = 1)
{
    return ReadPackage(WritePackageBytes(workbook)).Text(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n));
}

// A sheet or cell missing from the read-back gives an empty object, whose fields are undefined. A
// comparison with an expected value then fails instead of crashing.
QJsonObject CellRead(const QJsonObject& read, const char* ref, int sheet = 0)
{
    return SheetRead(read, sheet)["cells"].toObject()[QLatin1String(ref)].toObject();
}

// A cell's content, its element in the worksheet and what openpyxl reads.
struct CellCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char* name;
    std::function<void(TssSheet*)> fill; // fills A1 (and helpers elsewhere)
    // Matched as a substring of the sheet's XML, so a case may give just the part that matters,
    // such as the v element or t="s".
    const char* element;                 // the "c" element of A1
    // A formula is read as its text with the equals sign, not as a result.
    QJsonValue read;                     // openpyxl's value of A1
};

class XlsxCells : public ::testing::TestWithParam<CellCase> {};

// The XML check and the read-back use the same bytes, so a failure in only one of them tells
// whether the writer's text or its meaning to a reader has changed.
TEST_P(XlsxCells, WrittenAsReadersExpect)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    GetParam().fill(s);
    const QByteArray bytes = WritePackageBytes(t.workbook);
    const QString xml = ReadPackage(bytes).Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(xml.contains(QLatin1String(GetParam().element))) << xml.toStdString();
    const QJsonObject read = CheckPackage(bytes);
    EXPECT_EQ(CellRead(read, "A1")["v"], GetParam().read) << QJsonDocument(read).toJson().toStdString();
}

// Texts are written as t="s" with an index, here 0 because the sheet holds a single text; the text
// itself is checked through the read-back. The text of 32767 characters is the longest a cell may
// hold and must come back whole. Infinities and NaN have no number form in the file and become
// #NUM!, while the engine's own circular error becomes #VALUE!, which other readers know.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxCells,
    ::testing::Values(
        CellCase{"Number", [](TssSheet* s) { SetNumber(s, 1, 1, 2.5); }, "<c r=\"A1\" s=\"0\"><v>2.5</v></c>", 2.5},
        // 0.1 + 0.2 needs 17 digits to read back as itself.
        CellCase{"ShortestRoundTrip", [](TssSheet* s) { SetNumber(s, 1, 1, 0.1 + 0.2); },
                 "<v>0.30000000000000004</v>", 0.1 + 0.2},
        CellCase{"Boolean", [](TssSheet* s) { s->Cells().Values().SetValue(1, 1, TssValue::CreateBoolean(true)); },
                 "<c r=\"A1\" s=\"0\" t=\"b\"><v>1</v></c>", true},
        CellCase{"StandardError", [](TssSheet* s) { s->Cells().Values().SetValue(1, 1, TssValue::CreateError(errDiv0)); },
                 "<c r=\"A1\" s=\"0\" t=\"e\"><v>#DIV/0!</v></c>", QStringLiteral("#DIV/0!")},
        // Numbers without a SpreadsheetML text are the error the engine gives them.
        CellCase{"NotANumber", [](TssSheet* s) { SetNumber(s, 1, 1, std::numeric_limits<double>::quiet_NaN()); },
                 "<c r=\"A1\" s=\"0\" t=\"e\"><v>#NUM!</v></c>", QStringLiteral("#NUM!")},
        CellCase{"PlusInfinity", [](TssSheet* s) { SetNumber(s, 1, 1, std::numeric_limits<double>::infinity()); },
                 "<c r=\"A1\" s=\"0\" t=\"e\"><v>#NUM!</v></c>", QStringLiteral("#NUM!")},
        CellCase{"MinusInfinity", [](TssSheet* s) { SetNumber(s, 1, 1, -std::numeric_limits<double>::infinity()); },
                 "<c r=\"A1\" s=\"0\" t=\"e\"><v>#NUM!</v></c>", QStringLiteral("#NUM!")},
        CellCase{"OwnErrorAsValue", [](TssSheet* s) { s->Cells().Values().SetValue(1, 1, TssValue::CreateError(errCircle)); },
                 "<c r=\"A1\" s=\"0\" t=\"e\"><v>#VALUE!</v></c>", QStringLiteral("#VALUE!")},
        CellCase{"BlanksKept", [](TssSheet* s) { SetText(s, 1, 1, QStringLiteral("  two  ")); },
                 "<c r=\"A1\" s=\"0\" t=\"s\"><v>0</v></c>", QStringLiteral("  two  ")},
        CellCase{"FormulaWithoutValue",
                 [](TssSheet* s) {
                     // B1 holds 3 so that the formula has an operand. The expected element has an
                     // f but no v, so the result 6 is not stored in the file.
                     SetNumber(s, 2, 1, 3);
                     SetInput(s, 1, 1, QStringLiteral("=B1*2"));
                 },
                 "<c r=\"A1\" s=\"0\"><f>B1*2</f></c>", QStringLiteral("=B1*2")},
        CellCase{"AliasLosesPrefix",
                 [](TssSheet* s) {
                     SetNumber(s, 2, 1, 3);
                     // The prefix belongs to this program's function names. Only the bare SUM is
                     // written, since other readers would not know the prefixed name.
                     SetInput(s, 1, 1, QStringLiteral("=HXMS.SUM(B1,1)"));
                 },
                 "<f>SUM(B1,1)</f>", QStringLiteral("=SUM(B1,1)")},
        CellCase{"NonBmpKept", [](TssSheet* s) { SetText(s, 1, 1, QString::fromUtf8("x\xF0\x9F\x98\x80y")); }, "t=\"s\"",
                 QString::fromUtf8("x\xF0\x9F\x98\x80y")},
        CellCase{"LongestText", [](TssSheet* s) { SetText(s, 1, 1, QString(32767, QLatin1Char('z'))); }, "t=\"s\"",
                 QString(32767, QLatin1Char('z'))},
        CellCase{"MarkupEscaped", [](TssSheet* s) { SetText(s, 1, 1, QStringLiteral("<a & \"b\">")); }, "t=\"s\"",
                 QStringLiteral("<a & \"b\">")}),
    [](const auto& info) { return std::string(info.param.name); });

// A cell's content, the text it gives in the worksheet or shared strings,
// and what LibreOffice shows (openpyxl's read too where it is given: openpyxl
// does not undo the "_xHHHH_" escapes). One workbook holds every case, one
// row each, so that LibreOffice starts once.
struct OfficeCellCase {
    const char* name;
    std::function<void(TssSheet*, int)> fill; // fills column A of the row
    // Searched in the worksheet and the shared strings joined together, so a case need not say
    // which of the two parts holds it.
    QString written;
    // May differ from what was put in the cell, as with a carriage return or a text that is cut.
    QString shown;
    // Undefined means that openpyxl's value is not compared for this case.
    QJsonValue openpyxl = QJsonValue::Undefined;
};

QString Repeated(char c, int count) { return QString(count, QLatin1Char(c)); }

// Builds a case that leaves openpyxl's value undefined. The text is captured by value because the
// function runs later, after the caller's temporary strings are gone.
OfficeCellCase TextCase(const char* name, const QString& text, const QString& written, const QString& shown)
{
    return {name, [text](TssSheet* s, int row) { SetText(s, 1, row, text); }, written, shown};
}

// Every case is filled into its own row of column A, so a case's position in the table is also its
// row in each read-back.
TEST(XlsxOfficeCells, ReadBackAsTheModelHoldsThem)
{
    // A text that looks like an escape has its first underscore escaped: _x0041_ would be read as
    // the letter A, so it is written as _x005F_x0041_. Lookalikes with too few digits, a capital
    // X, a digit that is not hexadecimal or no closing underscore stay as they are. In the last
    // case 32766 letters and a surrogate pair make 32768 units; a cut at 32767 would leave half a
    // pair, so 32766 are written.
    const std::vector<OfficeCellCase> cases{
        {"NotANumber", [](TssSheet* s, int row) { SetNumber(s, 1, row, std::numeric_limits<double>::quiet_NaN()); },
         QStringLiteral("t=\"e\"><v>#NUM!</v>"), QStringLiteral("#NUM!"), QStringLiteral("#NUM!")},
        TextCase("ControlCharacters", QStringLiteral("a\x01" "b\x1F" "c"), QStringLiteral("<t>a_x0001_b_x001F_c</t>"),
                 QStringLiteral("a\x01" "b\x1F" "c")),
        // XML readers would turn a written CR into LF; TAB and LF stay as they are.
        // LibreOffice keeps no CR in a cell.
        TextCase("LineBreaks", QStringLiteral("a\r\nb\tc"), QStringLiteral("<t>a_x000D_\nb\tc</t>"),
                 QStringLiteral("a\nb\tc")),
        TextCase("EscapeLookalikes", QStringLiteral("_x005F_ _x0041_ _x00e9_"),
                 QStringLiteral("<t>_x005F_x005F_ _x005F_x0041_ _x005F_x00e9_</t>"),
                 QStringLiteral("_x005F_ _x0041_ _x00e9_")),
        TextCase("NotEscapeLookalikes", QStringLiteral("_x41_ _X0041_ _x004G_ __x0041"),
                 QStringLiteral("<t>_x41_ _X0041_ _x004G_ __x0041</t>"), QStringLiteral("_x41_ _X0041_ _x004G_ __x0041")),
        {"LongTextCut", [](TssSheet* s, int row) { SetText(s, 1, row, Repeated('z', 40000)); },
         QStringLiteral("<t>") + Repeated('z', 32767) + QStringLiteral("</t>"), Repeated('z', 32767), Repeated('z', 32767)},
        // The cut falls inside a character outside the basic plane: the whole character goes.
        TextCase("LongTextCutBeforeSurrogates",
                 Repeated('y', 32766) + QString::fromUtf8("\xF0\x9F\x98\x80") + Repeated('y', 10),
                 QStringLiteral("<t>") + Repeated('y', 32766) + QStringLiteral("</t>"), Repeated('y', 32766)),
    };
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    // Cell rows count from 1 and the table from 0, hence the added one.
    for (size_t i = 0; i < cases.size(); ++i)
        cases[i].fill(s, int(i) + 1);
    const QByteArray bytes = WritePackageBytes(t.workbook);
    const TPackage p = ReadPackage(bytes);
    // The error case shows up in the worksheet and the text cases in the shared strings.
    const QString parts = p.Text(QStringLiteral("xl/worksheets/sheet1.xml")) + p.Text(QStringLiteral("xl/sharedStrings.xml"));
    const QJsonObject read = CheckPackage(bytes, TOfficeCheck::LibreOfficeOnly);
    // The office read-back is nested as tool, sheet, row, column; this takes LibreOffice's rows of
    // the first sheet.
    const QJsonArray rows = read["office"].toObject()["soffice"].toArray().at(0).toArray();
    // The loop below pairs rows with cases by index, so a missing or extra row would compare the
    // wrong ones.
    ASSERT_EQ(rows.size(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        // Names the case in failure messages, since all of them share this one test.
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(parts.contains(cases[i].written));
        EXPECT_EQ(rows.at(qsizetype(i)).toArray().at(0).toString(), cases[i].shown);
        // The temporary Latin-1 bytes live until the end of the whole statement, so the pointer
        // handed to CellRead stays valid during the call.
        if (!cases[i].openpyxl.isUndefined())
            EXPECT_EQ(CellRead(read, QStringLiteral("A%1").arg(i + 1).toLatin1().constData())["v"], cases[i].openpyxl);
    }
}

// A cell's text ends at its first NUL in the model; the escapes still carry
// any character XML cannot hold.
TEST(XlsxSharedStrings, EscapesCharactersXmlCannotHold)
{
    // Added to the texts as a QChar, because a NUL inside a char literal would end the string for
    // functions that stop at the terminator.
    const QChar nul(0);
    struct Case {
        QString text;
        QString written;
    };
    // The function is called directly, since a text with a NUL would not get through the model
    // whole. In the fifth case the typed lookalike _x0000_ gets its underscore escaped while the
    // real NUL becomes _x0000_, so a reader can tell them apart. Tab and line feed are legal in
    // XML and stay, and so does the unfinished _x00.
    for (const Case& c : {Case{QStringLiteral("a") + nul + QStringLiteral("b"), QStringLiteral("a_x0000_b")},
                          Case{QString(nul), QStringLiteral("_x0000_")},
                          Case{QStringLiteral("\x0B\x0C"), QStringLiteral("_x000B__x000C_")},
                          Case{QString(QChar(0xFFFE)) + QChar(0xFFFF), QStringLiteral("_xFFFE__xFFFF_")},
                          Case{QStringLiteral("_x0000_") + nul, QStringLiteral("_x005F_x0000__x0000_")},
                          Case{QStringLiteral("plain\ttext\n"), QStringLiteral("plain\ttext\n")},
                          Case{QStringLiteral("_x00"), QStringLiteral("_x00")}})
        EXPECT_EQ(TssXLSXWriter::EscapedCellText(c.text), c.written) << c.written.toStdString();
}

// Both sheets draw on one table, numbered in order of first use: "same" from the first sheet gets
// 0 and " lead" gets 1.
TEST(XlsxSharedStrings, OneIndexPerTextAcrossSheetsAndPreserveOnT)
{
    TestWorkbook t;
    SetText(t.AddSheet(), 1, 1, QStringLiteral("same"));
    TssSheet* b = t.AddSheet();
    SetText(b, 1, 1, QStringLiteral(" lead"));
    SetText(b, 2, 1, QStringLiteral("same"));
    const TPackage p = ReadPackage(WritePackageBytes(t.workbook));
    // Matching the end of the part shows that no third entry follows for the repeated text. The
    // preserve attribute is needed because readers may otherwise drop the leading blank.
    EXPECT_TRUE(p.Text("xl/sharedStrings.xml")
                    .endsWith(QLatin1String("<si><t>same</t></si><si><t xml:space=\"preserve\"> lead</t></si></sst>")))
        << p.Text("xl/sharedStrings.xml").toStdString();
    // The second sheet's B1 points back to entry 0, which the first sheet created.
    EXPECT_TRUE(p.Text("xl/worksheets/sheet2.xml").contains(QLatin1String("<c r=\"B1\" s=\"0\" t=\"s\"><v>0</v></c>")));
}

// Other readers do not know the program's own function, so no formula is written for it, while the
// cell element itself must remain.
TEST(XlsxSheet, OwnFunctionCellWritesItsValue)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet();
    SetInput(s, 1, 1, QStringLiteral("=OMBPATNUM()"));
    const QString xml = SheetXml(t.workbook);
    EXPECT_FALSE(xml.contains(QLatin1String("<f>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QLatin1String("<c r=\"A1\""))) << xml.toStdString();
}

// The sheet's settings and the element each gives.
struct SheetCase {
    const char* name;
    std::function<void(TssSheet*)> setup;
    // Substrings that must each occur somewhere in the sheet's XML; their order is not checked.
    std::vector<const char*> present;
    // Guards against elements written for settings left at their defaults, such as a zoom or a
    // pane on an empty sheet.
    std::vector<const char*> absent;
};

class XlsxSheetSettings : public ::testing::TestWithParam<SheetCase> {};

// The package is also read back at the end, but the values from that reading are not compared; the
// settings are judged by the XML alone.
TEST_P(XlsxSheetSettings, Elements)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    GetParam().setup(s);
    const QByteArray bytes = WritePackageBytes(t.workbook);
    const QString xml = ReadPackage(bytes).Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char* text : GetParam().present)
        EXPECT_TRUE(xml.contains(QLatin1String(text))) << text << "\n" << xml.toStdString();
    for (const char* text : GetParam().absent)
        EXPECT_FALSE(xml.contains(QLatin1String(text))) << text;
    CheckPackage(bytes);
}

// Header indexes count from 0 and the file from 1: column 1 gives min="2" and row 3 gives r="4".
// The width 9.14 is 64 / 7 to two places. Two frozen rows make A3 the first cell that scrolls.
// Colors in the model keep red in the lowest byte, so 0x0000FF is written as FFFF0000, opaque red.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxSheetSettings,
    ::testing::Values(
        SheetCase{"Empty", [](TssSheet*) {}, {"<sheetViews>", "<sheetFormatPr ", "<sheetData/>"}, {"zoomScale", "<pane"}},
        SheetCase{"Zoom85", [](TssSheet* s) { s->SetZoom(85); }, {"zoomScale=\"85\" zoomScaleNormal=\"85\""}, {}},
        SheetCase{"TwoFrozenRows", [](TssSheet* s) { s->SetFlapRow(2); },
                  {"<pane ySplit=\"2\" topLeftCell=\"A3\" state=\"frozen\"/>"}, {"xSplit"}},
        SheetCase{"ColumnOf64Pixels", [](TssSheet* s) { s->ColHeader().SetSize(1, 64); },
                  {"<col min=\"2\" max=\"2\" width=\"9.14\" customWidth=\"1\"/>"}, {}},
        SheetCase{"HiddenRowWithoutCells", [](TssSheet* s) { s->RowHeader().SetVisible(3, false); },
                  {"<row r=\"4\" hidden=\"1\"/>"}, {}},
        SheetCase{"MergedOnce",
                  [](TssSheet* s) {
                      SetNumber(s, 1, 1, 1);
                      // Unlike the header indexes, the points of a merged range count from 1, so
                      // (1,1) to (2,2) is A1:B2.
                      s->Cells().MergedCells().Add(TssRect{ssPoint(1, 1), ssPoint(2, 2)});
                  },
                  {"<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>"}, {}},
        SheetCase{"TabColor", [](TssSheet* s) { s->SetTabColor(0x0000FF); },
                  {"<sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr>"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fixes the smallest styles part a workbook gets, so any extra default font, border or cell format
// shows up here.
TEST(XlsxStyles, MinimalPartForAnUnstyledWorkbook)
{
    TestWorkbook t;
    SetNumber(t.AddSheet(), 1, 1, 1);
    const QString styles = ReadPackage(WritePackageBytes(t.workbook)).Text(QStringLiteral("xl/styles.xml"));
    // The closing bracket in the searched text keeps the enclosing fonts element from being
    // counted.
    EXPECT_EQ(styles.count(QLatin1String("<font>")), 1);
    // SpreadsheetML reserves the first two fills for none and gray125, so both are written even
    // when no cell has a fill.
    EXPECT_TRUE(styles.contains(QLatin1String(
        "<fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>")));
    EXPECT_TRUE(styles.contains(QLatin1String(
        "<borders><border><left/><right/><top/><bottom/><diagonal/></border></borders>")));
    // The cell format refers to entry 0 of every list and, through xfId, to the one base format,
    // so these lists must never be empty.
    EXPECT_TRUE(styles.contains(QLatin1String(
        "<cellStyleXfs><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><alignment vertical=\"center\"/></xf></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><alignment vertical=\"center\"/></xf></cellXfs>")))
        << styles.toStdString();
    EXPECT_FALSE(styles.contains(QLatin1String("numFmts")));
    EXPECT_FALSE(styles.contains(QLatin1String("dxfs")));
}

// Each row carries one styling feature, so a wrong value in the read-back points to a single
// cause. Rows 4 and 6 get other contents below, and row 8 stays plain.
TEST(XlsxStyles, FormatsFontsFillsBordersAndProtection)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    TNumberFormatter& formatter = t.workbook.NumberFormatter();
    for (int row = 1; row <= 8; ++row)
        SetNumber(s, 1, row, 1234.5);
    // This pattern is the built-in format 4, which is used by its number and needs no numFmt
    // entry; the check for the missing formatCode below relies on that.
    s->Cells().NumberFormats().SetNumberFormat(1, 1, formatter.RegisterFormat(QStringLiteral("#,##0.00")));
    s->Cells().NumberFormats().SetNumberFormat(1, 2, formatter.RegisterFormat(QStringLiteral("0.000")));
    // The brackets are inside quotes and are literal text, so they must not be taken for a color
    // or a condition.
    s->Cells().NumberFormats().SetNumberFormat(1, 3, formatter.RegisterFormat(QStringLiteral("\"[x]\"0")));
    s->Cells().Values().GetValue(1, 4)->SetNumber(0.25);
    // The cell has no number format of its own; its kind alone must lead to the 0% read back for
    // A4.
    s->Cells().Values().GetValue(1, 4)->SetNumberKind(TssNumberKind::Percent);
    TssStyleCache& cache = t.workbook.StyleCache();
    // Starting from a copy of the default record leaves only the font, background and one border
    // edge different.
    TssCellStyleRec rec = *cache.GetDefaultRec();
    // The color 0x0000FF has red in the lowest byte and is read back as FFFF0000.
    rec.Font = cache.FindOrAddFont(QStringLiteral("Arial"), fsBold, 0x0000FF, 0, 12, 0);
    rec.BackgroundColor = 0x00FF00;
    // Edge 0 is the left one in the file. Only its line style is set, and the color is written as
    // automatic.
    rec.Borders.Edges[0].LineStyle = lsThin;
    s->Cells().SetStyleRec(1, 5, cache.InternStyle(rec, nullptr));
    SetText(s, 1, 6, QStringLiteral("q"));
    // The mark belongs to the cell's value, so the text is set first and the value is then fetched
    // and changed.
    s->Cells().Values().GetValue(1, 6)->SetQuotePrefix(true);
    s->Cells().CellInfos().SetCellInfo(1, 7, new UnlockedInfo);

    const QByteArray bytes = WritePackageBytes(t.workbook);
    const QString styles = ReadPackage(bytes).Text(QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QLatin1String("<numFmt numFmtId=\"82\" formatCode=\"0.000\"/>"))) << styles.toStdString();
    EXPECT_FALSE(styles.contains(QLatin1String("numFmtId=\"4\" formatCode")));
    EXPECT_TRUE(styles.contains(QLatin1String("<left style=\"thin\"><color auto=\"1\"/></left>")));
    EXPECT_TRUE(styles.contains(QLatin1String("applyProtection=\"1\"")));
    const QJsonObject read = CheckPackage(bytes);
    struct Expect {
        const char* ref;
        const char* key;
        QJsonValue value;
    };
    // A1 is checked for its lock as well, to show that unlocking A7 did not reach other cells.
    for (const Expect& e : {Expect{"A1", "fmt", "#,##0.00"}, Expect{"A2", "fmt", "0.000"}, Expect{"A3", "fmt", "\"[x]\"0"},
                            Expect{"A4", "fmt", "0%"}, Expect{"A6", "quote", true}, Expect{"A7", "locked", false},
                            Expect{"A1", "locked", true}}) {
        EXPECT_EQ(CellRead(read, e.ref)[QLatin1String(e.key)], e.value) << e.ref << " " << e.key;
    }
    const QJsonArray font = CellRead(read, "A5")["font"].toArray();
    // The entries are read by position: 0 is the name, 2 bold and 4 the color. A different length
    // would mean that these positions no longer hold.
    ASSERT_EQ(font.size(), 5);
    EXPECT_EQ(font[0].toString(), QStringLiteral("Arial"));
    EXPECT_TRUE(font[2].toBool());
    EXPECT_EQ(font[4].toString(), QStringLiteral("FFFF0000"));
    EXPECT_EQ(CellRead(read, "A5")["fill"].toArray().at(1).toString(), QStringLiteral("FF00FF00"));
    EXPECT_EQ(CellRead(read, "A5")["border"].toArray().at(0).toString(), QStringLiteral("thin"));
}

// One small sheet mixes a number, a text, a Boolean, an error and a formula with a frozen row and
// a print area, and two suites must agree on its values.
TEST(XlsxOffice, SuitesOpenAndReadTheSameValues)
{
    TestWorkbook t;
    // A name that needs quotes (Gnumeric refuses doubled apostrophes in any
    // package's names, so the blank is the case both suites can read).
    TssSheet* s = t.AddSheet(QStringLiteral("Sales data"));
    SetNumber(s, 1, 1, 0.1 + 0.2);
    SetText(s, 2, 1, QStringLiteral(" lead"));
    s->Cells().Values().SetValue(3, 1, TssValue::CreateBoolean(false));
    s->Cells().Values().SetValue(4, 1, TssValue::CreateError(errNotSupported));
    SetNumber(s, 1, 2, 4);
    // The file carries no result for a formula, so 40, from 4 * 10, shows that the suite
    // calculated it.
    SetInput(s, 2, 2, QStringLiteral("=A2*10"));
    s->SetFlapRow(1);
    // The print area's corners count from 0; the cells filled are A1:D2, that is columns 0 to 3
    // and rows 0 to 1.
    s->PrintArea().SetRect(TRect{0, 0, 3, 1});
    const QJsonObject read = CheckPackage(WritePackageBytes(t.workbook), true);
    const QJsonObject office = read["office"].toObject();
    for (const QString tool : {QStringLiteral("soffice"), QStringLiteral("ssconvert")}) {
        const QJsonArray rows = office[tool].toArray().at(0).toArray();
        // Stops here if a tool gave no rows, so that its absence is reported once and by name.
        ASSERT_GE(rows.size(), 2) << tool.toStdString();
        // The suites print 15 significant digits: equal within a few units in the last place.
        EXPECT_DOUBLE_EQ(rows.at(0).toArray().at(0).toString().toDouble(), 0.1 + 0.2) << tool.toStdString();
        EXPECT_EQ(rows.at(0).toArray().at(1).toString(), QStringLiteral(" lead")) << tool.toStdString();
        EXPECT_EQ(rows.at(0).toArray().at(3).toString(), QStringLiteral("#VALUE!")) << tool.toStdString();
        EXPECT_EQ(rows.at(1).toArray().at(1).toString(), QStringLiteral("40")) << tool.toStdString();
    }
}

} // namespace

namespace {

// A list validation on A1 (and copies of it further down) with or without a
// repeated row pattern, and the validations the sheet gets.
struct ValidationCase {
    const char* name;
    int masterRows; // 0: no pattern
    // Rows of column A that share the one data source, counted from 1.
    std::vector<int> rows;
    // A bar separates validations, while a blank separates ranges inside a single validation.
    const char* sqrefs;
};

class XlsxValidations : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(XlsxValidations, FollowPatterns)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    // Created once for A1 and then assigned to each listed row, so all cells point to the same
    // source object.
    TssDataSource* source = s->AddDataSource(
        TssDataSource::CreateFixedList(TssCell(s, 1, 1), {QStringLiteral("yes"), QStringLiteral("no")}));
    for (const int row : GetParam().rows)
        s->Cells().DataSources().SetDataSource(1, row, source);
    TssXSLXQstExportInfos infos;
    // A pattern names its sheet, the master rows and the whole area they repeat over, here columns
    // A to C down to row 10.
    if (GetParam().masterRows > 0)
        infos.PatternInfos.push_back({s, TssRect{ssPoint(1, 1), ssPoint(3, GetParam().masterRows)},
                                      TssRect{ssPoint(1, 1), ssPoint(3, 10)}});
    const QByteArray bytes = WritePackageBytes(t.workbook, &infos);
    const QString xml = ReadPackage(bytes).Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    QStringList sqrefs;
    // The searched text is 7 characters long, so a value starts at 7 past the match and runs to
    // the next quote. Any element with such an attribute would be collected, not just validations.
    for (qsizetype at = xml.indexOf(QLatin1String("sqref=\"")); at >= 0; at = xml.indexOf(QLatin1String("sqref=\""), at + 1))
        sqrefs << xml.mid(at + 7, xml.indexOf(QLatin1Char('"'), at + 7) - at - 7);
    EXPECT_EQ(sqrefs.join(QLatin1Char('|')), QLatin1String(GetParam().sqrefs)) << xml.toStdString();
    CheckPackage(bytes);
}

// Without a pattern each cell keeps its own validation. A master of one row repeats without gaps,
// so its cells join into A1:A10 and the copies in rows 2 and 3 add nothing. A master of two rows
// has the list only in its first, so steps of 2 up to row 10 give rows 1, 3, 5, 7 and 9 in one
// validation.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxValidations,
    ::testing::Values(ValidationCase{"NoPatternEachCell", 0, {1, 3}, "A1|A3"},
                      ValidationCase{"OneRowMasterCoversArea", 1, {1, 2, 3}, "A1:A10"},
                      ValidationCase{"TwoRowMasterListsRepetitions", 2, {1, 3}, "A1 A3 A5 A7 A9"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The worksheet parts: cells of every kind, the sheet's settings and what
// readers make of them.

#include "XlsxTestSupport.h"

#include <QJsonArray>

#include <functional>
#include <limits>

namespace {

// Writes the whole package anew on each call; `n` is the number in the part's file name and counts
// from 1.
QString SheetXml(TssWorkbook& workbook, int n = 1)
{
    return ReadPackage(WritePackageBytes(workbook)).Text(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n));
}

// The package of a workbook of one sheet, "Data", as `fill` makes it.
QByteArray DataSheetPackage(const std::function<void(TssSheet*)>& fill)
{
    // The workbook ends with this call, so `fill` must not keep the sheet pointer it is given.
    TestWorkbook t;
    fill(t.AddSheet(QStringLiteral("Data")));
    return WritePackageBytes(t.workbook);
}

// A cell's content, its element in the worksheet and what openpyxl reads.
struct CellCase {
    const char* name;
    std::function<void(TssSheet*)> fill; // fills A1 (and helpers elsewhere)
    // Searched for as plain text anywhere in the sheet's XML, so a fragment is enough. Cases that
    // give just t="s" show that the cell points to a shared string and leave the text itself to
    // `read`.
    const char* element;                 // the "c" element of A1
    QJsonValue read;                     // openpyxl's value of A1
};

class XlsxCells : public ::testing::TestWithParam<CellCase> {};

// Each case is judged twice: by the exact markup, and by the value openpyxl gets from it. The
// second catches markup that looks right but points to the wrong shared string.
TEST_P(XlsxCells, WrittenAsReadersExpect)
{
    const QByteArray bytes = DataSheetPackage(GetParam().fill);
    const QString xml = ReadPackage(bytes).Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(xml.contains(QLatin1String(GetParam().element))) << xml.toStdString();
    const QJsonObject read = CheckPackage(bytes);
    EXPECT_EQ(CellRead(read, "A1")["v"], GetParam().read) << QJsonDocument(read).toJson().toStdString();
}

// The last argument is what openpyxl returns. It gives a formula with its "=" although the f
// element holds none, and a shared text resolved from its index. An error with no SpreadsheetML
// text of its own, such as errCircle, is written as #VALUE!. LongestText sits exactly on the limit
// of 32,767 UTF-16 units and must come through uncut.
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
                     // B1 is the helper the formula refers to; points are column first, so (2, 1)
                     // is B1.
                     SetNumber(s, 2, 1, 3);
                     SetInput(s, 1, 1, QStringLiteral("=B1*2"));
                 },
                 "<c r=\"A1\" s=\"0\"><f>B1*2</f></c>", QStringLiteral("=B1*2")},
        CellCase{"AliasLosesPrefix",
                 [](TssSheet* s) {
                     SetNumber(s, 2, 1, 3);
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
    // Looked for in the worksheet and the shared strings joined together, since errors stand in
    // the first and texts in the second.
    QString written;
    QString shown;
    // Undefined means "do not compare". The default has to be spelled out because a QJsonValue
    // built without arguments is null, which would be compared.
    QJsonValue openpyxl = QJsonValue::Undefined;
};

QString Repeated(char c, int count) { return QString(count, QLatin1Char(c)); }

// The text is captured by value: the case's function runs after this call, when the argument it
// came from is gone. The openpyxl value stays undefined.
OfficeCellCase TextCase(const char* name, const QString& text, const QString& written, const QString& shown)
{
    return {name, [text](TssSheet* s, int row) { SetText(s, 1, row, text); }, written, shown};
}

TEST(XlsxOfficeCells, ReadBackAsTheModelHoldsThem)
{
    // Literals such as "a\x01" "b" are split because a hex escape would swallow the following b as
    // another digit. A text that already looks like an escape gets its underscore escaped: _x0041_
    // becomes _x005F_x0041_, while _x41_ has too few digits and stays. In the last case the emoji
    // takes units 32,767 and 32,768, so a cut at 32,767 would halve it; 32,766 units remain.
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
    for (size_t i = 0; i < cases.size(); ++i)
        cases[i].fill(s, int(i) + 1);
    const QByteArray bytes = WritePackageBytes(t.workbook);
    const TPackage p = ReadPackage(bytes);
    const QString parts = p.Text(QStringLiteral("xl/worksheets/sheet1.xml")) + p.Text(QStringLiteral("xl/sharedStrings.xml"));
    const QJsonObject read = CheckPackage(bytes, TOfficeCheck::LibreOfficeOnly);
    // The first element is the workbook's one sheet, as an array of rows, each an array of cell
    // texts.
    const QJsonArray rows = read["office"].toObject()["soffice"].toArray().at(0).toArray();
    // Fatal on purpose: the loop below indexes the rows by case, and case i was filled into row i
    // + 1.
    ASSERT_EQ(rows.size(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(parts.contains(cases[i].written));
        EXPECT_EQ(rows.at(qsizetype(i)).toArray().at(0).toString(), cases[i].shown);
        if (!cases[i].openpyxl.isUndefined())
            EXPECT_EQ(CellRead(read, QStringLiteral("A%1").arg(i + 1).toLatin1().constData())["v"], cases[i].openpyxl);
    }
}

// A function of the engine's own must not reach the file as a formula. The second check makes sure
// that the cell itself is still written and was not dropped along with it.
TEST(XlsxWorksheet, OwnFunctionCellWritesItsValue)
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
    // Every one of these fragments has to occur in the sheet's XML, and none of those in `absent`.
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

class XlsxSheetSettings : public ::testing::TestWithParam<SheetCase> {};

TEST_P(XlsxSheetSettings, Elements)
{
    const QByteArray bytes = DataSheetPackage(GetParam().setup);
    const QString xml = ReadPackage(bytes).Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char* text : GetParam().present)
        EXPECT_TRUE(xml.contains(QLatin1String(text))) << text << "\n" << xml.toStdString();
    for (const char* text : GetParam().absent)
        EXPECT_FALSE(xml.contains(QLatin1String(text))) << text;
    // Finding the fragments does not show that the part is well formed or that openpyxl loads it;
    // this call does.
    CheckPackage(bytes);
}

// Header indexes count from 0, unlike cell points: column 1 is written as min="2" and row 3 as
// r="4". The width is 64 / 7, rounded to 9.14. Two frozen rows put the scrolling pane's first cell
// at A3. The tab colour holds red in its lowest byte, so 0x0000FF is written as FFFF0000, with
// opaque alpha in front. The empty sheet shows that a default zoom and an unfrozen view leave no
// trace.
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
                      // Both corners belong to the merged range, and points count from 1: (1, 1)
                      // to (2, 2) is A1:B2.
                      s->Cells().MergedCells().Add(TssRect{ssPoint(1, 1), ssPoint(2, 2)});
                  },
                  {"<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>"}, {}},
        SheetCase{"TabColor", [](TssSheet* s) { s->SetTabColor(0x0000FF); },
                  {"<sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr>"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

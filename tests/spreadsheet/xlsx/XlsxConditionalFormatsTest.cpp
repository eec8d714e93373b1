// Conditional formats in the package: their differential styles in the styles
// part, the worksheet's conditionalFormatting elements and the extension block
// of the later schema, as readers bind them.

#include "XlsxTestSupport.h"

#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QJsonArray>
#include <QImage>
#include <QTemporaryDir>

#include <tuple>

namespace {

constexpr TssColor kRed = 0x0000FF;
constexpr TssColor kGreen = 0x00FF00;

struct CfFixture {
    TestWorkbook t;
    TssSheet* sheet = t.AddSheet(QStringLiteral("CF"));
    std::vector<TssMFCStyle> dxfs;

    CfFixture()
    {
        TssMFCStyle boldRed;
        boldRed.SetFontColor(kRed);
        boldRed.SetBoldItalic(fsBold);
        TssMFCStyle greenFill;
        greenFill.SetPatternType(fsSolid);
        greenFill.SetBackColor(kGreen);
        TssMFCStyle empty;
        dxfs = {boldRed, greenFill, empty};
        for (int row = 1; row <= 10; ++row)
            for (int col = 1; col <= 6; ++col)
                SetNumber(sheet, col, row, row);
    }
};

TEST(XlsxConditionalFormats, EveryRuleKindIsWrittenAndReadBack)
{
    CfFixture fx;
    TssSheet* s = fx.sheet;
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="A1:A10"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>5</formula></cfRule></conditionalFormatting>)", fx.dxfs);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="B1:B10"><cfRule type="expression" dxfId="1" priority="2"><formula>MOD(B1,2)=0</formula></cfRule></conditionalFormatting>)", fx.dxfs);
    // The same style again, and a rule whose style sets nothing.
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="C1:C10"><cfRule type="cellIs" dxfId="0" priority="3" operator="between"><formula>2</formula><formula>4</formula></cfRule>)"
                 R"(<cfRule type="cellIs" dxfId="2" priority="7" operator="equal"><formula>9</formula></cfRule></conditionalFormatting>)", fx.dxfs);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="D1:D10"><cfRule type="colorScale" priority="4"><colorScale><cfvo type="min"/><cfvo type="max"/>)"
                 R"(<color rgb="FFFF0000"/><color rgb="FF00FF00"/></colorScale></cfRule></conditionalFormatting>)", fx.dxfs);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="E1:E10"><cfRule type="dataBar" priority="5"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar>)"
                 R"(<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14="urn:x14"><x14:id>{00000000-0000-0000-0000-0000000000E1}</x14:id></ext></extLst>)"
                 R"(</cfRule></conditionalFormatting>)", fx.dxfs);
    AddConditionalFormat(s, R"(<x14:conditionalFormatting xmlns:x14="urn:x14" xmlns:xm="urn:xm"><x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-0000000000E1}">)"
                 R"(<x14:dataBar minLength="0" maxLength="100" gradient="0"><x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/>)"
                 R"(<x14:negativeFillColor rgb="FFFF0000"/><x14:axisColor rgb="FF000000"/></x14:dataBar></x14:cfRule>)"
                 R"(<xm:sqref>E1:E10</xm:sqref></x14:conditionalFormatting>)", fx.dxfs, true);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="F1:F10"><cfRule type="iconSet" priority="6"><iconSet iconSet="3Arrows">)"
                 R"(<cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="percent" val="67"/></iconSet></cfRule></conditionalFormatting>)", fx.dxfs);

    const QByteArray bytes = WritePackageBytes(fx.t.workbook);
    const TPackage package = ReadPackage(bytes);
    const QString styles = package.Text(QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QLatin1String(
        "<dxfs count=\"2\"><dxf><font><b/><color rgb=\"FFFF0000\"/></font></dxf>"
        "<dxf><fill><patternFill patternType=\"solid\"><bgColor rgb=\"FF00FF00\"/></patternFill></fill></dxf></dxfs>")))
        << styles.toStdString();
    const QString sheet = package.Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The extension block closes the worksheet, after the base formats.
    const qsizetype ext = sheet.indexOf(QLatin1String("<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\""));
    ASSERT_GT(ext, sheet.lastIndexOf(QLatin1String("</conditionalFormatting>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.mid(ext).contains(QLatin1String("<x14:cfRule type=\"dataBar\" id=\"{00000000-0000-0000-0000-0000000000E1}\">")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.mid(ext).contains(QLatin1String("<xm:sqref>E1:E10</xm:sqref>")));

    // openpyxl binds the rules and their styles; LibreOffice and Gnumeric
    // convert it without an error (Gnumeric only notes that it leaves the
    // last three kinds out).
    const QJsonObject read = CheckPackage(bytes, TOfficeCheck::Both);
    const QJsonArray rules = SheetRead(read, 0)["conditional"].toArray();
    struct Expect {
        const char* sqref;
        const char* type;
        QJsonValue dxfId;
    };
    const Expect expected[] = {{"A1:A10", "cellIs", 0},  {"B1:B10", "expression", 1}, {"C1:C10", "cellIs", 0},
                               {"C1:C10", "cellIs", {}}, {"D1:D10", "colorScale", {}}, {"E1:E10", "dataBar", {}},
                               {"F1:F10", "iconSet", {}}};
    ASSERT_EQ(rules.size(), qsizetype(std::size(expected))) << QJsonDocument(rules).toJson().toStdString();
    for (size_t i = 0; i < std::size(expected); ++i) {
        const QJsonObject rule = rules.at(qsizetype(i)).toObject();
        SCOPED_TRACE(i);
        EXPECT_EQ(rule["sqref"].toString(), QLatin1String(expected[i].sqref));
        EXPECT_EQ(rule["type"].toString(), QLatin1String(expected[i].type));
        EXPECT_EQ(rule["dxfId"].isNull() ? QJsonValue() : rule["dxfId"], expected[i].dxfId);
    }
    const QJsonObject boldRed = rules.at(0).toObject()["dxf"].toObject();
    EXPECT_TRUE(boldRed["b"].toBool());
    EXPECT_FALSE(boldRed["i"].toBool());
    EXPECT_EQ(boldRed["color"].toString(), QStringLiteral("FFFF0000"));
    EXPECT_EQ(rules.at(0).toObject()["formula"].toArray(), (QJsonArray{"5"}));
    EXPECT_EQ(rules.at(1).toObject()["dxf"].toObject()["fill"].toArray(), (QJsonArray{"solid", "FF00FF00"}));
    EXPECT_EQ(rules.at(1).toObject()["formula"].toArray(), (QJsonArray{"MOD(B1,2)=0"}));
    EXPECT_EQ(rules.at(2).toObject()["operator"].toString(), QStringLiteral("between"));
    EXPECT_EQ(rules.at(4).toObject()["colors"].toArray(), (QJsonArray{"FFFF0000", "FF00FF00"}));
    EXPECT_EQ(rules.at(5).toObject()["bar"].toString(), QStringLiteral("FF638EC6"));
    EXPECT_EQ(rules.at(6).toObject()["icons"].toString(), QStringLiteral("3Arrows"));
    EXPECT_EQ(ReadPackage(WritePackageBytes(fx.t.workbook)).parts, package.parts);
}

// A sheet left out of the export (first in tab order here) still numbers its
// styles, so that the numbering never depends on which sheets go out; a
// workbook whose rules set no style writes no dxfs.
TEST(XlsxConditionalFormats, DxfsCountEverySheetAndOnlyStylesThatSetSomething)
{
    CfFixture fx;
    AddConditionalFormat(fx.sheet, R"(<conditionalFormatting sqref="A1"><cfRule type="cellIs" dxfId="2" priority="1" operator="equal"><formula>1</formula></cfRule></conditionalFormatting>)", fx.dxfs);
    EXPECT_FALSE(ReadPackage(WritePackageBytes(fx.t.workbook)).Text(QStringLiteral("xl/styles.xml")).contains(QLatin1String("dxf")));

    TssSheet* leftOut = fx.t.workbook.AddSheet(QStringLiteral("Left out"), 0);
    fx.t.workbook.SetSheetVisibility(leftOut, 1);
    leftOut->HiddenKind = 2;
    AddConditionalFormat(leftOut, R"(<conditionalFormatting sqref="A1"><cfRule type="cellIs" dxfId="1" priority="1" operator="equal"><formula>1</formula></cfRule></conditionalFormatting>)", fx.dxfs);
    AddConditionalFormat(fx.sheet, R"(<conditionalFormatting sqref="B1"><cfRule type="cellIs" dxfId="0" priority="2" operator="equal"><formula>1</formula></cfRule></conditionalFormatting>)", fx.dxfs);
    const TPackage package = ReadPackage(WritePackageBytes(fx.t.workbook));
    ASSERT_FALSE(package.parts.contains(QStringLiteral("xl/worksheets/sheet2.xml")));
    const QString styles = package.Text(QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QLatin1String("<dxfs count=\"2\"><dxf><fill>"))) << styles.toStdString();
    const QString sheet = package.Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QLatin1String("<cfRule dxfId=\"1\" priority=\"2\" type=\"cellIs\" operator=\"equal\">")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QLatin1String("<cfRule priority=\"1\" type=\"cellIs\" operator=\"equal\">")));
    // Both suites read classic rules silently.
    const QJsonObject read = CheckPackage(WritePackageBytes(fx.t.workbook), TOfficeCheck::Both);
    EXPECT_EQ(SheetRead(read, 0)["conditional"].toArray().size(), 2);
}

// A classic rule whose condition has no operand (an older document's legacy
// format may hold one) never applies and has no form in the package: it is
// left out, after a rule that has one as alone in its format, which then
// writes no element. Both suites open the rest without a word.
TEST(XlsxConditionalFormats, ARuleThatCanNeverApplyIsLeftOut)
{
    CfFixture fx;
    TssSheet* s = fx.sheet;
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="A1:A10"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>5</formula></cfRule></conditionalFormatting>)", fx.dxfs);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="B1:B10"><cfRule type="expression" dxfId="1" priority="2"><formula>B1=1</formula></cfRule></conditionalFormatting>)", fx.dxfs);
    auto* after = s->MFCTable().GetItem(0)->AddRule<TssMFCRuleClassic>();
    after->Priority = 3;
    after->Style = fx.dxfs[1];
    auto alone = std::make_unique<TssMFC>(s);
    alone->Ranges().Add(s->MFCTable().GetItem(1)->Ranges().GetItem(0));
    alone->AddRule<TssMFCRuleClassic>()->Priority = 4;
    s->MFCTable().Add(std::move(alone));

    const QByteArray bytes = WritePackageBytes(fx.t.workbook);
    const QString sheet = ReadPackage(bytes).Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(sheet.count(QLatin1String("<conditionalFormatting ")), 2) << sheet.toStdString();
    EXPECT_EQ(sheet.count(QLatin1String("<cfRule ")), 2) << sheet.toStdString();
    const QJsonArray rules = SheetRead(CheckPackage(bytes, TOfficeCheck::Both), 0)["conditional"].toArray();
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules.at(0).toObject()["formula"].toArray(), (QJsonArray{"5"}));
    EXPECT_EQ(rules.at(1).toObject()["formula"].toArray(), (QJsonArray{"B1=1"}));
}

// A classic rule comparing with a text (older documents hold "cell equal to
// Oui" so) goes out as a quoted text literal, quotes inside doubled: written
// bare, other programs read a name and the rule never applies. LibreOffice
// applies both rules of the package: it prints their cells filled, and only those.
TEST(XlsxConditionalFormats, ATextOperandIsWrittenAsAQuotedLiteralThatOthersApply)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("CF"));
    const QString quoted = QStringLiteral("Dit \"oui\"");
    for (const auto& [col, row, text] : {std::tuple{1, 1, QStringLiteral("Oui")}, std::tuple{1, 2, QStringLiteral("Non")},
                                         std::tuple{3, 1, quoted}, std::tuple{3, 2, QStringLiteral("Dit")}})
        s->Cells().Values().SetValue(col, row, TssValue::CreateString(text));
    TssMFCStyle green, blue;
    green.SetPatternType(fsSolid);
    green.SetBackColor(kGreen);
    blue.SetPatternType(fsSolid);
    blue.SetBackColor(0xFF0000);
    const std::vector<TssMFCStyle> dxfs{green, blue};
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="A1:A2"><cfRule type="cellIs" dxfId="0" priority="1" operator="equal"><formula>1</formula></cfRule></conditionalFormatting>)", dxfs);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="C1:C2"><cfRule type="cellIs" dxfId="1" priority="2" operator="equal"><formula>1</formula></cfRule></conditionalFormatting>)", dxfs);
    // The texts as constants, not formulas, as the older documents' rules hold them.
    for (const auto& [index, text] : {std::pair{0, QStringLiteral("Oui")}, std::pair{1, quoted}}) {
        auto* rule = static_cast<TssMFCRuleClassic*>(s->MFCTable().GetItem(index)->GetRule(0));
        QString error;
        ASSERT_TRUE(rule->Condition().SetupFromText(TFormatSettings(), flEN, error, text, QString(), coEqual, ckCellValue));
        ASSERT_TRUE(rule->Condition().First().Value && rule->Condition().First().Value->IsString());
    }
    s->MFCTable().RebuildRuleStorage();

    const QByteArray bytes = WritePackageBytes(t.workbook);
    const QJsonArray rules = SheetRead(CheckPackage(bytes, TOfficeCheck::LibreOfficeOnly), 0)["conditional"].toArray();
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules.at(0).toObject()["formula"].toArray(), (QJsonArray{"\"Oui\""}));
    EXPECT_EQ(rules.at(1).toObject()["formula"].toArray(), (QJsonArray{"\"Dit \"\"oui\"\"\""}));

    // LibreOffice's print of the package: one green cell and one blue cell.
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.xlsx"));
    {
        QFile file(book);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    int rc = -1;
    QString errors;
    RunTool(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
             dir.path(), book},
            rc, &errors);
    ASSERT_EQ(rc, 0) << errors.toStdString();
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), dir.filePath(QStringLiteral("book.pdf")),
                                         dir.filePath(QStringLiteral("page"))},
            rc, &errors);
    ASSERT_EQ(rc, 0) << errors.toStdString();
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // The rows each fill covers: one row's height each.
    auto rowsFilled = [&](QRgb colour) {
        int rows = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if ((page.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                    ++rows;
                    break;
                }
        return rows;
    };
    const int greenRows = rowsFilled(qRgb(0, 255, 0));
    const int blueRows = rowsFilled(qRgb(0, 0, 255));
    EXPECT_GT(greenRows, 3) << "the rule equal to \"Oui\" applies";
    EXPECT_GT(blueRows, 3) << "the rule equal to a text with quotes applies";
    // A second filled row would double the height.
    EXPECT_LT(greenRows, 16);
    EXPECT_LT(blueRows, 16);
}

// A sheet may hold a hundred thousand formats, written after its rows: a
// false answer to the progress asked while they are written stops the write
// there, nothing left in the folder and the workbook free.
TEST(XlsxConditionalFormats, AFalseAnswerWhileTheFormatsAreWrittenCancels)
{
    CfFixture fx;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray cell = "A" + QByteArray::number(1 + i);
        const QByteArray xml = "<conditionalFormatting sqref=\"" + cell + "\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\""
                               + QByteArray::number(1 + i) + "\" operator=\"greaterThan\"><formula>5</formula></cfRule>"
                               "</conditionalFormatting>";
        AddConditionalFormat(fx.sheet, xml.constData(), fx.dxfs);
    }
    TssXLSXWriter writer(&fx.t.workbook, false);
    writer.ProgressEveryMs = 0;
    // Asked once when the rows are all written; asked again, the formats are.
    int rowsWritten = 0;
    writer.OnProgress = [&](const TssXLSXProgress& at) {
        rowsWritten += at.Sheet == 1 && at.Done == at.Total;
        return rowsWritten < 2;
    };
    QTemporaryDir dir;
    QString error = QStringLiteral("unset");
    EXPECT_FALSE(writer.SaveToFile(dir.filePath(QStringLiteral("book.xlsx")), nullptr, error));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(rowsWritten, 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_FALSE(fx.t.workbook.IsLocked());
    EXPECT_FALSE(fx.t.workbook.IsExporting());
}

} // namespace

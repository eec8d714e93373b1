// A workbook of pictures, a bar and a pie chart, comments with runs and a
// renamed sheet, exported: the same bytes each time, every part well formed,
// and LibreOffice's round trip through ODS (every chart an object of the ODS)
// back to XLSX reads as ours does, and LibreOffice's drawing of the charts
// (skipped without LibreOffice).

#include "XlsxTestSupport.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/model/workbook/WorkbookFakes.h"

#include <QJsonArray>

namespace {

// Two tests share a fixture that loads charts into a sheet from chart XML built here, then write
// the workbook to a temporary .xlsx and hand its path to a Python script, whose exit code and JSON
// decide the result. ChartPart fills its text from the inside out: the sheet name goes into the
// series, the series into the group, and the group into the chart space. The references therefore
// hold the name the sheet has when AddChart runs, and a later rename has to reach the charts
// already loaded.
QString ChartPart(const char* group, const QString& sheet)
{
    return QStringLiteral(
               "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
               "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea>%1"
               "</c:plotArea><c:legend><c:legendPos val=\"r\"/><c:legendEntry><c:idx val=\"1\"/><c:delete val=\"1\"/>"
               "</c:legendEntry><c:overlay val=\"0\"/></c:legend></c:chart></c:chartSpace>")
        .arg(QString::fromLatin1(group).arg(QStringLiteral("<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                                                           "<c:tx><c:strRef><c:f>'%1'!$B$1</c:f></c:strRef></c:tx>"
                                                           "<c:cat><c:strRef><c:f>'%1'!$A$2:$A$5</c:f></c:strRef></c:cat>"
                                                           "<c:val><c:numRef><c:f>'%1'!$B$2:$B$5</c:f></c:numRef></c:val>"
                                                           "</c:ser>")
                                                .arg(sheet)));
}

// The %1 takes the series. The group names axes 1 and 2 and each axis names the other as the one
// it crosses, so these ids have to change together.
const char* const kBarGroup =
    "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>%1<c:axId val=\"1\"/><c:axId val=\"2\"/>"
    "</c:barChart><c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
    "<c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
// A pie needs no axes. With varyColors on, each slice gets its own colour, which is what puts the
// second accent into the drawing checked by the last test.
const char* const kPieGroup = "<c:pieChart><c:varyColors val=\"1\"/>%1</c:pieChart>";

class XlsxOfficeRoundTrip : public ::testing::Test {
protected:
    // Paired with the destructor, which also runs when an ASSERT or a skip ends a test body early,
    // so the chart graphics never stay installed for the next test.
    XlsxOfficeRoundTrip() { InstallChartGraphics(); }
    ~XlsxOfficeRoundTrip() override { RemoveChartGraphics(); }

    // The group is a template with one %1 for the series. The sheet's list shares ownership of the
    // chart, which keeps it alive after this call. Callers number z across charts and pictures of
    // a sheet together, so no two drawings on it share a value.
    void AddChart(TssSheet* sheet, const char* group, int z, const TssDrawingAnchor& anchor)
    {
        auto chart = std::make_shared<TssChart>(sheet);
        chart->LoadFromXmlText(ChartPart(group, sheet->Name()).toUtf8());
        chart->SetZOrder(z);
        chart->SetAnchor(anchor);
        sheet->Charts().push_back(chart);
    }
    void AddPicture(TssSheet* sheet, QColor color, int z, const TssDrawingAnchor& anchor)
    {
        auto picture = std::make_shared<FakePicture>(sheet);
        picture->SetGraphic(Swatch(color));
        picture->SetZOrder(z);
        picture->SetAnchor(anchor);
        sheet->Pictures().push_back(picture);
    }
};

TEST_F(XlsxOfficeRoundTrip, LibreOfficeKeepsChartsPicturesAndComments)
{
    // Fixes the resolution, so that sizes derived from pixels do not depend on the machine's
    // screen.
    SetScreenPixelsPerInch(96);
    TestWorkbook t;
    TssSheet* figures = t.AddSheet(QStringLiteral("Draft"));
    TssSheet* notes = t.AddSheet(QStringLiteral("Notes"));
    SetText(figures, 2, 1, QStringLiteral("Sales"));
    const char* seasons[] = {"Spring", "Summer", "Autumn", "Winter"};
    // With r from 0 to 3 the seasons fill A2:A5 and the values 10, 15, 20 and 25 fill B2:B5. These
    // are the ranges ChartPart refers to, with the series name in B1, so a change in the number of
    // rows must be made there too.
    for (int r = 0; r < 4; ++r) {
        SetText(figures, 1, 2 + r, QString::fromLatin1(seasons[r]));
        SetNumber(figures, 2, 2 + r, 10 + 5 * r);
    }
    SetText(notes, 1, 1, QStringLiteral("See the comments"));
    AddChart(figures, kBarGroup, 1, OneCell(4, 1, 320, 200));
    AddChart(figures, kPieGroup, 2, OneCell(4, 15, 320, 200));
    AddPicture(figures, Qt::red, 3, OneCell(10, 1, 40, 30));
    AddPicture(notes, Qt::red, 1, OneCell(3, 3, 40, 30));
    AddComment(t.workbook, notes, 1, 1,
               QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 plain "
                          "\\b bold\\b0 \\cf1 red}"));
    AddComment(t.workbook, figures, 2, 2, QByteArray("{\\rtf1 the best season}"));
    // The charts follow the sheet's new name.
    t.workbook.SetSheetName(figures, QStringLiteral("Sales 2026"));
    t.workbook.RenameSheetReferences(QStringLiteral("Draft"), QStringLiteral("Sales 2026"));

    const QByteArray bytes = WritePackageBytes(t.workbook);
    // Writing the same workbook a second time must give identical bytes, which also shows that the
    // first export left nothing behind that alters the next one.
    EXPECT_EQ(WritePackageBytes(t.workbook), bytes);
    const QJsonObject read = CheckPackage(bytes, TOfficeCheck::None);
    const QJsonArray charts = SheetRead(read, 0)["charts"].toArray();
    ASSERT_EQ(charts.size(), 2);
    EXPECT_EQ(charts[0].toObject()["type"].toString(), QStringLiteral("barChart"));
    EXPECT_EQ(charts[1].toObject()["type"].toString(), QStringLiteral("pieChart"));
    // The pie was loaded with references to 'Draft', so finding the new name here shows that the
    // rename reached the chart's formulas and not just the sheet's title. The quotes are required
    // because the name contains a space.
    EXPECT_EQ(charts[1].toObject()["series"].toArray()[0].toString(), QStringLiteral("'Sales 2026'!$B$2:$B$5"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the buffered bytes, so the script, a separate process, reads a complete
    // file.
    file.close();
    int rc = 0;
    QString errors;
    const QString json = RunTool(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral(HX_TEST_DATA_DIR "/office_roundtrip.py"), path}, rc, &errors);
    // Exit code 2 has to be handled before the assertion below, which would otherwise report a
    // missing LibreOffice as a failure. The checks above have already run by then and still count.
    if (rc == 2)
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(rc, 0) << errors.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(json.toUtf8()).object();
    QStringList classes;
    for (const QJsonValue& c : result["ods_charts"].toArray())
        classes << c.toString();
    // Sorted so that the order in which the script lists the chart objects does not matter. The
    // ODF name for a pie chart is "circle".
    classes.sort();
    EXPECT_EQ(classes, QStringList({QStringLiteral("bar"), QStringLiteral("circle")}));
    const QJsonArray ours = result["ours"].toArray();
    const QJsonArray theirs = result["libreoffice"].toArray();
    ASSERT_EQ(ours.size(), 2);
    EXPECT_EQ(ours[0].toObject()["title"].toString(), QStringLiteral("Sales 2026"));
    // In RTF the space after a control word only ends that word and is not text. So "plain " keeps
    // its space, while the ones after \b0 and \cf1 vanish and "bold" and "red" join up.
    EXPECT_EQ(ours[1].toObject()["comments"].toObject()["A1"].toString(), QStringLiteral("plain boldred"));
    EXPECT_EQ(ours[0].toObject()["pictures"].toInt(), 1);
    // The checks above pin a few known values in our own reading, so this comparison cannot pass
    // merely because both sides came back equally empty.
    EXPECT_EQ(ours, theirs) << json.toStdString();
}


// Series with automatic fills take the theme's accents: LibreOffice's drawing
// of a bar and a pie chart has bars and slices in those colours, not only
// axes and texts (skipped without LibreOffice).
TEST_F(XlsxOfficeRoundTrip, LibreOfficeFillsSeriesWithTheThemeAccents)
{
    SetScreenPixelsPerInch(96);
    TestWorkbook t;
    TssSheet* sheet = t.AddSheet(QStringLiteral("Sales"));
    SetText(sheet, 2, 1, QStringLiteral("Sales"));
    for (int r = 0; r < 4; ++r) {
        SetText(sheet, 1, 2 + r, QStringLiteral("Q%1").arg(r + 1));
        SetNumber(sheet, 2, 2 + r, 10 + 5 * r);
    }
    // The bar chart has a single series and so shows only the first accent; the second one can
    // come only from the pie's second slice.
    AddChart(sheet, kBarGroup, 1, OneCell(4, 1, 320, 200));
    AddChart(sheet, kPieGroup, 2, OneCell(4, 15, 320, 200));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WritePackageBytes(t.workbook));
    file.close();
    // The first two accents: the bars and the first slice, the second slice.
    const QStringList accents{QStringLiteral("4F81BD"), QStringLiteral("C0504D")};
    int rc = 0;
    QString errors;
    QStringList args{QStringLiteral(HX_TEST_DATA_DIR "/chart_render_check.py"), path};
    // The same list supplies the script's arguments and the keys looked up in its answer below, so
    // both use the same spelling of each colour.
    args << accents;
    const QString json = RunTool(QStringLiteral("/usr/bin/python3"), args, rc, &errors);
    if (rc == 2)
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(rc, 0) << errors.toStdString();
    const QJsonObject pixels = QJsonDocument::fromJson(json.toUtf8()).object()["pixels"].toObject();
    // A colour missing from the answer reads as 0 and fails too. The threshold keeps a handful of
    // stray pixels from passing as a filled bar or slice.
    for (const QString& accent : accents)
        EXPECT_GT(pixels[accent].toInt(), 300) << accent.toStdString() << ": " << json.toStdString();
}

} // namespace

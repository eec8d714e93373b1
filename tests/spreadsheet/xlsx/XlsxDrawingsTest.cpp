// The drawing, chart, picture, comments and VML parts of a sheet: anchors as
// two-cell corners, pictures stored once per package (JPEG as it came, bitmaps
// as PNG), charts numbered across the package in z-order with their own parts,
// comment runs and their boxes, and what readers make of the package.

#include "XlsxTestSupport.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/workbook/WorkbookFakes.h"
#include "spreadsheet/xlsx/ssXLSXComments.h"
#include "spreadsheet/xlsx/ssXLSXDrawings.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "support/spreadsheet/ChartTestGroups.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

namespace {

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture that keeps the bytes it was read from.
class TEncodedPicture final : public FakePicture {
public:
    TEncodedPicture(TssSheet* sheet, QByteArray bytes, QString extension)
        : FakePicture(sheet), m_bytes(std::move(bytes)), m_extension(std::move(extension))
    {
        QImage image;
        image.loadFromData(m_bytes);
        SetGraphic(image);
    }
    QByteArray GetEncodedGraphic(QString& extension) const override
    {
        extension = m_extension;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QString m_extension;
};

std::shared_ptr<FakePicture> AddPicture(TssSheet* sheet, const QImage& image, int z, const TssDrawingAnchor& anchor)
{
    auto picture = std::make_shared<FakePicture>(sheet);
    picture->SetGraphic(image);
    picture->SetZOrder(z);
    picture->SetAnchor(anchor);
    sheet->Pictures().push_back(picture);
    return picture;
}

const QString kBarPart = QStringLiteral(
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:barChart>"
    "<c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
    "<c:val><c:numRef><c:f>'%1'!$A$1:$A$3</c:f></c:numRef></c:val></c:ser>"
    "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
    "<c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
    "<c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea></c:chart>%2"
    "</c:chartSpace>");

std::shared_ptr<TssChart> AddChart(TssSheet* sheet, int z, const TssDrawingAnchor& anchor,
                                   const QString& chartArea = QString())
{
    auto chart = std::make_shared<TssChart>(sheet);
    chart->LoadFromXmlText(kBarPart.arg(sheet->Name(), chartArea).toUtf8());
    chart->SetZOrder(z);
    chart->SetAnchor(anchor);
    sheet->Charts().push_back(chart);
    return chart;
}

TEST(XlsxDrawingAnchors, CornersFromAnchorsAndPixels)
{
    SetScreenPixelsPerInch(96);
    TestWorkbook t;
    TssSheet* sheet = t.AddSheet(QStringLiteral("Data"));
    const int colWidth = sheet->ColHeader().GetSize(0);
    const int rowHeight = sheet->RowHeader().GetSize(0);
    ASSERT_GT(colWidth, 0);
    ASSERT_GT(rowHeight, 0);
    // A point on the boundary of A and B belongs to B.
    EXPECT_EQ(PixelToCellPosition(*sheet, colWidth, 0), (TssXLSXAnchorPosition{1, 0, 0, 0}));
    EXPECT_EQ(PixelToCellPosition(*sheet, colWidth - 1, 2 * rowHeight + 3),
              (TssXLSXAnchorPosition{0, PixelsToEmu(colWidth - 1, 96), 2, PixelsToEmu(3, 96)}));
    // A point past the sheet stops in its last column and row; a negative one in A1.
    const TssXLSXAnchorPosition far = PixelToCellPosition(*sheet, std::int64_t(1) << 40, std::int64_t(1) << 40);
    EXPECT_EQ(far.Col, sheet->ColHeader().GetMaxIndex());
    EXPECT_EQ(far.Row, sheet->RowHeader().GetMaxIndex());
    EXPECT_EQ(PixelToCellPosition(*sheet, -5, -5), (TssXLSXAnchorPosition{0, 0, 0, 0}));

    TssXLSXAnchorPosition from;
    TssXLSXAnchorPosition to;
    // One cell at B3: from (1, 0, 2, 0), to where its size ends.
    GetDrawingAnchors(*sheet, OneCell(2, 3, colWidth + 5, rowHeight), from, to);
    EXPECT_EQ(from, (TssXLSXAnchorPosition{1, 0, 2, 0}));
    EXPECT_EQ(to, (TssXLSXAnchorPosition{2, PixelsToEmu(5, 96), 3, 0}));
    // Absolute on the A|B boundary.
    TssDrawingAnchor absolute;
    absolute.FromX = std::int32_t(PixelsToEmu(colWidth, 96));
    absolute.Width = std::int32_t(PixelsToEmu(colWidth, 96));
    absolute.Height = -1000;
    GetDrawingAnchors(*sheet, absolute, from, to);
    EXPECT_EQ(from, (TssXLSXAnchorPosition{1, 0, 0, 0}));
    // A negative size counts as none.
    EXPECT_EQ(to, (TssXLSXAnchorPosition{2, 0, 0, 0}));
    // Two cells keep their second cell.
    TssDrawingAnchor twoCell = OneCell(1, 1, 10, 10);
    twoCell.Kind = TssAnchorKind::TwoCell;
    twoCell.To = ssPoint(4, 6);
    twoCell.ToX = 7;
    twoCell.ToY = 9;
    GetDrawingAnchors(*sheet, twoCell, from, to);
    EXPECT_EQ(to, (TssXLSXAnchorPosition{3, 7, 5, 9}));
    // A hidden column counts for nothing.
    sheet->ColHeader().SetVisible(0, false);
    EXPECT_EQ(PixelToCellPosition(*sheet, 0, 0).Col, 1);
}

TEST(XlsxDrawings, PicturesOnceChartsNumberedInZOrderAndReadersFindThem)
{
    SetScreenPixelsPerInch(96);
    TTestChartFactory groups;
    TestWorkbook t;
    TssSheet* first = t.AddSheet(QStringLiteral("First"));
    TssSheet* second = t.AddSheet(QStringLiteral("Second sheet"));
    for (TssSheet* sheet : {first, second})
        for (int row = 1; row <= 3; ++row)
            SetNumber(sheet, 1, row, row * 10);
    const QImage red = Swatch(Qt::red);
    // On the first sheet the picture lies above the chart: the chart comes first.
    AddPicture(first, red, 2, OneCell(3, 2, 40, 30));
    AddChart(first, 1, OneCell(3, 6, 200, 120));
    // The same picture again, a JPEG kept as it came, and a chart whose area is the red picture.
    AddPicture(second, red, 1, OneCell(2, 2, 40, 30));
    const QByteArray jpeg = Encoded(Swatch(Qt::blue), "JPEG");
    auto kept = std::make_shared<TEncodedPicture>(second, jpeg, QStringLiteral("jpg"));
    kept->SetZOrder(2);
    kept->SetAnchor(OneCell(4, 2, 40, 30));
    second->Pictures().push_back(kept);
    auto pictured = AddChart(second, 3, OneCell(2, 8, 200, 120));
    pictured->SetArchivePictureHook([&red](const QString&) { return Encoded(red, "PNG"); });
    pictured->LoadFromXmlText(kBarPart.arg(second->Name(), QStringLiteral(
        "<c:spPr><a:blipFill><a:blip><a:qst target=\"p.png\"/></a:blip><a:stretch><a:fillRect/></a:stretch>"
        "</a:blipFill></c:spPr>")).toUtf8());

    const QByteArray bytes = WritePackageBytes(t.workbook);
    const TPackage package = ReadPackage(bytes);
    const QStringList media = package.order.filter(QStringLiteral("xl/media/"));
    EXPECT_EQ(media, (QStringList{QStringLiteral("xl/media/image1.png"), QStringLiteral("xl/media/image2.jpg")}));
    EXPECT_EQ(package.parts.value(QStringLiteral("xl/media/image2.jpg")), jpeg);
    EXPECT_EQ(package.parts.value(QStringLiteral("xl/media/image1.png")), Encoded(red, "PNG"));

    const QString drawing1 = package.Text(QStringLiteral("xl/drawings/drawing1.xml"));
    const qsizetype chartAt = drawing1.indexOf(QStringLiteral("<xdr:cNvPr id=\"1\" name=\"Chart 1\"/>"));
    const qsizetype pictureAt = drawing1.indexOf(QStringLiteral("<xdr:cNvPr id=\"2\" name=\"Image 2\"/>"));
    EXPECT_GE(chartAt, 0) << drawing1.toStdString();
    EXPECT_GT(pictureAt, chartAt);
    EXPECT_TRUE(drawing1.contains(QStringLiteral("r:id=\"rId1\"")));
    EXPECT_TRUE(drawing1.contains(QStringLiteral("r:embed=\"rId2\"")));
    EXPECT_TRUE(drawing1.contains(QStringLiteral("<xdr:from><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff>"
                                                 "<xdr:row>5</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>")));
    const QString rels1 = package.Text(QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"));
    EXPECT_TRUE(rels1.contains(QStringLiteral("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                              "2006/relationships/chart\" Target=\"../charts/chart1.xml\"")))
        << rels1.toStdString();
    EXPECT_TRUE(rels1.contains(QStringLiteral("Target=\"../media/image1.png\"")));
    // Charts numbered across the package; the pictured one relates its fill to the shared picture.
    EXPECT_TRUE(package.parts.contains(QStringLiteral("xl/charts/chart1.xml")));
    EXPECT_TRUE(package.parts.contains(QStringLiteral("xl/charts/chart2.xml")));
    EXPECT_TRUE(package.Text(QStringLiteral("xl/charts/_rels/chart2.xml.rels"))
                    .contains(QStringLiteral("Target=\"../media/image1.png\"")));
    EXPECT_TRUE(package.Text(QStringLiteral("xl/drawings/_rels/drawing2.xml.rels"))
                    .contains(QStringLiteral("Target=\"../media/image2.jpg\"")));
    // The sheets refer to their drawings; the types list the parts.
    EXPECT_TRUE(package.Text(QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("<drawing r:id=\"rId1\"/>")));
    const QString types = package.Text(QStringLiteral("[Content_Types].xml"));
    EXPECT_TRUE(types.contains(QStringLiteral("PartName=\"/xl/charts/chart2.xml\"")));
    EXPECT_TRUE(types.contains(QStringLiteral("PartName=\"/xl/drawings/drawing2.xml\"")));

    // Pictures go stored as they are; the rest deflated.
    int rc = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QString listing = RunTool(QStringLiteral("unzip"), {QStringLiteral("-v"), path}, rc);
    for (const QString& line : listing.split(u'\n')) {
        if (line.contains(QLatin1String("xl/media/")))
            EXPECT_TRUE(line.contains(QLatin1String("Stored"))) << line.toStdString();
        if (line.contains(QLatin1String("xl/drawings/drawing1.xml")))
            EXPECT_TRUE(line.contains(QLatin1String("Defl"))) << line.toStdString();
    }
    EXPECT_EQ(WritePackageBytes(t.workbook), bytes);

    // Gnumeric reports the comment boxes' VML notes it does not handle; LibreOffice reads the package.
    const QJsonObject read = CheckPackage(bytes, TOfficeCheck::LibreOfficeOnly);
    const QJsonArray charts1 = SheetRead(read, 0)["charts"].toArray();
    ASSERT_EQ(charts1.size(), 1);
    EXPECT_EQ(charts1[0].toObject()["type"].toString(), QStringLiteral("barChart"));
    EXPECT_EQ(charts1[0].toObject()["series"].toArray()[0].toString(), QStringLiteral("First!$A$1:$A$3"));
    const QJsonArray charts2 = SheetRead(read, 1)["charts"].toArray();
    ASSERT_EQ(charts2.size(), 1);
    EXPECT_EQ(charts2[0].toObject()["series"].toArray()[0].toString(), QStringLiteral("'Second sheet'!$A$1:$A$3"));
}

// A picture shown many times is looked at once: every showing once decoded
// its kept bytes to check them (1.2 s each for a 5000 x 5000 PNG), or encoded
// its image again when it kept none, before finding it stored already. Kept
// bytes are what the picture's image was decoded from: their header naming
// their format is enough, unless it names another.
TEST(XlsxDrawings, APictureShownManyTimesIsLookedAtOnce)
{
    const QImage green = Swatch(Qt::green);
    const QByteArray png = Encoded(green, "PNG");
    const QByteArray jpeg = Encoded(green, "JPEG");
    struct TCase {
        const char* Name;
        QByteArray Kept;  // empty: the image alone
        QString Extension;
        QString Stored;
        int Decodes;
        int Encodes;
    };
    const TCase cases[] = {
        {"kept PNG", png, QStringLiteral("png"), QStringLiteral("image1.png"), 0, 0},
        {"kept JPEG", jpeg, QStringLiteral("JPG"), QStringLiteral("image1.jpg"), 0, 0},
        {"kept BMP", Encoded(green, "BMP"), QStringLiteral("bmp"), QStringLiteral("image1.bmp"), 0, 0},
        {"image alone", QByteArray(), QString(), QStringLiteral("image1.png"), 0, 1},
        // Bytes of another format than they say: decoded once, stored as PNG once.
        {"JPEG said PNG", jpeg, QStringLiteral("png"), QStringLiteral("image1.png"), 2, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TestWorkbook t;
        TssSheet* sheet = t.AddSheet(QStringLiteral("Data"));
        const auto picture = c.Kept.isEmpty() ? std::make_shared<FakePicture>(sheet)
                                              : std::make_shared<TEncodedPicture>(sheet, c.Kept, c.Extension);
        picture->SetGraphic(green);
        TssXLSXPackage package;
        TssXLSXMedia media(package);
        // One picture object stands for forty that share its bytes and pixels.
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(media.AddPicture(*picture), c.Stored);
        EXPECT_EQ(media.DecodeCount(), c.Decodes);
        EXPECT_EQ(media.EncodeCount(), c.Encodes);
    }
    // Bytes of a chart's fill, never decoded by anyone, are checked once.
    TssXLSXPackage package;
    TssXLSXMedia media(package);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(media.AddPicture(QByteArray(png), QStringLiteral("png")), QStringLiteral("image1.png"));
    EXPECT_EQ(media.DecodeCount(), 1);
    EXPECT_EQ(media.EncodeCount(), 0);
    // Bytes of a fill the chart shows decoded are never decoded again: their
    // header is enough, and a format of no content type of the package goes
    // as PNG of what the chart shows.
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Extension;
        QString Stored;
        int Encodes;
    } fills[] = {
        {"PNG shown", png, QStringLiteral("png"), QStringLiteral("image1.png"), 0},
        {"JPEG said PNG, shown", jpeg, QStringLiteral("png"), QStringLiteral("image1.png"), 1},
        {"PPM shown", Encoded(green, "PPM"), QStringLiteral("ppm"), QStringLiteral("image1.png"), 1},
    };
    for (const auto& f : fills) {
        SCOPED_TRACE(f.Name);
        TssXLSXPackage shownPackage;
        TssXLSXMedia shown(shownPackage);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(shown.AddPicture(QByteArray(f.Bytes), f.Extension, green), f.Stored);
        EXPECT_EQ(shown.DecodeCount(), 0);
        EXPECT_EQ(shown.EncodeCount(), f.Encodes);
    }
}

TEST(XlsxDrawings, APictureWithoutAnImageIsLeftOutAndLogged)
{
    UseFormulaEngine();
    RecordingHost host;
    TssWorkbook workbook(flEN, &host);
    TssSheet* sheet = workbook.AddSheet(QStringLiteral("Empty picture"));
    SetNumber(sheet, 1, 1, 1);
    sheet->Pictures().push_back(std::make_shared<FakePicture>(sheet));
    host.log.clear();
    const TPackage package = ReadPackage(WritePackageBytes(workbook));
    EXPECT_TRUE(package.order.filter(QStringLiteral("drawing")).isEmpty());
    EXPECT_FALSE(package.Text(QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("<drawing")));
    ASSERT_EQ(host.log.filter(QStringLiteral("holds no image")).size(), 1) << host.log.join(u'\n').toStdString();
    EXPECT_TRUE(host.log.filter(QStringLiteral("holds no image")).front().startsWith(QStringLiteral("1 ")));
}

// Bytes that decode as no picture refuse the export in the session's language.
TEST(XlsxDrawings, BytesOfNoPictureAreRefusedInTheSessionsLanguage)
{
    const std::shared_ptr<TLanguageManager> before = Languages();
    SetLanguages(std::make_shared<TLanguageManager>());
    for (const auto& [language, expected] :
         {std::pair{lgFrench, "une image de la feuille ne peut être enregistrée : elle ne contient rien"},
          std::pair{lgEnglish, "A picture of the sheet cannot be saved: it holds no image"}}) {
        Languages()->SetLanguage(language);
        TssXLSXPackage package;
        TssXLSXMedia media(package);
        try {
            media.AddPicture(QByteArray("no picture at all"), QStringLiteral("xyz"));
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message().toStdString(), std::string(expected));
        }
    }
    SetLanguages(before);
}

TEST(XlsxComments, RunsOncePerTextAndTheirBoxes)
{
    TssXLSXCommentRuns runs;
    const QByteArray rtf(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\qc\\f0\\fs20 plain \\b bold\\b0 "
        "\\cf1 red\\par second line}");
    const std::vector<TssXLSXCommentRun>& parsed = runs.Get(rtf);
    EXPECT_EQ(&runs.Get(QByteArray(rtf)), &parsed);
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed[0].Text, QStringLiteral("plain "));
    EXPECT_EQ(parsed[0].FontName, QStringLiteral("Arial"));
    EXPECT_EQ(parsed[0].Size, 10);
    EXPECT_EQ(parsed[0].Align, TssXLSXCommentRun::Center);
    EXPECT_EQ(parsed[1].Styles, TssXLSXCommentRun::Bold);
    // The line break stays in the run before it, the next line joins it when alike.
    EXPECT_EQ(parsed[2].Text, QStringLiteral("red\nsecond line"));
    EXPECT_EQ(parsed[2].Color, 0x0000FFu);
    EXPECT_TRUE(runs.Get(QByteArray("{\\rtf1 }")).empty());

    TestWorkbook t;
    TssSheet* first = t.AddSheet(QStringLiteral("First"));
    TssSheet* second = t.AddSheet(QStringLiteral("Second"));
    AddComment(t.workbook, first, 2, 3, rtf);
    AddComment(t.workbook, first, 1, 1, rtf);
    AddComment(t.workbook, second, 5, 7, QByteArray("{\\rtf1 }"));
    // Characters outside ASCII and controls from a cell's text.
    AddComment(t.workbook, second, 1, 2, QByteArray("{\\rtf1 caf\\'e9 \\u8364? \x01 done}"));
    const QByteArray bytes = WritePackageBytes(t.workbook);
    const TPackage package = ReadPackage(bytes);
    const QString comments = package.Text(QStringLiteral("xl/comments1.xml"));
    EXPECT_TRUE(comments.contains(QStringLiteral("<authors><author>HX</author></authors>")));
    EXPECT_TRUE(comments.contains(QStringLiteral("<comment ref=\"B3\" authorId=\"0\">")));
    EXPECT_TRUE(comments.contains(QStringLiteral("<rPr><b/><sz val=\"10\"/><color rgb=\"FF000000\"/>")))
        << comments.toStdString();
    EXPECT_TRUE(comments.contains(QStringLiteral("<color rgb=\"FFFF0000\"/>")));
    const QString second1 = package.Text(QStringLiteral("xl/comments2.xml"));
    EXPECT_TRUE(second1.contains(QStringLiteral("<comment ref=\"E7\" authorId=\"0\"><text/></comment>")))
        << second1.toStdString();

    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        const QByteArray vml = package.parts.value(QStringLiteral("xl/drawings/vmlDrawing%1.vml").arg(n));
        EXPECT_TRUE(vml.startsWith("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\""));
        EXPECT_TRUE(vml.endsWith("</xml>\r\n"));
        EXPECT_EQ(vml.count("\r\n"), vml.count("\n"));
        EXPECT_TRUE(vml.contains("<v:shape id=\"_x0000_s1025\""));
        EXPECT_TRUE(vml.contains("<v:shape id=\"_x0000_s1026\""));
        for (char c : vml)
            EXPECT_LT(static_cast<unsigned char>(c), 128u);
        EXPECT_TRUE(vml.contains("fillcolor=\"#FFFF80\" o:insetmode=\"auto\">"));
        EXPECT_TRUE(vml.contains("margin-left:7.5pt;margin-top:15pt;width:90pt;height:45pt;z-index:3;"));
    }
    const QByteArray vml1 = package.parts.value(QStringLiteral("xl/drawings/vmlDrawing1.vml"));
    EXPECT_TRUE(vml1.contains(" <div style='text-align:center'></div>"));
    EXPECT_TRUE(vml1.contains("<x:TextHAlign>center</x:TextHAlign>"));
    EXPECT_FALSE(package.parts.value(QStringLiteral("xl/drawings/vmlDrawing2.vml")).contains("TextHAlign"));
    const QString sheet1 = package.Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<legacyDrawing r:id=\"rId2\"/>"))) << sheet1.toStdString();
    EXPECT_TRUE(package.Text(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"))
                    .contains(QStringLiteral("Target=\"../comments1.xml\"")));

    const QJsonObject read = CheckPackage(bytes);
    const QJsonObject noted = SheetRead(read, 0)["comments"].toObject();
    EXPECT_EQ(noted["B3"].toString(), QStringLiteral("plain boldred\nsecond line"));
}

} // namespace

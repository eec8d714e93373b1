// A workbook with a line, an area, a scatter, a bubble and a radar chart
// exported with the real chart groups: the package passes the strict checks,
// openpyxl finds each chart's type and its series' references, and
// LibreOffice converts it to ODS with every chart.

#include "XlsxTestSupport.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"

#include <QJsonArray>

namespace {

// Builds five charts over one block of numbers, loads each through TssChart, exports them together
// and compares what outside readers report with the table the charts came from. The text is
// assembled in layers: Ref makes one reference, Series joins the references of a series, Group
// wraps two series with their axes, and PointChartPart adds the chart space. The position of a
// chart in the case table is also its position in the readers' answer, so the later checks go by
// index.
QString PointChartPart(const QString& plot)
{
    return QStringLiteral("<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea>") +
           plot + QStringLiteral("</c:plotArea><c:plotVisOnly val=\"1\"/></c:chart></c:chartSpace>");
}

// Each placeholder occurs twice and arg replaces both, so Ref("yVal", 'B') gives a c:yVal element
// around 'Point data'!$B$2:$B$6. The sheet name and the rows are fixed here and must match the
// cells the test fills.
QString Ref(const char* element, char column)
{
    return QStringLiteral("<c:%1><c:numRef><c:f>'Point data'!$%2$2:$%2$6</c:f></c:numRef></c:%1>")
        .arg(QLatin1String(element))
        .arg(QLatin1Char(column));
}

// Every series shares column A for its categories or x values and takes its own values from column
// B onwards: k = 0 reads B and k = 1 reads C. A k of 2 would land on D, which holds the bubble
// sizes.
QString Series(int k, bool xy, bool bubble)
{
    QString xml = QStringLiteral("<c:ser><c:idx val=\"%1\"/><c:order val=\"%1\"/>").arg(k);
    if (xy)
        xml += Ref("xVal", 'A') + Ref("yVal", char('B' + k));
    else
        xml += Ref("cat", 'A') + Ref("val", char('B' + k));
    if (bubble)
        xml += Ref("bubbleSize", 'D');
    return xml + QStringLiteral("</c:ser>");
}

// Both axis sets use the ids 1 and 2 that Group writes into the chart element, so either set can
// be appended without touching the rest.
const QString kCategoryAxes = QStringLiteral(
    "<c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
    "<c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>");
const QString kValueAxes = QStringLiteral(
    "<c:valAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
    "<c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>");

// The header goes before the series and the trailer between them and the axis ids, because the
// chart schema fixes the order of child elements. With xy set, both axes are value axes; otherwise
// the horizontal one is a category axis.
QString Group(const char* element, const char* header, bool xy, bool bubble, const char* trailer = "")
{
    return QStringLiteral("<c:%1>%2%3%4%5<c:axId val=\"1\"/><c:axId val=\"2\"/></c:%1>")
               .arg(QLatin1String(element), QLatin1String(header), Series(0, xy, bubble), Series(1, xy, bubble),
                    QLatin1String(trailer)) +
           (xy ? kValueAxes : kCategoryAxes);
}

TEST(XlsxPointCharts, ReadersFindEveryGroupAndItsSeries)
{
    SetScreenPixelsPerInch(96);
    // The workbook lives in the block below, so it and its charts are destroyed before the
    // graphics are removed.
    InstallChartGraphics();
    {
        TestWorkbook t;
        TssSheet* sheet = t.AddSheet(QStringLiteral("Point data"));
        // Fills A2:D6, the range the references cover. The remainder is taken before 1 is added,
        // so values run from 1 to 7 and no bubble gets size zero: row 2, column 4 gives 8 % 7 + 1
        // = 2.
        for (int row = 2; row <= 6; ++row)
            for (int col = 1; col <= 4; ++col)
                SetNumber(sheet, col, row, row * col % 7 + 1);
        struct Case {
            const char* type;
            QString plot;
        };
        const Case cases[] = {
            {"lineChart", Group("lineChart", "<c:grouping val=\"stacked\"/><c:varyColors val=\"0\"/>", false, false,
                                "<c:dropLines/><c:hiLowLines/><c:marker val=\"1\"/>")},
            {"areaChart", Group("areaChart", "<c:grouping val=\"percentStacked\"/><c:varyColors val=\"0\"/>", false,
                                false, "<c:dropLines/>")},
            {"scatterChart", Group("scatterChart", "<c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>",
                                   true, false)},
            {"bubbleChart", Group("bubbleChart", "<c:varyColors val=\"0\"/>", true, true,
                                  "<c:bubbleScale val=\"80\"/><c:showNegBubbles val=\"0\"/><c:sizeRepresents val=\"w\"/>")},
            {"radarChart", Group("radarChart", "<c:radarStyle val=\"filled\"/><c:varyColors val=\"0\"/>", false, false)},
        };
        int z = 0;
        for (const Case& c : cases) {
            auto chart = std::make_shared<TssChart>(sheet);
            chart->LoadFromXmlText(PointChartPart(c.plot).toUtf8());
            // Shows that the chart element was recognised on loading, so a type dropped by the
            // loader is reported here by name and not as a puzzling mismatch after the export.
            ASSERT_EQ(chart->PlotArea()->Groups().size(), 1u) << c.type;
            chart->SetZOrder(++z);
            TssDrawingAnchor anchor;
            anchor.Kind = TssAnchorKind::OneCell;
            // z was already raised above, so the second coordinate is 1, 17, 33, 49 and 65 for the
            // five charts, which keeps their anchors apart.
            anchor.From = ssPoint(6, 1 + 16 * (z - 1));
            // An inch is 914400 EMU, so at 96 pixels per inch a pixel is 9525 EMU and 320 pixels
            // become 3048000, well within 32 bits.
            anchor.Width = std::int32_t(PixelsToEmu(320, ScreenPixelsPerInch()));
            anchor.Height = std::int32_t(PixelsToEmu(240, ScreenPixelsPerInch()));
            chart->SetAnchor(anchor);
            sheet->Charts().push_back(chart);
        }
        const QByteArray bytes = WritePackageBytes(t.workbook);
        EXPECT_EQ(WritePackageBytes(t.workbook), bytes);
        // unzip, xmllint on every part, the strict reader.
        CheckPackage(bytes, TOfficeCheck::None);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.xlsx"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        int rc = 0;
        QString errors;
        const QString json = RunTool(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral(HX_TEST_DATA_DIR "/chart_types_check.py"), path}, rc, &errors);
        ASSERT_EQ(rc, 0) << errors.toStdString();
        const QJsonObject read = QJsonDocument::fromJson(json.toUtf8()).object();
        const QJsonArray charts = read["openpyxl"].toArray();
        // Stops the test before the loop indexes charts that are not there.
        ASSERT_EQ(charts.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const QJsonObject chart = charts[i].toObject();
            EXPECT_EQ(chart["type"].toString(), QLatin1String(cases[i].type));
            const QJsonArray series = chart["series"].toArray();
            ASSERT_EQ(series.size(), 2) << cases[i].type;
            const QJsonObject second = series[1].toObject();
            // Cases 2 and 3 are the scatter and bubble charts, the ones built with xy set.
            // Reordering the table means changing these indexes and the one for bubble sizes
            // below.
            const bool xy = i == 2 || i == 3;
            // The second series is the telling one: its values must come from column C, which
            // shows that each series kept its own range.
            EXPECT_EQ(second[xy ? "yVal" : "val"].toString(), QStringLiteral("'Point data'!$C$2:$C$6")) << cases[i].type;
            if (xy)
                EXPECT_EQ(second["xVal"].toString(), QStringLiteral("'Point data'!$A$2:$A$6"));
            if (i == 3)
                EXPECT_EQ(second["bubbleSize"].toString(), QStringLiteral("'Point data'!$D$2:$D$6"));
        }
        QStringList classes;
        for (const auto& value : read["libreoffice"].toArray())
            classes << value.toString();
        // The list is not sorted here, so the script has to deliver it in this alphabetical order,
        // which differs from the order of the cases. The radar chart appears as filled because its
        // radarStyle is "filled".
        EXPECT_EQ(classes, (QStringList{QStringLiteral("chart:area"), QStringLiteral("chart:bubble"),
                                        QStringLiteral("chart:filled-radar"), QStringLiteral("chart:line"),
                                        QStringLiteral("chart:scatter")}));
    }
    RemoveChartGraphics();
}

} // namespace

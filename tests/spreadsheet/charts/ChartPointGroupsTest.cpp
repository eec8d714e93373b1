// The line, area, scatter, bubble and radar groups: their XML in both forms,
// the bounds of the numbers a file may give, and the polylines, polygons,
// markers, bubbles and vertical lines they lay out on a 1000 × 1000 plot.

#include "ChartLayoutTestSupport.h"

#include "spreadsheet/charts/ssChartLine.h"
#include "spreadsheet/charts/ssChartRadar.h"
#include "spreadsheet/charts/ssChartScatter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every series shape, marker, vertical line and point label, in the order the group adds them.
struct TPointSink final : IssChartShapeSink {
    // One polyline or polygon as the group handed it over. Polygons come without point indexes, so
    // Indexes stays empty for them and Smooth stays false.
    struct TRun {
        // The index of a run's first point for an unstacked line, and -1 where the shape stands
        // for a whole stacked series.
        int Point;
        std::vector<QPoint> Points;
        std::vector<int> Indexes;
        bool Smooth;
        bool Polygon;
    };
    // Serves for markers too, which are kept with radius 0 and Negative false, so that both lists
    // can be checked by point and centre.
    struct TBubble {
        int Point;
        QPoint Centre;
        int Radius;
        bool Negative;
    };
    struct TLabel {
        QString Text;
        QPointF At;
        // The position after the fallback has been applied, so a test sees where the label really
        // goes and never NotSet from a text that left the choice to the group.
        TssLabelPosition Position;
        double Distance;
        QSizeF Limit;
    };
    // Bars, pies, doughnuts and tangent lines keep no geometry here, but their letters still enter
    // Order, so an unexpected shape makes a comparison of the whole order fail.
    int AddBar(TssChartSeries*, int, const TRect&, bool) override { return Next('b'); }
    int AddPie(TssChartSeries*, int, const TRect&, const TRect&, double, double) override { return Next('p'); }
    int AddDoughnut(TssChartSeries*, int, const TRect&, const TRect&, double, double) override { return Next('d'); }
    int AddTangentLine(TssChartSeries*, int, int, int, int, int) override { return Next('t'); }
    int AddPolyline(TssChartSeries*, int point, const std::vector<QPoint>& points, const std::vector<int>& indexes,
                    bool smooth) override
    {
        // The vectors are copied, so a run stays intact whatever the group does with its buffers
        // after the call.
        Runs.push_back({point, points, indexes, smooth, false});
        return Next('l');
    }
    int AddPolygon(TssChartSeries*, int point, const std::vector<QPoint>& points) override
    {
        Runs.push_back({point, points, {}, false, true});
        return Next('g');
    }
    int AddBubble(TssChartSeries*, int point, int cx, int cy, int radius, bool negative, bool) override
    {
        Bubbles.push_back({point, QPoint(cx, cy), radius, negative});
        return Next('o');
    }
    int AddMarker(TssChartSeries*, int point, int x, int y) override
    {
        Markers.push_back({point, QPoint(x, y), 0, false});
        return Next('m');
    }
    // Shares, axis lines and bar labels leave no letter in Order; the expected orders in the tests
    // hold nothing for them.
    void SetShare(int, double, double) override {}
    void AddVerticalLine(TssChartGraphic*, const TssVecticalLineF& line, TssShapeProperties*) override
    {
        VerticalLines.push_back(line);
        Next('v');
    }
    void AddAxisLine(bool, const QPoint&, const QPoint&, TssShapeProperties*, IDefaultBorderStyleProvider*) override {}
    QRectF AddText(const TssChartTextShape&) override { return QRectF(); }
    QRectF AddTextAtBar(const TssChartTextShape&, const TRect&, const QSizeF&, bool, TssLabelPosition) override
    {
        return QRectF();
    }
    QRectF AddTextAtPoint(const TssChartTextShape& text, const QPointF& at, const QSizeF& limit,
                          TssLabelPosition fallback, double distance) override
    {
        // The text's own position wins; the group's fallback counts only when the text has none.
        const TssLabelPosition position = text.Position == TssLabelPosition::NotSet ? fallback : text.Position;
        Labels.push_back({text.Text, at, position, distance, limit});
        Next('T');
        return QRectF();
    }
    // Returns the zero-based place of the shape just added, counted over all kinds together. In
    // "lmT" the line gets 0, the marker 1 and the label 2, so the next marker gets 3.
    int Next(char kind)
    {
        Order += kind;
        return int(Order.size()) - 1;
    }

    std::vector<TRun> Runs;
    std::vector<TBubble> Bubbles;
    std::vector<TBubble> Markers;
    std::vector<TssVecticalLineF> VerticalLines;
    std::vector<TLabel> Labels;
    // One letter per shape: l polyline, g polygon, o bubble, m marker, v vertical line, T label.
    std::string Order;
};

class ChartPointGroupsTest : public TChartLayoutTest {
protected:
    // Series k reads its values from column B + k; the categories (or x values) are column A.
    QString Group(const char* element, const QString& header, int seriesCount,
                  const QString& seriesInner = QString(), const QString& trailer = QString()) const
    {
        // The header goes before the series and the trailer after them, because the options of a
        // group are accepted on either side and the tests use both.
        QString xml = QStringLiteral("<%1>").arg(QLatin1String(element)) + header;
        for (int k = 0; k < seriesCount; ++k)
            xml += Series(k, seriesInner);
        // The arg call binds to the last literal alone, so a percent sign in the header, series or
        // trailer is left untouched. The ids 1 and 2 must match those of the axes appended by the
        // caller.
        return xml + trailer + QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></%1>").arg(QLatin1String(element));
    }
    // An x-y series: x from column A (texts when `textX`), y from column B + k, sizes from column B + k + 1.
    QString XYSeries(int k, bool bubble, bool textX = false, const QString& inner = QString()) const
    {
        // Gives one letter only: 0 is B, 1 is C. It runs out of letters past 24, which is Z.
        const auto column = [](int c) { return QChar(QLatin1Char(char('B' + c))); };
        const QString ref = textX ? QStringLiteral("strRef") : QStringLiteral("numRef");
        // Each arg call fills the lowest place markers still left: first the index, then inner and
        // the reference kind together, then the last row, then the column. Inner must therefore
        // hold no place marker of its own, or the later calls would fill it. Data starts in row 2,
        // so with 5 rows the range ends in row 6.
        QString xml = QStringLiteral("<ser><idx val=\"%1\"/><order val=\"%1\"/>%2<xVal><%3><f>Data!$A$2:$A$%4</f></%3>"
                                     "</xVal><yVal><numRef><f>Data!$%5$2:$%5$%4</f></numRef></yVal>")
                          .arg(k)
                          .arg(inner, ref)
                          .arg(rows + 1)
                          .arg(column(k));
        // The sizes sit one column right of the y values, so bubble series 0 reads y from B and
        // sizes from C. A second bubble series would read its y values from the sizes of the
        // first.
        if (bubble)
            xml += QStringLiteral("<bubbleSize><numRef><f>Data!$%1$2:$%1$%2</f></numRef></bubbleSize>")
                       .arg(column(k + 1))
                       .arg(rows + 1);
        return xml + QStringLiteral("</ser>");
    }
    // Unlike Group, this takes the series ready-made, since x-y series differ in their references
    // and in whether they carry sizes.
    QString XYGroup(const char* element, const QString& header, const QString& series,
                    const QString& trailer = QString()) const
    {
        return QStringLiteral("<%1>").arg(QLatin1String(element)) + header + series + trailer +
               QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></%1>").arg(QLatin1String(element));
    }
    // Two value axes that cross each other, x at the bottom first and y at the left second. PX and
    // PY rely on that order, and the ids match the ones XYGroup writes.
    static QString ValueAxes()
    {
        return QStringLiteral("<valAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/>"
                              "<crossBetween val=\"midCat\"/></valAx>"
                              "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/>"
                              "<crossBetween val=\"midCat\"/></valAx>");
    }
    void SetCell(int col, int row, TssValuePtr value)
    {
        data->Cells().Values().SetValue(col, row, std::move(value));
        // Row 1 lies above the data, so a cell in row 4 makes three rows. The count only grows
        // here; overwriting an earlier cell leaves the ranges of the series as they were.
        rows = std::max(rows, row - 1);
    }
    void SetNA(int col, int row) { SetCell(col, row, TssValue::CreateError(errNA)); }
    // Fills downwards from row 2, the first row that the series' references cover.
    void SetTexts(int col, std::initializer_list<const char*> texts)
    {
        int row = 2;
        for (const char* text : texts)
            SetCell(col, row++, TssValue::CreateString(QLatin1String(text)));
    }
    // Runs the layout in the order its steps depend on each other and returns the member sink.
    // Each call empties that sink first, so references from earlier calls show the newest layout,
    // not their own; check one result before asking for the next.
    TPointSink& LayPoints(const TRect& plot = TRect{0, 0, 1000, 1000})
    {
        points = TPointSink();
        // Every group is prepared before the axis ranges are computed, as an axis can serve
        // several series and has to cover the values of them all.
        for (const auto& group : plotArea->Groups())
            group->PrepareSeries();
        plotArea->ComputeAxisRanges();
        plotArea->PlotRect = plot;
        plotArea->OuterRect = plot;
        // Each axis gets the whole plot rectangle and takes its own direction from it. This must
        // come before BuildShapes, which turns values into pixels through the axes.
        for (const auto& axis : plotArea->Axes())
            axis->SetPixelRange(QRectF(plot.Left, plot.Top, plot.Right - plot.Left, plot.Bottom - plot.Top));
        for (const auto& group : plotArea->Groups())
            group->BuildShapes(points);
        return points;
    }
    // PX and PY ask the same axes the group used, so expected points follow whatever range the
    // axis chose. They mean something only after LayPoints has set the ranges and pixels. On a
    // category axis, category i is centred at i + 0.5.
    int PX(double x) const { return plotArea->Axes()[0]->ToPixelRounded(x); }
    int PY(double y) const { return plotArea->Axes()[1]->ToPixelRounded(y); }

    // Kept as a member so that a test can still look at what was laid out after LayPoints ran
    // inside a lambda.
    TPointSink points;
};

TEST_F(ChartPointGroupsTest, ReadsAndWritesEachGroupInBothForms)
{
    // Column 1 is A, the categories or x values; 2 is B, the first series; 3 is C, the second
    // series or the bubble sizes.
    SetColumn(1, {1, 2, 3});
    SetColumn(2, {1, 2, 3});
    SetColumn(3, {1, 2, 3});
    const QString spPr = QStringLiteral("<spPr><ln w=\"19050\"><solidFill><srgbClr val=\"FF0000\"/></solidFill></ln></spPr>");
    // Each piece only has to occur somewhere in the output. The order of elements is checked
    // inside a piece, which is why pieces run across the joints between neighbouring elements.
    struct Case {
        const char* element;
        QString xml;
        std::vector<const char*> xlsxPieces;  // in the XLSX form
        const char* ownPiece;                 // in the own form
    };
    // The two forms differ in more than the prefix. XLSX puts drop lines and bubble options after
    // the series and spells out defaults such as the standard radar style; the own form puts them
    // ahead of the series and leaves that style out. Marker and smooth follow the series in both,
    // though the first case gives them before it.
    const Case cases[] = {
        {"lineChart",
         Group("lineChart",
               QStringLiteral("<grouping val=\"stacked\"/><marker val=\"1\"/><dropLines>%1</dropLines>"
                              "<hiLowLines>%1</hiLowLines><smooth val=\"0\"/>")
                   .arg(spPr),
               2) + Axes(),
         {"<c:lineChart><c:grouping val=\"stacked\"/><c:varyColors", "</c:ser><c:dropLines><c:spPr>",
          "</c:dropLines><c:hiLowLines><c:spPr>", "</c:hiLowLines><c:marker val=\"1\"/><c:smooth val=\"0\"/><c:axId"},
         "<lineChart><grouping val=\"stacked\"/><dropLines><spPr>"},
        {"lineChart", Group("lineChart", QString(), 1) + Axes(),
         {"<c:lineChart><c:grouping val=\"standard\"/>", "</c:ser><c:marker val=\"0\"/><c:smooth val=\"0\"/><c:axId"},
         "</ser><marker val=\"0\"/><smooth val=\"0\"/><axId"},
        {"areaChart",
         Group("areaChart", QStringLiteral("<grouping val=\"percentStacked\"/><dropLines/>"), 2) + Axes(),
         {"<c:areaChart><c:grouping val=\"percentStacked\"/><c:varyColors", "</c:ser><c:dropLines/><c:axId"},
         "<areaChart><grouping val=\"percentStacked\"/><dropLines/><varyColors"},
        {"scatterChart", XYGroup("scatterChart", QStringLiteral("<scatterStyle val=\"lineMarker\"/>"),
                                 XYSeries(0, false, false, QStringLiteral("<smooth val=\"1\"/>"))) + ValueAxes(),
         {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors", "<c:smooth val=\"1\"/></c:ser>"},
         "<scatterChart><scatterStyle val=\"lineMarker\"/><varyColors"},
        {"bubbleChart",
         XYGroup("bubbleChart", QString(), XYSeries(0, true),
                 QStringLiteral("<bubbleScale val=\"50\"/><showNegBubbles val=\"1\"/><sizeRepresents val=\"w\"/>")) +
             ValueAxes(),
         {"</c:ser><c:bubbleScale val=\"50\"/><c:showNegBubbles val=\"1\"/><c:sizeRepresents val=\"w\"/><c:axId"},
         "<bubbleChart><bubbleScale val=\"50\"/><showNegBubbles val=\"1\"/><sizeRepresents val=\"w\"/><varyColors"},
        {"bubbleChart", XYGroup("bubbleChart", QString(), XYSeries(0, true)) + ValueAxes(),
         {"</c:ser><c:showNegBubbles val=\"0\"/><c:axId"}, "<bubbleChart><showNegBubbles val=\"0\"/><varyColors"},
        {"radarChart", Group("radarChart", QString(), 1) + Axes(),
         {"<c:radarChart><c:radarStyle val=\"standard\"/><c:varyColors"}, "<radarChart><varyColors"},
        {"radarChart", Group("radarChart", QStringLiteral("<radarStyle val=\"filled\"/>"), 1) + Axes(),
         {"<c:radarChart><c:radarStyle val=\"filled\"/><c:varyColors"}, "<radarChart><radarStyle val=\"filled\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Read(c.xml);
        // Stops the test if the XML produced another kind of group, as the checks of the pieces
        // would then only add noise.
        ASSERT_EQ(plotArea->Groups().front()->GetElementName(), QLatin1String(c.element));
        const QString xlsx = Write(true);
        for (const char* piece : c.xlsxPieces)
            EXPECT_TRUE(xlsx.contains(QLatin1String(piece))) << piece << "\n" << qPrintable(xlsx);
        EXPECT_TRUE(Write(false).contains(QLatin1String(c.ownPiece))) << qPrintable(Write(false));
        ExpectRoundTrip();
    }
}

TEST_F(ChartPointGroupsTest, NumbersAndNamesFromFilesAreBounded)
{
    // Sizes 1 and 4 in column C give every case bubbles to draw, apart from the one whose scale
    // ends at 0.
    SetColumn(1, {1, 2});
    SetColumn(2, {1, 2});
    SetColumn(3, {1, 4});
    struct Case {
        const char* options;
        int scale;
    };
    // The scale is held in thousandths of a percent, so 50 becomes 50000 with or without the
    // percent sign. Values are clamped to 0 to 300 percent: 500 gives 300000 and -20 gives 0. A
    // missing element and a missing val both mean 100 percent.
    const Case cases[] = {
        {"<bubbleScale val=\"500\"/>", 300000}, {"<bubbleScale val=\"-20\"/>", 0},
        {"<bubbleScale val=\"50%\"/>", 50000},   {"<bubbleScale/>", 100000},
        {"<bubbleScale val=\"300\"/>", 300000},  {"", 100000},
    };
    // At 100 percent the largest bubble on this plot has a radius of 100, so the top scale of 300
    // percent allows 300 pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Read(XYGroup("bubbleChart", QString(), XYSeries(0, true), QLatin1String(c.options)) + ValueAxes());
        EXPECT_EQ(Only<TssBubbleChart>().Scale(), c.scale);
        // Whatever the file says, the bubbles stay within three times the largest size.
        for (const auto& bubble : LayPoints().Bubbles)
            EXPECT_LE(bubble.Radius, 3 * 100);
    }
    // Unknown style names are not errors: a scatter group falls back to markers and a radar group
    // to the standard style.
    Read(XYGroup("scatterChart", QStringLiteral("<scatterStyle val=\"sideways\"/>"), XYSeries(0, false)) + ValueAxes());
    EXPECT_EQ(Only<TssScatterChart>().Style(), TssScatterStyle::Marker);
    Read(Group("radarChart", QStringLiteral("<radarStyle val=\"round\"/>"), 1) + Axes());
    EXPECT_EQ(Only<TssRadarChart>().Style(), TssRadarStyle::Standard);
    // The default border depends on the style: 2.25 for a radar drawn as lines, 0.75 for a filled
    // one, which also stops counting as a line kind.
    EXPECT_FLOAT_EQ(Only<TssRadarChart>().GetDefaultBorderWidth(), 2.25f);
    Read(Group("radarChart", QStringLiteral("<radarStyle val=\"filled\"/>"), 1) + Axes());
    EXPECT_FLOAT_EQ(Only<TssRadarChart>().GetDefaultBorderWidth(), 0.75f);
    EXPECT_FALSE(Only<TssRadarChart>().IsLineKind());
}

TEST_F(ChartPointGroupsTest, LineBlanksSpanOrBreakTheLine)
{
    // Rows 2, 4 and 5 hold values and row 3 stays empty, so point 1 is the blank. The row count is
    // set by hand to make the range reach row 5.
    SetNumber(data, 2, 2, 1);
    SetNumber(data, 2, 4, 3);
    SetNumber(data, 2, 5, 2);
    rows = 4;
    struct Case {
        TssDisplayBlanksAs blanks;
        bool naInTheMiddle;
        std::vector<std::vector<int>> runs;  // point indexes of each polyline
    };
    // With gaps, point 0 stands alone and still gets a polyline of its own, with a single point.
    // Shown as zero, the blank becomes a real point at value 0 and the line stays whole.
    const Case cases[] = {
        {TssDisplayBlanksAs::Span, false, {{0, 2, 3}}},
        {TssDisplayBlanksAs::Gap, false, {{0}, {2, 3}}},
        {TssDisplayBlanksAs::Zero, false, {{0, 1, 2, 3}}},
        // #N/A never splits the line, not even when blanks are gaps.
        {TssDisplayBlanksAs::Gap, true, {{0, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.blanks) * 10 + c.naInTheMiddle);
        // This overwrites the blank cell and is never undone, so the #N/A case has to stay last in
        // the table.
        if (c.naInTheMiddle)
            SetNA(2, 3);
        chart->SetDisplayBlanksAs(c.blanks);
        Read(Group("lineChart", QString(), 1) + Axes());
        TPointSink& drawn = LayPoints();
        ASSERT_EQ(drawn.Runs.size(), c.runs.size());
        for (std::size_t r = 0; r < c.runs.size(); ++r) {
            EXPECT_EQ(drawn.Runs[r].Indexes, c.runs[r]);
            // An unstacked run is reported under its first point: the second run with gaps has 2
            // here, not 1.
            EXPECT_EQ(drawn.Runs[r].Point, c.runs[r].front());
            for (std::size_t p = 0; p < c.runs[r].size(); ++p) {
                // The run's position p and the point's index i differ after a blank. In the run
                // {2, 3}, p = 0 is point 2, expected at x 2.5 with value 3.
                const int i = c.runs[r][p];
                // The 0 at index 1 is reached only when blanks count as zero; the other cases skip
                // that point.
                const double values[] = {1, 0, 3, 2};
                // Each point in the middle of its category's slot.
                EXPECT_EQ(drawn.Runs[r].Points[p], QPoint(PX(i + 0.5), PY(values[i])));
            }
        }
        // Neither the group nor the series asks for markers, so none may appear.
        EXPECT_TRUE(drawn.Markers.empty());
    }
}

TEST_F(ChartPointGroupsTest, StackedLinesAddUpAndBlanksCountZero)
{
    // Point 1 of the lower series is blank. With ones on top the sums are 1 + 1 = 2, 0 + 1 = 1 and
    // 2 + 1 = 3, so the upper line neither breaks nor skips the point.
    SetNumber(data, 2, 2, 1);
    SetNumber(data, 2, 4, 2);
    SetColumn(3, {1, 1, 1});
    Read(Group("lineChart", QStringLiteral("<grouping val=\"stacked\"/>"), 2) + Axes());
    TPointSink& stacked = LayPoints();
    ASSERT_EQ(stacked.Runs.size(), 2u);
    // A stacked line is one shape for the whole series, hence no point index.
    EXPECT_EQ(stacked.Runs[0].Point, -1);
    EXPECT_EQ(stacked.Runs[1].Points,
              (std::vector<QPoint>{QPoint(PX(0.5), PY(2)), QPoint(PX(1.5), PY(1)), QPoint(PX(2.5), PY(3))}));

    // Percent: 1 and 3 become 25 and 100; the axis counts in percent.
    SetColumn(2, {1, 3, 2});
    SetColumn(3, {3, 1, 2});
    Read(Group("lineChart", QStringLiteral("<grouping val=\"percentStacked\"/>"), 2) + Axes());
    // This is the same sink as above with new content; nothing of the first layout can be checked
    // from here on.
    TPointSink& percent = LayPoints();
    ASSERT_EQ(percent.Runs.size(), 2u);
    EXPECT_EQ(percent.Runs[0].Points[0].y(), PY(25));
    // The second category holds 3 and 1, and 3 of 4 is 75. The upper series ends at 100 in each
    // category, whatever its own share.
    EXPECT_EQ(percent.Runs[0].Points[1].y(), PY(75));
    EXPECT_EQ(percent.Runs[1].Points[0].y(), PY(100));
    EXPECT_EQ(percent.Runs[1].Points[2].y(), PY(100));
}

TEST_F(ChartPointGroupsTest, LineMarkersLabelsAndVerticalLines)
{
    // Two series of two points whose order changes: 1 and 3 in the first category, 4 and 2 in the
    // second. The highest point thus comes from a different series each time.
    SetColumn(2, {1, 4});
    SetColumn(3, {3, 2});
    const QString labels = QStringLiteral("<dLbls><showVal val=\"1\"/></dLbls>");
    struct Case {
        const char* header;
        const char* seriesInner;
        std::string order;
    };
    // Unstacked series are finished one by one, each line with its own markers and labels. Stacked
    // ones add both lines first, so that no later line covers an earlier marker. A symbol on the
    // series brings markers even when the group has not switched them on.
    const Case cases[] = {
        // The line, then each point's marker and label; high-low lines (pixels) before drop lines.
        {"<marker val=\"1\"/>", "", "lmTmTlmTmT"},
        {"", "", "lTTlTT"},
        {"", "<marker><symbol val=\"circle\"/></marker>", "lmTmTlmTmT"},
        {"<hiLowLines/><dropLines/>", "", "lTTlTTvvvv"},
        {"<grouping val=\"stacked\"/><marker val=\"1\"/>", "", "llmTmTmTmT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        Read(Group("lineChart", QLatin1String(c.header), 2, QLatin1String(c.seriesInner) + labels) + Axes());
        TPointSink& drawn = LayPoints();
        EXPECT_EQ(drawn.Order, c.order);
        ASSERT_FALSE(drawn.Labels.empty());
        EXPECT_EQ(drawn.Labels[0].Position, TssLabelPosition::Right);
        EXPECT_EQ(drawn.Labels[0].Text, QStringLiteral("1"));
        // The label keeps some distance from its point even in the cases without markers.
        EXPECT_GT(drawn.Labels[0].Distance, 0);
    }
    // The high-low line of a category joins its highest and lowest point; the drop line falls to the axis.
    Read(Group("lineChart", QStringLiteral("<hiLowLines/><dropLines/>"), 2) + Axes());
    TPointSink& lines = LayPoints();
    ASSERT_EQ(lines.VerticalLines.size(), 4u);
    // The lines come by kind and then by category: 0 and 1 are the high-low lines, 2 and 3 the
    // drop lines.
    const TssVecticalLineF& highLow = lines.VerticalLines[0];
    EXPECT_EQ(highLow.X, PX(0.5));
    // Y1 is the upper end. Pixels grow downwards, so the higher value has the smaller y, and min
    // and max keep the check free of the axis' direction.
    EXPECT_EQ(highLow.Y1, std::min(PY(1), PY(3)));
    EXPECT_EQ(highLow.Y2, std::max(PY(1), PY(3)));
    // The drop line of the second category. It hangs from the higher of its two points, 4 rather
    // than 2.
    const TssVecticalLineF& drop = lines.VerticalLines[3];
    EXPECT_EQ(drop.X, PX(1.5));
    // The first axis' crossing value is a value on the second axis, so PY turns it into the pixel
    // row where the category axis lies.
    EXPECT_EQ(std::max(drop.Y1, drop.Y2), PY(plotArea->Axes()[0]->CrossValue()));
    EXPECT_EQ(std::min(drop.Y1, drop.Y2), PY(4));
}

TEST_F(ChartPointGroupsTest, AreasCountNAAsZeroAndCloseOnTheBaseline)
{
    // The middle point is #N/A. A line passes over it, but an area drops to 0 there.
    SetNumber(data, 2, 2, 2);
    SetNA(2, 3);
    SetNumber(data, 2, 4, 2);
    rows = 3;
    Read(Group("areaChart", QStringLiteral("<dLbls><showVal val=\"1\"/></dLbls>"), 1) + Axes());
    TPointSink& drawn = LayPoints();
    const int b = PY(plotArea->Axes()[0]->CrossValue());
    ASSERT_EQ(drawn.Runs.size(), 1u);
    EXPECT_TRUE(drawn.Runs[0].Polygon);
    // The outline starts on the baseline below the first point, follows the values and returns to
    // the baseline below the last: three points plus two corners.
    EXPECT_EQ(drawn.Runs[0].Points, (std::vector<QPoint>{QPoint(PX(0.5), b), QPoint(PX(0.5), PY(2)),
                                                          QPoint(PX(1.5), PY(0)), QPoint(PX(2.5), PY(2)),
                                                          QPoint(PX(2.5), b)}));
    // Labels centred halfway between the point and the baseline.
    ASSERT_EQ(drawn.Labels.size(), 3u);
    EXPECT_EQ(drawn.Labels[0].Position, TssLabelPosition::Center);
    // The middle is taken in whole pixels: the sum is halved as an integer before it becomes a
    // floating point coordinate.
    EXPECT_EQ(drawn.Labels[0].At, QPointF(PX(0.5), (PY(2) + b) / 2));

    // A blank shown as a gap splits the area; each part closes on the baseline.
    data->Cells().Values().SetValue(2, 3, TssValue::Create());
    // The empty cell has replaced the #N/A above, as only a true blank obeys this setting.
    chart->SetDisplayBlanksAs(TssDisplayBlanksAs::Gap);
    Read(Group("areaChart", QString(), 1) + Axes());
    TPointSink& split = LayPoints();
    ASSERT_EQ(split.Runs.size(), 2u);
    // A part with a single point still makes a polygon: the point and its two baseline corners,
    // three in all. The second part begins below point 2.
    EXPECT_EQ(split.Runs[0].Points.size(), 3u);
    EXPECT_EQ(split.Runs[1].Points.front(), QPoint(PX(2.5), b));
}

TEST_F(ChartPointGroupsTest, StackedAreasCloseAlongTheBandBelow)
{
    // The totals are 1 + 1 = 2 and 2 + 1 = 3, chosen unequal so that in percent the border between
    // the bands slopes.
    SetColumn(2, {1, 2});
    SetColumn(3, {1, 1});
    for (const char* grouping : {"stacked", "percentStacked"}) {
        SCOPED_TRACE(grouping);
        const bool percent = grouping[0] == 'p';
        Read(Group("areaChart", QStringLiteral("<grouping val=\"%1\"/>").arg(QLatin1String(grouping)), 2) + Axes());
        TPointSink& drawn = LayPoints();
        const int b = PY(plotArea->Axes()[0]->CrossValue());
        // The top of the lower band, as sums or as shares of the totals: 1 of 2 is 50 percent, 2
        // of 3 is 66.7.
        const double low[] = {percent ? 50.0 : 1.0, percent ? 200.0 / 3 : 2.0};
        const double high[] = {percent ? 100.0 : 2.0, percent ? 100.0 : 3.0};
        ASSERT_EQ(drawn.Runs.size(), 2u);
        EXPECT_EQ(drawn.Runs[0].Point, -1);
        // A stacked area starts along its top edge, not on the baseline, and comes back from right
        // to left. The lowest band returns along the baseline.
        EXPECT_EQ(drawn.Runs[0].Points, (std::vector<QPoint>{QPoint(PX(0.5), PY(low[0])), QPoint(PX(1.5), PY(low[1])),
                                                              QPoint(PX(1.5), b), QPoint(PX(0.5), b)}));
        // The way back uses exactly the pixels of the band below in reverse, so the two areas meet
        // without a gap or an overlap.
        EXPECT_EQ(drawn.Runs[1].Points,
                  (std::vector<QPoint>{QPoint(PX(0.5), PY(high[0])), QPoint(PX(1.5), PY(high[1])),
                                       QPoint(PX(1.5), PY(low[1])), QPoint(PX(0.5), PY(low[0]))}));
    }
}

TEST_F(ChartPointGroupsTest, ScatterStylesAndTextXValues)
{
    // The x values are deliberately out of order: the line joins the points as the rows give them,
    // 1, 4, 2, without sorting.
    SetColumn(1, {1, 4, 2});
    SetColumn(2, {3, 5, 1});
    const QString labels = QStringLiteral("<dLbls><showVal val=\"1\"/></dLbls>");
    struct Case {
        const char* style;
        std::string order;
    };
    // "none" draws nothing at all, not even the labels.
    const Case cases[] = {{"none", ""}, {"line", "lTTT"}, {"lineMarker", "lmTmTmT"}, {"marker", "lmTmTmT"},
                          {"smoothMarker", "lmTmTmT"}};
    // Only the "line" style leaves out the markers. The marker styles still add a polyline before
    // the points, so an order without the l would be wrong for them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Read(XYGroup("scatterChart", QStringLiteral("<scatterStyle val=\"%1\"/>").arg(QLatin1String(c.style)),
                     XYSeries(0, false, false, labels)) +
             ValueAxes());
        TPointSink& drawn = LayPoints();
        EXPECT_EQ(drawn.Order, c.order);
        // The "none" style has no run to look at; its empty order was checked just above.
        if (drawn.Runs.empty())
            continue;
        EXPECT_EQ(drawn.Runs[0].Points,
                  (std::vector<QPoint>{QPoint(PX(1), PY(3)), QPoint(PX(4), PY(5)), QPoint(PX(2), PY(1))}));
    }

    // Texts as x values: the points stand by their order, half a category in.
    SetTexts(1, {"a", "b", "c"});
    // The first axis has to be a category axis here, so that PX counts places and 0.5 is the
    // middle of the first one.
    const QString categoryAxes =
        QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
                       "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></valAx>");
    Read(XYGroup("scatterChart", QStringLiteral("<scatterStyle val=\"line\"/>"), XYSeries(0, false, true)) +
         categoryAxes);
    TPointSink& texts = LayPoints();
    ASSERT_EQ(texts.Runs.size(), 1u);
    // The texts give no numbers to place the points by, so row 1 stands at 0.5, row 2 at 1.5 and
    // row 3 at 2.5.
    EXPECT_EQ(texts.Runs[0].Points,
              (std::vector<QPoint>{QPoint(PX(0.5), PY(3)), QPoint(PX(1.5), PY(5)), QPoint(PX(2.5), PY(1))}));

    // A blank y breaks the line when blanks are gaps; #N/A does not.
    SetColumn(1, {1, 2, 3});
    // Only y is missing, x is still 2. The test sets no option for blanks, so it also relies on
    // gaps being the default.
    data->Cells().Values().SetValue(2, 3, TssValue::Create());
    Read(XYGroup("scatterChart", QStringLiteral("<scatterStyle val=\"line\"/>"), XYSeries(0, false)) + ValueAxes());
    EXPECT_EQ(LayPoints().Runs.size(), 2u);
    SetNA(2, 3);
    Read(XYGroup("scatterChart", QStringLiteral("<scatterStyle val=\"line\"/>"), XYSeries(0, false)) + ValueAxes());
    EXPECT_EQ(LayPoints().Runs.size(), 1u);
}

TEST_F(ChartPointGroupsTest, BubblesBySizeAreaOrWidth)
{
    SetColumn(1, {1, 2, 3, 4, 5});
    SetColumn(2, {1, 1, 1, 1, 1});
    // The sizes cover each case: a plain one, the largest, zero, a negative as large as the
    // largest, and one in between.
    SetColumn(3, {1, 4, 0, -4, 2});
    struct Case {
        const char* options;
        std::vector<int> points;
        std::vector<double> ratios;  // of each radius to the first's
        std::vector<bool> negative;
    };
    // By default the area stands for the size, so radii go with the square root: size 4 against 1
    // gives a ratio of 2. With "w" the width does, and the ratio is 4. A negative bubble is
    // measured by its absolute size, so -4 is as large as 4 and only its flag differs.
    const Case cases[] = {
        // Zero sizes and, unless shown, negative ones draw nothing.
        {"", {0, 1, 4}, {1, 2, std::sqrt(2.0)}, {false, false, false}},
        {"<sizeRepresents val=\"w\"/>", {0, 1, 4}, {1, 4, 2}, {false, false, false}},
        {"<showNegBubbles val=\"1\"/><sizeRepresents val=\"w\"/>", {0, 1, 3, 4}, {1, 4, 4, 2},
         {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Read(XYGroup("bubbleChart", QString(), XYSeries(0, true), QLatin1String(c.options)) + ValueAxes());
        TPointSink& drawn = LayPoints();
        ASSERT_EQ(drawn.Bubbles.size(), c.points.size());
        // The largest bubble is a fifth of the plot wide.
        int largest = 0;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            const auto& bubble = drawn.Bubbles[i];
            EXPECT_EQ(bubble.Point, c.points[i]);
            EXPECT_EQ(bubble.Negative, c.negative[i]);
            EXPECT_EQ(bubble.Centre, QPoint(PX(c.points[i] + 1), PY(1)));
            // Radii are whole pixels, so the ratios are slightly off: by area the radii are near
            // 50, 100 and 71, and 71 / 50 is 1.42 instead of 1.414.
            EXPECT_NEAR(double(bubble.Radius) / drawn.Bubbles[0].Radius, c.ratios[i], 0.02);
            largest = std::max(largest, bubble.Radius);
        }
        // A fifth of 1000 pixels is a diameter of 200, so the radius is 100. This holds for area
        // and width alike, as only the smaller bubbles depend on that choice.
        EXPECT_EQ(largest, 100);
    }
    // Nothing to measure against: no bubbles at all.
    SetColumn(3, {0, 0, 0, -1, 0});
    // The only size that is not zero is negative, and negative bubbles are not shown here, so no
    // largest size is left to scale by.
    Read(XYGroup("bubbleChart", QString(), XYSeries(0, true)) + ValueAxes());
    EXPECT_TRUE(LayPoints().Bubbles.empty());
}

// A point's label wraps within 1.33 steps of the first axis (a category, or
// the x axis' unit) and half the plot's height, so that labels of several
// fields stand beside each other without overlapping; a radar's labels take a
// quarter of the plot each way.
TEST_F(ChartPointGroupsTest, LabelsWrapWithinAThirdMoreThanAStepOfTheFirstAxis)
{
    SetColumn(1, {1, 2, 3, 4});
    SetColumn(2, {4, 1, 3, 2});
    SetColumn(3, {1, 1, 1, 1});
    const QString labels = QStringLiteral("<dLbls><showVal val=\"1\"/><showCatName val=\"1\"/></dLbls>");
    const QString radarAxes = Axes("between", QString(), QString());
    // The limits are pixels on the 1000 × 1000 plot. A width of 0 marks the x-y groups, whose step
    // is known only after the layout has chosen the axis' unit.
    struct Case {
        const char* group;
        QString plot;
        double width;  // of the label's limit, as a share of the plot's
        double height;
    };
    const Case cases[] = {
        // Four categories on 1000 pixels: 250 each.
        {"line", Group("lineChart", QString(), 1, labels) + Axes(), 1.33 * 250, 500},
        {"area", Group("areaChart", QString(), 1, labels) + Axes(), 1.33 * 250, 500},
        {"stacked area", Group("areaChart", QStringLiteral("<grouping val=\"stacked\"/>"), 1, labels) + Axes(),
         1.33 * 250, 500},
        // The x axis' unit as its scale chose it.
        {"scatter", XYGroup("scatterChart", QString(), XYSeries(0, false, false, labels)) + ValueAxes(), 0, 500},
        {"bubble", XYGroup("bubbleChart", QString(), XYSeries(0, true, false, labels)) + ValueAxes(), 0, 500},
        {"radar", Group("radarChart", QString(), 1, labels) + radarAxes, 250, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        Read(c.plot);
        TPointSink& drawn = LayPoints();
        ASSERT_FALSE(drawn.Labels.empty());
        const TssChartAxis& first = *plotArea->Groups().front()->Axes()[0];
        // For the x-y groups the expected width is 1.33 times the pixel length of one unit of the
        // x axis, read after LayPoints because the range is computed there.
        const double width = c.width > 0 ? c.width : 1.33 * first.LengthToPixels(first.Range().Unit);
        // Without this check a unit of no length would let labels of no width pass.
        EXPECT_GT(width, 0);
        for (const auto& label : drawn.Labels) {
            // The width may differ by a pixel for rounding, while half or a quarter of 1000 has to
            // come out exactly.
            EXPECT_NEAR(label.Limit.width(), width, 1.0);
            EXPECT_EQ(label.Limit.height(), c.height);
        }
    }
}

TEST_F(ChartPointGroupsTest, RadarGoesRoundClockwiseFromTheTop)
{
    // Five categories make five spokes, 72 degrees or 0.4 pi apart.
    SetTexts(1, {"a", "b", "c", "d", "e"});
    SetColumn(2, {4, 4, 4, 4, 4});
    const QString categories = QStringLiteral("<cat><strRef><f>Data!$A$2:$A$6</f></strRef></cat>");
    // The fixed scale from 0 to 4 puts every value of 4 at the full radius, so the expected pixels
    // do not hang on an automatic range.
    const QString valueScale = QStringLiteral("<scaling><orientation val=\"minMax\"/><max val=\"4\"/><min val=\"0\"/></scaling>");
    const QString axes = Axes("between", QString(), valueScale);
    Read(Group("radarChart", QString(), 1, categories) + axes);
    TPointSink& closed = LayPoints();
    ASSERT_EQ(closed.Runs.size(), 1u);
    const auto& ring = closed.Runs[0].Points;
    // Five points and the first one again, which closes the ring.
    ASSERT_EQ(ring.size(), 6u);
    // Radius 500 at the axis' maximum; the first spoke at twelve o'clock, the second to its right.
    EXPECT_EQ(ring[0], QPoint(500, 0));
    EXPECT_EQ(ring[5], ring[0]);
    EXPECT_GT(ring[1].x(), 500);
    // The second spoke lies at 90 - 72 = 18 degrees above the horizontal. The cosine is added and
    // the sine subtracted, since y grows downwards: about 975.5 and 345.5, rounded to (976, 345).
    EXPECT_EQ(ring[1], QPoint(int(std::lround(500 + 500 * std::cos(3.14159265358979323846 / 2 - 0.4 * 3.14159265358979323846))),
                              int(std::lround(500 - 500 * std::sin(3.14159265358979323846 / 2 - 0.4 * 3.14159265358979323846)))));

    // Four values on five spokes: the line stays open.
    SetColumn(3, {4, 4, 4, 4});
    // Written by hand because the categories must cover five rows and the values only four, which
    // Group cannot express.
    const QString four = QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/>%1<val><numRef><f>Data!$C$2:$C$5</f>"
                                        "</numRef></val></ser>")
                             .arg(categories);
    Read(QStringLiteral("<radarChart>") + four + QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></radarChart>") + axes);
    TPointSink& open = LayPoints();
    ASSERT_EQ(open.Runs.size(), 1u);
    // Four points without a repeated first one: closing the line would draw across the spoke that
    // has no value.
    EXPECT_EQ(open.Runs[0].Points.size(), 4u);

    // Filled: a polygon; markers only with the marker style; labels beyond the point.
    const QString labels = QStringLiteral("<dLbls><showVal val=\"1\"/></dLbls>");
    Read(Group("radarChart", QStringLiteral("<radarStyle val=\"filled\"/>"), 1, categories + labels) + axes);
    TPointSink& filled = LayPoints();
    ASSERT_EQ(filled.Runs.size(), 1u);
    EXPECT_TRUE(filled.Runs[0].Polygon);
    // One polygon and one label per spoke; the point that closes the ring brings no sixth label.
    EXPECT_EQ(filled.Order, "gTTTTT");
    ASSERT_EQ(filled.Labels.size(), 5u);
    // The side follows the direction of the spoke: up for the first, right for the second, and
    // left for the fourth, which points down and to the left.
    EXPECT_EQ(filled.Labels[0].Position, TssLabelPosition::Top);
    EXPECT_EQ(filled.Labels[1].Position, TssLabelPosition::Right);
    EXPECT_EQ(filled.Labels[3].Position, TssLabelPosition::Left);
    // The first point lies on the plot's top edge at y 0, so a label placed beyond it has to have
    // a negative y.
    EXPECT_LT(filled.Labels[0].At.y(), 0);
    Read(Group("radarChart", QStringLiteral("<radarStyle val=\"marker\"/>"), 1, categories) + axes);
    // Five markers, not six: the repeated closing point gets none.
    EXPECT_EQ(LayPoints().Markers.size(), 5u);
}

TEST_F(ChartPointGroupsTest, BadInputFailsOrDrawsWhatItCan)
{
    // A line or area needs a value axis second: the layout fails (the renderer shows the message).
    SetColumn(2, {1, 2});
    // The second axis is a category axis too, so the values have no scale to be placed on.
    const QString twoCategoryAxes =
        QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
                       "<catAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></catAx>");
    for (const char* element : {"lineChart", "areaChart"}) {
        Read(Group(element, QString(), 1) + twoCategoryAxes);
        EXPECT_FALSE(ErrorOf([&] { LayPoints(); }).isEmpty()) << element;
    }
    // Huge and non-finite values, a plot without width: finite pixels or nothing, never a crash.
    SetColumn(1, {1e308, -1e308});
    // Values near the limit of double: the first category's sum, 2e308, overflows to infinity, and
    // the x values lie 2e308 apart. The tiny 1e-308 beside them tries the other end of the range.
    SetColumn(2, {1e308, 1e308});
    SetColumn(3, {1e308, 1e-308});
    const QString groups[] = {
        Group("lineChart", QStringLiteral("<grouping val=\"stacked\"/>"), 2) + Axes(),
        Group("areaChart", QStringLiteral("<grouping val=\"percentStacked\"/>"), 2) + Axes(),
        Group("radarChart", QString(), 2) + Axes(),
        XYGroup("scatterChart", QString(), XYSeries(0, false)) + ValueAxes(),
        XYGroup("bubbleChart", QString(), XYSeries(0, true)) + ValueAxes(),
    };
    for (const QString& xml : groups) {
        // The second rectangle has equal left and right edges, so every horizontal length is zero
        // and a division by the width would show up.
        for (const TRect& plot : {TRect{0, 0, 1000, 1000}, TRect{10, 0, 10, 500}}) {
            Read(xml);
            const QString error = ErrorOf([&] { LayPoints(plot); });
            EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
            // The sink is read from the member, as the lambda gave back only an error. Just
            // polylines and polygons are examined; for bubbles, the check is that the layout ends
            // without an error.
            for (const auto& run : points.Runs)
                for (const QPoint& p : run.Points)
                    EXPECT_LE(std::abs(p.x()) + std::abs(p.y()), 2000000000);
        }
    }
}

} // namespace
